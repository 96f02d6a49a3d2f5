// The supply van: its command tables, fetching soldiers, healing, standing immobile, its
// death, the costs the group orders compare, and the dispatch's choice of the cheapest
// truck and van.
#include "controls/commands/command_dispatch.h"
#include "controls/commands/order_costs.h"
#include "engine/maths/math.h"
#include "tests/units/classes/small_classes_fixture.h"
#include "tests/units/classes/truck_fixture.h"
#include "units/movement/move_geometry.h"
#include "units/unit_orders.h"

namespace truck_test {
namespace {

// The expected sets are bit masks: 12 is 4 + 8, and 0x100 is the unload bit. Immobility leaves
// only the 4.
TEST_F(TruckTest, TheVansCommandSetOffersUnloadWithPassengersAndItsTargetAnswers) {
  FURG_UNIT* v = van(0, 10, 10);
  EXPECT_EQ(v->command_set(), 12u);
  // The van is its own target here, because the answer depends on a fetch order waiting and not on
  // whom it names.
  unit_push_order_unit(&v->orders, ORDER_TOW, v);
  EXPECT_EQ(v->can_take_passenger(0, 0), 2) << "a fetch order waits";
  // The unload bit shows with no passenger aboard as well, as long as a fetch order waits.
  EXPECT_EQ(v->command_set(), 12u | 0x100u);
  v->clear_orders();
  v->passengers[0] = rider(20), v->passenger_count = 1;
  EXPECT_EQ(v->command_set(), 12u | 0x100u);
  v->immobile = 1;
  EXPECT_EQ(v->command_set(), 4u);
  EXPECT_EQ(v->can_take_passenger(0, 0), 0);
  v->immobile = 0;
  GUNER_UNIT* s = soldier(0, 13, 10);
  TARGET_QUERY q{int16_t(s->pixel_x()), int16_t(s->pixel_y()), s, 0};
  EXPECT_EQ(v->target_actions(&q), TARGET_ACTION_TOW_UNIT);
  EXPECT_EQ(v->target_reach(&q, TARGET_ACTION_TOW_UNIT), 2);
  EXPECT_EQ(v->target_reach(&q, TARGET_ACTION_SERVE_GUN), 0) << "a soldier is no gun";
  GUNER_UNIT* foe = soldier(2, 14, 12);
  q = TARGET_QUERY{int16_t(foe->pixel_x()), int16_t(foe->pixel_y()), foe, 0};
  EXPECT_EQ(v->target_actions(&q), 0u) << "another owner's soldier";
  // Without a unit the query falls back to its point, the ground under the enemy soldier, and
  // offers a plain move.
  q.target = nullptr;
  EXPECT_EQ(v->target_actions(&q), TARGET_ACTION_MOVE);
  // Pixel 40 lies in cell 1, since a cell is 32 pixels wide.
  q.x = 40;
  EXPECT_EQ(v->target_actions(&q), 0u) << "the border rings";
  EXPECT_EQ(v->select_type(), furg_desc_.selection_type);
}

// The soldier starts eight cells away, so the van has to drive before it tells him to enter.
TEST_F(TruckTest, AVanFetchesASoldierFromTwoCellsAndTakesItAboard) {
  FURG_UNIT* v = van(0, 10, 10);
  GUNER_UNIT* s = soldier(0, 18, 10);
  // Boarding removes the soldier as a unit, so his id is kept to ask for him without touching the
  // old pointer.
  const UNIT_ID id = s->id;
  ASSERT_EQ(order_unit(v, ORDER_TOW, s), 1);
  // The lookup by id comes first and guards the read of the action, in case the soldier is already
  // gone.
  const int stopped = ticks_until([&] { return unit_by_id(id) && s->action == ACTION_ENTER; });
  ASSERT_LE(stopped, 400);
  EXPECT_LE(furg_cell_reach(v, s), 2) << "a soldier is fetched from two cells";
  EXPECT_EQ(v->action, ACTION_PICK_UP);
  ticks_until([&] { return v->passenger_count == 1; });
  EXPECT_EQ(v->passenger_count, 1);
  EXPECT_EQ(v->passengers[0].description, &rifle_);
  EXPECT_EQ(unit_by_id(id), nullptr) << "the soldier lives on as a record";
  world_ticks(2);
  EXPECT_EQ(v->action, ACTION_STAND) << "the pick-up ends with the soldier aboard";
}

// An emplacement follows the same order as a soldier, but the van must come to distance 1 before
// it starts the pick-up.
TEST_F(TruckTest, AVanFetchesAnEmplacementOnlyFromTheNextCell) {
  soldier_test::TEST_MACHINE_DESC nest_desc;
  FURG_UNIT* v = van(0, 10, 10);
  UNIT* u = create_unit(&nest_desc, 0);
  ASSERT_NE(u, nullptr);
  const PLACEMENT_RECORD r{0, 0, 100, 0, {50, 0}, 15 * 32 + 8, 10 * 32 + 8, 0};
  u->place(&r);
  auto* m = static_cast<MACHINE_UNIT*>(u);
  m->crew[0].snapshot = rider(20);   // manned before it goes on the map
  m->put_on_map();
  m->team_sight = 0x0F;
  ASSERT_EQ(order_unit(v, ORDER_TOW, m), 1);
  const int told = ticks_until([&] { return v->action == ACTION_PICK_UP; });
  ASSERT_LE(told, 400) << "never reached it";
  EXPECT_EQ(furg_cell_reach(v, m), 1) << "not from two cells, as a soldier";
  // The enter order is still waiting at the emplacement at this moment, which shows that the van
  // itself gave it.
  EXPECT_EQ(m->orders.entries[m->orders.head & 7].code, ORDER_ENTER);
}

TEST_F(TruckTest, HealingRoundsRaiseToTheMaximumAndTheSlowPhaseToThreeQuarters) {
  FURG_UNIT* v = van(0, 10, 10);
  // Above three quarters, so that the slow phase adds nothing.
  v->passengers[0] = rider(16), v->passengers[1] = rider(19), v->passenger_count = 2;
  // Three rounds fit into 18 ticks: 16 rises to 19, while 19 reaches the maximum of 20 in the
  // first round and stays there.
  world_ticks(6 * 3);   // rounds at ticks 1, 7, 13 (delay 5: every sixth tick)
  EXPECT_EQ(v->passengers[0].health, 19) << "one point a round";
  EXPECT_EQ(v->passengers[1].health, 20) << "never above the maximum";
  // Only points really healed pay: three for the first rider and one for the second, at 10 each.
  EXPECT_EQ(v->experience, 4 * 10);

  // A delay of -1 switches the rounds off and leaves the slow phase as the only source of healing.
  furg_desc_.heal_delay = {-1, 0};
  FURG_UNIT* w = van(0, 20, 8);
  w->passengers[0] = rider(10), w->passengers[1] = rider(16), w->passenger_count = 2;
  // 64 ticks hold one slow phase. Three quarters of 20 is 15, so 10 gains a point and 16 gains
  // none.
  world_ticks(64);
  EXPECT_EQ(w->passengers[0].health, 11) << "the slow phase only";
  EXPECT_EQ(w->passengers[1].health, 16) << "not above three quarters by the slow phase";
}

// act_stand is called directly, so the unload order it gives itself can be read before a tick uses
// it up.
TEST_F(TruckTest, AnImmobileVanUnloadsTwoCellsBehindForEveryFacing) {
  for (int f = 0; f < 32; ++f) {
    FURG_UNIT* v = van(0, 15, 15, f);
    v->immobile = 1;
    v->passengers[0] = rider(20), v->passenger_count = 1;
    v->act_stand();
    const ORDER_ENTRY& e = v->orders.entries[v->orders.head & 7];
    // Subtracting 16 of 32 steps turns the facing round, and the mask wraps negative results:
    // facing 0 gives -16, then -4, then direction 4.
    const int rear = ((f - 16) >> 2) & 7;
    ASSERT_EQ(e.code, ORDER_UNLOAD) << f;
    EXPECT_EQ(e.arg.x(), 15 + 2 * MOVE_DX[rear]) << "facing " << f;
    EXPECT_EQ(e.arg.y(), 15 + 2 * MOVE_DY[rear]) << "facing " << f;
    EXPECT_GE(rear, 0);
    v->leave_map();
    delete_unit(v);
  }
  // Near the edge: one cell behind, then anywhere within three.
  FURG_UNIT* v = van(0, 5, 15, 0);   // the rear points toward -x
  v->immobile = 1;
  v->passengers[0] = rider(20), v->passenger_count = 1;
  v->act_stand();
  // Two cells behind would be x = 3. That is too near the edge, so the order falls back to one
  // cell behind, x = 4.
  EXPECT_EQ(v->orders.entries[v->orders.head & 7].arg.x(), 4);
}

// The van's state is set by hand, one reason at a time, to separate what makes it offer towing
// from what forbids it.
TEST_F(TruckTest, TheVanOffersTowingWhileItTowsGoesToAGunOrWaitsForOne) {
  FURG_UNIT* v = van(0, 10, 10);
  TANK_UNIT* k = tank(0, 14, 14);
  EXPECT_EQ(v->can_take_in_tow(0, 0), 0);
  // A tank is enough as the target, because a waiting serve order counts whatever it names.
  unit_push_order_unit(&v->orders, ORDER_SERVE, k);
  EXPECT_EQ(v->can_take_in_tow(0, 0), 2) << "a tow order waits";
  v->clear_orders();
  v->action = ACTION_SERVE;
  EXPECT_EQ(v->can_take_in_tow(0, 0), 2) << "going to a gun";
  // Waiting is judged by its target, unlike the queued order above: the same tank now gives 0.
  v->action = ACTION_PICK_UP;
  v->target = k;
  EXPECT_EQ(v->can_take_in_tow(0, 0), 0) << "waiting for what is no gun";
  v->action = ACTION_STAND, v->target = nullptr;
  v->towed_gun = k;
  EXPECT_EQ(v->can_take_in_tow(0, 0), 2) << "towing";
  // Towing moves the van to a selection type of its own, 1000 above the description's.
  EXPECT_EQ(v->select_type(), furg_desc_.selection_type + 1000);
  // Immobility and a missing trailer each win over a gun already in tow.
  v->immobile = 1;
  EXPECT_EQ(v->can_take_in_tow(0, 0), 0);
  v->immobile = 0;
  furg_desc_.trailer = 0;
  EXPECT_EQ(v->can_take_in_tow(0, 0), 0) << "a van that cannot tow";
  furg_desc_.trailer = 1;
  // The tank was never really hooked, so the pointer set by hand is cleared before the units are
  // torn down.
  v->towed_gun = nullptr;
}

// Below 30, a quarter of 120, the van loses a point; from 30 up to 89 it gains one; from 90, three
// quarters, it stays. The rows stand on both sides of each limit.
TEST_F(TruckTest, OnItsSlowPhaseAWreckedVanLosesAPointAndAWornOneRepairsOne) {
  struct Case {
    int16_t health;
    int change;
  } cases[] = {{20, -1}, {29, -1}, {30, 1}, {89, 1}, {90, 0}, {120, 0}};   // quarters of 120
  for (const Case& c : cases) {
    FURG_UNIT* v = van(0, 10, 10);
    v->health = c.health;
    // Each row uses a fresh van and 64 ticks, enough for exactly one slow phase.
    world_ticks(64);
    EXPECT_EQ(v->health, c.health + c.change) << c.health;
    v->leave_map();
    delete_unit(v);
  }
}

// The passengers sit in slots 0 and 3, so the death must look through the slots and not stop at
// the count of two.
TEST_F(TruckTest, AVanKilledReportsEachPassengerLost) {
  FURG_UNIT* v = van(0, 10, 10);
  v->passengers[0] = rider(20), v->passengers[3] = rider(5), v->passenger_count = 2;
  kill_unit(v, DEATH_NO_EXPLOSION, 2);
  ASSERT_EQ(mode_.lost.size(), 2u);
  // Records are reported in slot order, so the rider from slot 3 comes second.
  EXPECT_EQ(mode_.lost[1].health, 5);
  EXPECT_EQ(v->last_damage, 2);
}

// A cost is the travel time in 256ths of a tick, plus charges for being busy when the second
// argument asks for them. 1000000 stands for a van that cannot do the job.
TEST_F(TruckTest, TheVansCostsCountAFullVanBusinessAndDistance) {
  FURG_UNIT* v = van(0, 10, 10);
  GUNER_UNIT* s = soldier(0, 20, 10, 0);
  // The soldier stands on a quarter point and the van on its cell centre, so the distance is
  // computed and not written as whole cells.
  const int64_t pixels = math_octagonal(s->pixel_x() - v->pixel_x(), s->pixel_y() - v->pixel_y());
  const int32_t travel = int32_t(pixels * 256 / 512);
  EXPECT_EQ(v->tow_cost(s, 0), travel);
  v->action = ACTION_MOVE;
  unit_push_order_xy(&v->orders, ORDER_MOVE, 12, 12);
  // Being in action adds 1000 and the one queued order adds 500.
  EXPECT_EQ(v->tow_cost(s, 1), travel + 1000 + 500);
  EXPECT_EQ(v->service_cost(s, 0), travel);
  furg_desc_.trailer = 0;
  EXPECT_EQ(v->service_cost(s, 0), 1000000) << "it cannot tow";
  furg_desc_.move_speed = {0, 0};
  EXPECT_EQ(v->tow_cost(s, 0), pixels * 256) << "a speed of 0 divides by 1";
  // All ten slots are filled along with the counter, so the van is full by either measure.
  for (UNIT_SNAPSHOT& p : v->passengers) p = rider(20);
  v->passenger_count = 10;
  EXPECT_EQ(v->tow_cost(s, 0), 1000000) << "full";
}

}  // namespace
}  // namespace truck_test

namespace truck_test {
namespace {

// Returns the code of the order at the head of the ring, or 0 when head and tail meet. The mask by
// 7 maps the running counters onto the eight entries.
uint8_t first_order(const UNIT* u) {
  return (u->orders.head & 7) == (u->orders.tail & 7) ? 0 : u->orders.entries[u->orders.head & 7].code;
}

// Several marked units compete for one command, and only the cheapest may receive the order.
TEST_F(TruckTest, ThroughTheDispatchTheCheapestTruckBuildsAndTheCheapestVanFetches) {
  GRUZ_UNIT* trucks[3] = {truck(0, 8, 8), truck(0, 14, 10), truck(0, 8, 20)};
  // The command goes to the marked units, so all three trucks have to carry the mark.
  for (GRUZ_UNIT* t : trucks) t->flags |= UF_COMMAND_MARK;
  // The point lies in cell (16, 11): the truck at (14, 10) is two cells away, the others eight or
  // more.
  dispatch_unit_command(0, 86, uint16_t(16 * 32 + 8), uint16_t(11 * 32 + 8), 0, 0);
  EXPECT_EQ(first_order(trucks[1]), ORDER_BUILD) << "the nearest";
  EXPECT_EQ(first_order(trucks[0]), 0);
  EXPECT_EQ(first_order(trucks[2]), 0);
  // The trucks lose their mark so that they take no part in the second command. The cast brings
  // the inverted mask back to the width of the flags.
  for (GRUZ_UNIT* t : trucks) t->flags &= uint16_t(~UF_COMMAND_MARK);

  // The soldier at row 17 is nine rows from the first van and three from the second.
  FURG_UNIT* vans[2] = {van(0, 22, 8), van(0, 22, 20)};
  GUNER_UNIT* s = soldier(0, 22, 17);
  for (FURG_UNIT* v : vans) v->flags |= UF_COMMAND_MARK;
  dispatch_unit_command(0, 196, uint16_t(s->pixel_x()), uint16_t(s->pixel_y()), s->id, 0);
  EXPECT_EQ(first_order(vans[1]), ORDER_TOW) << "the nearer van fetches";
  EXPECT_EQ(first_order(vans[0]), 0);
}

}  // namespace
}  // namespace truck_test
