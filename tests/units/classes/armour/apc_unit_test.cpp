// The armoured carrier: unloading on its own when disabled, beside itself only, the
// fetch cost, its passengers lost with it, boarding from a side, and a fetch that hands
// over to the boarding once the soldier is near.
#include "controls/commands/command_dispatch.h"
#include "engine/maths/math.h"
#include "units/boarding.h"
#include "units/classes/vehicle_fixture.h"
#include "units/movement/move_geometry.h"

namespace vehicle_test {
namespace {

class Apc : public VehicleTest {
 protected:
  // Fills the records directly, without any boarding. Places from n upward keep what they held, so
  // after board(a, 0) the count alone says that nobody is aboard.
  void board(APC_UNIT* a, int n) {
    for (int i = 0; i < n; ++i) a->passengers[i] = rifleman();
    a->passenger_count = uint8_t(n);
  }
  // Disables the carrier without damaging it: the field is set first, then the unit is told
  // through its own slot, so health and last hit stay as they were.
  static void disable(APC_UNIT* a) {
    a->immobile = 1;
    a->become_immobile();
  }
  // The soldiers on the map, newest first.
  static std::vector<GUNER_UNIT*> soldiers() {
    std::vector<GUNER_UNIT*> out;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (auto* s = dynamic_cast<GUNER_UNIT*>(u)) out.push_back(s);
    return out;
  }
};

TEST_F(Apc, DisabledWithThreeAboardItUnloadsThemBehindItself) {
  APC_UNIT* a = apc(0, 12, 12);
  board(a, 3);
  a->passengers[2].health = 77;
  disable(a);
  a->flags |= UF_HOLD_FIRE;
  tick(a);
  ASSERT_EQ(a->action, ACTION_UNLOAD) << "it ordered its own unload and took the order";
  EXPECT_EQ(a->action_arg.x(), 10);
  EXPECT_EQ(a->action_arg.y(), 12);
  std::vector<int> counts;
  // Notes the count whenever a tick changes it. Two soldiers leaving in one tick would skip a
  // number, so the list 2, 1, 0 shows that they leave singly.
  for (int t = 0; t < 200 && a->passenger_count; ++t) {
    const int before = a->passenger_count;
    world_ticks(1);
    if (a->passenger_count != before) counts.push_back(a->passenger_count);
  }
  EXPECT_EQ(counts, (std::vector<int>{2, 1, 0})) << "one by one";
  const std::vector<GUNER_UNIT*> out = soldiers();
  ASSERT_EQ(out.size(), 3u);
  // The table runs newest first, so the back of the list is the soldier released first. He has the
  // 77 given to place 2, the highest one taken.
  EXPECT_EQ(out.back()->health, 77) << "the last place first";
  for (GUNER_UNIT* s : out) {
    // By now a soldier may have taken the order already or still have it waiting, so both are
    // accepted. The ring is read from head up to tail, wrapping at its size.
    bool advances = s->action == ACTION_ADVANCE;
    for (uint8_t i = s->orders.head; i != s->orders.tail; i = uint8_t((i + 1) % ORDER_RING_SIZE))
      advances = advances || s->orders.entries[i].code == ORDER_ADVANCE;
    EXPECT_TRUE(advances) << "each runs off with order 74";
  }
  for (const UNIT_SNAPSHOT& p : a->passengers) EXPECT_EQ(p.description, nullptr);
}

// The rule prefers two cells behind, then one, then a random cell. At x = 5 two behind would be 3,
// outside the border that begins below cell 4, so 4 is taken; at x = 4 even one behind is outside
// and a cell is drawn.
TEST_F(Apc, TheCellItUnloadsAtOnItsOwn) {
  const struct {
    const char* what;
    int x, facing;
    int cell_x;   // -1: a drawn cell within 3
  } cases[] = {
      {"two cells behind", 12, 0, 10},
      {"one cell behind near the edge", 5, 0, 4},
      {"at the edge a drawn cell", 4, 0, -1},
      {"facing the other way", 12, 16, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    APC_UNIT* a = apc(0, c.x, 12, c.facing);
    board(a, 1);
    disable(a);
    a->flags |= UF_HOLD_FIRE;
    // The state of the synchronised random sequence is compared, because a draw where none is
    // needed would shift the numbers for whatever draws after it.
    const uint32_t before = random_sync_state();
    EXPECT_EQ(a->act_stand(), 1);
    ASSERT_EQ(unit_orders_waiting(&a->orders), 1);
    const ORDER_ENTRY& e = a->orders.entries[a->orders.head];
    EXPECT_EQ(e.code, ORDER_UNLOAD);
    if (c.cell_x >= 0) {
      EXPECT_EQ(e.arg.x(), c.cell_x);
      EXPECT_EQ(e.arg.y(), 12);
      EXPECT_EQ(random_sync_state(), before) << "no draw";
    } else {
      EXPECT_LE(std::abs(e.arg.x() - a->cell_x), 3);
      EXPECT_GE(e.arg.x(), 4);
    }
    // The carrier still stands disabled with a passenger, so without a look at its ring each
    // standing tick would add another unload order.
    EXPECT_EQ(a->act_stand(), 1);
    EXPECT_EQ(unit_orders_waiting(&a->orders), 1) << "not while an order waits";
    delete_unit(a);
  }
}

TEST_F(Apc, ASpotStraightBehindMakesItTurnASideFirst) {
  // Facing +x at cell 12, so the loops below bar the cells abeam and ahead and leave x = 11 and
  // less, all behind it.
  APC_UNIT* a = apc(0, 12, 12);
  board(a, 1);
  // Only the cells behind it stay free.
  for (int y = 10; y <= 14; ++y)
    for (int x = 12; x <= 14; ++x)
      if (x != 12 || y != 12) g_map.flags[map_cell_index(x, y)] |= CELL_IMPASSABLE;
  ORDER_ENTRY e{ORDER_UNLOAD, {}};
  e.arg.set_xy(12, 12);
  ASSERT_EQ(unit_accept_order(a, &e), 1);
  a->flags |= UF_HOLD_FIRE;
  // Set by hand because act_unload is called without a tick. The unload cell is the carrier's own,
  // so it counts as arrived and the choice of a spot comes next.
  g_move_result = MOVE_ARRIVED;
  EXPECT_EQ(a->act_unload(), 0);
  EXPECT_EQ(a->passenger_count, 1) << "nobody leaves from behind";
  // A quarter turn is 8 of 32 facings. The diagonal behind and to the left lies at facing 20, and
  // 28 - 20 = 8 puts it at the carrier's side.
  EXPECT_EQ(a->wanted_facing, 28) << "the best spot, behind and to its left, comes abeam";
}

TEST_F(Apc, TheFetchCost) {
  APC_UNIT* a = apc(0, 10, 10);
  GUNER_UNIT* s = soldier(0, 14, 10);
  // Measured with the same octagonal approximation as the cost, so the table holds whatever its
  // rounding. The cost is then d * 256 / 512, half the distance: 128 pixels would cost 64.
  const int32_t d = int32_t(math_octagonal(s->pixel_x() - a->pixel_x(), s->pixel_y() - a->pixel_y()));
  const struct {
    const char* what;
    int aboard, action, queued, busy;
    int32_t cost;
  } cases[] = {
      {"distance over speed", 0, ACTION_STAND, 0, 0, d * 256 / 512},
      {"busy but standing", 0, ACTION_STAND, 0, 1, d * 256 / 512},
      {"busy and moving", 0, ACTION_MOVE, 0, 1, 1000 + d * 256 / 512},
      {"busy with two queued orders", 0, ACTION_STAND, 2, 1, 1000 + d * 256 / 512},
      {"queued orders not asked about", 0, ACTION_STAND, 2, 0, d * 256 / 512},
      {"full", 8, ACTION_STAND, 0, 0, 1000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    board(a, c.aboard);
    a->action = uint8_t(c.action);
    // Cleared for each case, or the orders of an earlier one would count as queued. The 1000 is
    // added only when the caller asks about being busy and the carrier moves or has two orders
    // waiting.
    unit_init_orders(&a->orders);
    for (int i = 0; i < c.queued; ++i) unit_push_order_xy(&a->orders, ORDER_MOVE, 3, 3);
    EXPECT_EQ(a->tow_cost(s, c.busy), c.cost);
  }
}

TEST_F(Apc, DestroyedEachPassengerIsReportedLostBeforeTheWreck) {
  APC_UNIT* a = apc(0, 10, 10);
  board(a, 3);
  // The amount is a change to health, hence negative. The last argument is what later shows in
  // last_damage.
  damage_unit(a, -500, 0, 2);
  ASSERT_TRUE(a->flags & UF_DEAD);
  // Three losses for three passengers: the carrier itself is not in this list.
  EXPECT_EQ(mode_.lost.size(), 3u);
  EXPECT_EQ(a->passenger_count, 0);
  EXPECT_EQ(a->last_damage, 2);
}

TEST_F(Apc, ReadyToBoardFromASideWithinOneCell) {
  APC_UNIT* a = apc(0, 10, 10);
  const struct {
    const char* what;
    int x, y, moving;
    int ready;
  } cases[] = {
      {"abeam", 10, 11, 0, 1}, {"the other side", 10, 9, 0, 1}, {"diagonal", 11, 11, 0, 1},
      {"ahead", 11, 10, 0, 0}, {"behind", 9, 10, 0, 0},         {"two cells off", 10, 12, 0, 0},
      {"abeam but moving", 10, 11, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GUNER_UNIT* s = soldier(0, c.x, c.y, 0);
    // Set or cleared for each case, since the same carrier serves them all. The cast is there
    // because the bit operations widen the flags to int.
    a->flags = uint16_t(c.moving ? (a->flags | UF_MOVING) : (a->flags & ~UF_MOVING));
    EXPECT_EQ(a->ready_to_board(s, 1), c.ready);
    delete_unit(s);
  }
  // The last case left the carrier marked as moving, which must not carry over into the steps
  // below.
  a->flags &= uint16_t(~UF_MOVING);
  GUNER_UNIT* s = soldier(0, 11, 10, 0);
  a->prepare_boarding(s);
  const int to_soldier = vector_facing(s->pixel_x() - a->pixel_x(), s->pixel_y() - a->pixel_y());
  // Compared with the measured facing and not with 0, as the soldier stands off the centre of his
  // cell. Either side will do, since the distance has no sign.
  EXPECT_EQ(facing_distance(a->wanted_facing, to_soldier), 8) << "a side to the soldier ahead";
  // Asked while the carrier is empty, so the owner alone refuses; the full carrier is then tried
  // with a soldier of its own.
  GUNER_UNIT* enemy = soldier(2, 10, 11, 0);
  EXPECT_EQ(a->accepts_unit(enemy), 0) << "another owner";
  board(a, 8);
  EXPECT_EQ(a->accepts_unit(s), 0) << "full";
}

TEST_F(Apc, AFetchCloserThanThreeCellsHandsOverToTheBoarding) {
  APC_UNIT* a = apc(0, 10, 10);
  GUNER_UNIT* near = soldier(0, 12, 10);
  ORDER_ENTRY e{ORDER_TOW, {}};
  e.arg.set_unit(near);
  ASSERT_EQ(unit_accept_order(a, &e), 1);
  EXPECT_EQ(a->action, ACTION_TOW);
  a->flags |= UF_HOLD_FIRE;
  // The answer 1 means that the fetch is over. It leaves two matching orders: the soldier is told
  // to enter and the carrier to pick him up, each naming the other.
  EXPECT_EQ(a->act_tow(), 1);
  ASSERT_EQ(unit_orders_waiting(&near->orders), 1);
  EXPECT_EQ(near->orders.entries[near->orders.head].code, ORDER_ENTER);
  EXPECT_EQ(near->orders.entries[near->orders.head].arg.unit(), a);
  ASSERT_GE(unit_orders_waiting(&a->orders), 1);
  EXPECT_EQ(a->orders.entries[a->orders.head].code, ORDER_PICK_UP) << "in front of its ring";
  EXPECT_EQ(a->orders.entries[a->orders.head].arg.unit(), near);

  GUNER_UNIT* far = soldier(0, 16, 10);
  e.arg.set_unit(far);
  ASSERT_EQ(unit_accept_order(a, &e), 1);
  // Six cells away the fetch goes on: the answer is 0 and the destination is the soldier himself,
  // not the point where he stood.
  EXPECT_EQ(a->act_tow(), 0);
  EXPECT_EQ(a->destination.unit(), far) << "it drives to the soldier";
  EXPECT_EQ(a->command_set() & 0x100, 0x100u) << "fetching";
  TARGET_QUERY q{int16_t(far->pixel_x()), int16_t(far->pixel_y()), far, 0};
  EXPECT_EQ(a->target_actions(&q), uint32_t(TARGET_ACTION_TOW_UNIT));
  EXPECT_EQ(a->target_reach(&q, TARGET_ACTION_TOW_UNIT), 2);
  EXPECT_EQ(a->can_take_passenger(10, 10), 2);
}

TEST_F(Apc, AFetchedSoldierBoardsAndIsCarried) {
  APC_UNIT* a = apc(0, 10, 10);
  GUNER_UNIT* s = soldier(0, 12, 11);
  a->flags |= UF_HOLD_FIRE;
  ORDER_ENTRY e{ORDER_TOW, {}};
  e.arg.set_unit(s);
  ASSERT_EQ(unit_accept_order(a, &e), 1);
  // Runs both units through whole ticks, from fetch to hand-over to boarding. Afterwards s is
  // deleted and must not be read, so the check goes by the record's description and by the absence
  // of soldiers on the map.
  for (int t = 0; t < 300 && a->passenger_count == 0; ++t) world_ticks(1);
  EXPECT_EQ(a->passenger_count, 1);
  EXPECT_EQ(a->passengers[0].description, &rifle_);
  EXPECT_TRUE(soldiers().empty());
}

}  // namespace
}  // namespace vehicle_test
