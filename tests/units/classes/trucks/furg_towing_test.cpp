// The supply van with real guns: making room for the crew, hooking, towing, unhooking on
// the unload cell with the passengers kept, and a van killed while it tows.
#include "controls/commands/command_dispatch.h"
#include "tests/units/classes/trucks/towed_gun_fixture.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"

namespace truck_test {
namespace {

// These tests run on the towed-gun fixture and reach the hooked state through a real order and
// world ticks, so the hitch, the facing and the copied crew come from the units' own code.
class VanTowTest : public TowedGunTest {
 protected:
  // Counts live units whose description is this fixture's rifle, compared by address. Riders are
  // records in the van, not units in the table, so they count only after they get out. A dead
  // soldier can still be linked in the table, hence the flag test.
  int soldiers_on_map() {
    int n = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) n += u->description == &rifle_ && !(u->flags & UF_DEAD);
    return n;
  }
  // A van loaded with n riders and hooked to a two-crew gun east of it.
  void hooked(int riders, FURG_UNIT** out_van, ATG_UNIT** out_gun) {
    // The van starts four cells west of the gun, so the order has to include the drive and the
    // turn.
    FURG_UNIT* v = van(0, 10, 10);
    // Slots and counter are filled by hand and must agree: n riders occupy slots 0 to n - 1.
    for (int i = 0; i < riders; ++i) v->passengers[i] = rider(20);
    v->passenger_count = uint8_t(riders);
    ATG_UNIT* g = gun(0, 14, 10, 2);
    ASSERT_EQ(order_unit(v, ORDER_SERVE, g), 1);
    // ticks_until returns its limit plus one on failure, so 801 here means the gun was not hooked
    // within 800 ticks.
    ASSERT_LE(ticks_until([&] { return v->towed_gun == g; }, 800), 800) << "never hooked";
    *out_van = v, *out_gun = g;
  }
};

// One van answers for five guns in turn. The query, the reach and the order must agree in each
// row, so that an offered action is also accepted.
TEST_F(VanTowTest, AtAGunTheVanOffersTowingWhenTheGunMayEnterAndItMayHookIt) {
  FURG_UNIT* v = van(0, 10, 10);
  struct Case {
    const char* what;
    int player, crew;
    bool trailer;
    uint32_t action;
  } cases[] = {{"an own manned gun", 0, 2, true, TARGET_ACTION_SERVE_GUN},
               {"one crew soldier is enough", 0, 1, true, TARGET_ACTION_SERVE_GUN},
               {"an enemy's gun", 2, 2, true, 0},
               {"a gun without crew may not enter: only a point to drive to", 0, 0, true, TARGET_ACTION_MOVE},
               {"a van that cannot tow", 0, 2, false, 0}};
  for (const Case& c : cases) {
    // The trailer flag sits in the shared description, so changing it affects the van that already
    // stands on the map.
    furg_desc_.trailer = c.trailer ? 1 : 0;
    ATG_UNIT* g = gun(c.player, 14, 10, c.crew);
    TARGET_QUERY q{int16_t(g->pixel_x()), int16_t(g->pixel_y()), g, 0};
    EXPECT_EQ(v->target_actions(&q), c.action) << c.what;
    // Only the serve action counts as towing. The gun without crew yields a move action, so its
    // reach and its order are expected to be 0, as for the enemy's gun.
    const bool tows = c.action == TARGET_ACTION_SERVE_GUN;
    EXPECT_EQ(v->target_reach(&q, TARGET_ACTION_SERVE_GUN), tows ? 2 : 0) << c.what;
    EXPECT_EQ(v->target_reach(&q, TARGET_ACTION_TOW_UNIT), 0) << c.what << ": no passenger";
    EXPECT_EQ(order_unit(v, ORDER_SERVE, g), tows ? 1 : 0) << c.what;
    v->clear_orders();
    // The next row puts its gun on the same cell, so this one has to leave the map first.
    g->leave_map();
    delete_unit(g);
  }
  // Later code in the test reads the same description, so the flag goes back to the fixture's
  // value.
  furg_desc_.trailer = 1;
}

// Nine riders leave one place free, but the crew needs two. One rider gets out, and 8 + 2 fills
// the ten places exactly.
TEST_F(VanTowTest, AVanWithNineOfTenPlacesLetsOnePassengerOutThenHooksTheTwoCrewGun) {
  FURG_UNIT* v = nullptr;
  ATG_UNIT* g = nullptr;
  hooked(9, &v, &g);
  EXPECT_EQ(soldiers_on_map(), 1) << "one passenger made room";
  EXPECT_EQ(v->passenger_count, 10) << "eight riders and the two crew";
  EXPECT_EQ(g->tractor, v);
  // The vector runs from the gun to the van, so the van faces away from the gun and its rear
  // points at it.
  EXPECT_EQ(v->facing, vector_facing(v->cell_x - g->cell_x, v->cell_y - g->cell_y)) << "the exact facing";
  // The mask picks bits 0x400 and 0x100. Passengers alone would show 0x100, so this also proves
  // that towing takes the unload bit away.
  EXPECT_EQ(v->command_set() & 0x500u, 0x400u) << "towing offers the tow bit, not the unload bit";
  EXPECT_EQ(v->can_hook_gun(nullptr), 0) << "one gun at a time";
  EXPECT_EQ(v->accepts_unit(nullptr), 0);
}

// The van has no order here. The test calls hook_place and hook_gun itself and sees each decision
// before the world moves on.
TEST_F(VanTowTest, WithNoExitSpotAFullVanDrivesOffToLookForRoomAndReleasesNobody) {
  FURG_UNIT* v = van(0, 10, 10);
  for (int i = 0; i < 9; ++i) v->passengers[i] = rider(20);
  v->passenger_count = 9;
  ATG_UNIT* g = gun(0, 12, 10, 2);
  // All eight neighbours get their four quarter bits set, while the van's own cell is skipped. The
  // gun stands two cells away, outside the ring.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy) cell_flags(10 + dx, 10 + dy) |= CELL_BLOCKED_QUARTERS;
  EXPECT_EQ(v->hook_place(g), 0);
  EXPECT_EQ(v->hook_gun(g), 1);
  EXPECT_EQ(v->destination_kind, DESTINATION_CELL) << "a search move";
  // The goal of the search move may lie at most three cells from the van's start.
  EXPECT_LE(cell_chebyshev(v->destination.x(), v->destination.y(), 10, 10), 3);
  EXPECT_EQ(v->passenger_count, 9) << "nobody can get out";
  EXPECT_EQ(soldiers_on_map(), 0);

  // With room behind it, the same van lets its last passenger out instead.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) cell_flags(10 + dx, 10 + dy) &= ~CELL_BLOCKED_QUARTERS;
  // The search move from the first half is still set and would otherwise carry the van away from
  // the gun.
  unit_clear_destination(v);
  v->turn_delay = 0;
  int steps = 0;
  // Each round asks for the hook and then lets one tick pass, so that a turn or a move can take
  // effect. The 40 rounds only bound the loop; the checks below decide the result.
  while (v->passenger_count == 9 && steps++ < 40) {
    ASSERT_EQ(v->hook_place(g), 0);
    v->hook_gun(g);
    world_ticks(1);
  }
  EXPECT_EQ(v->passenger_count, 8);
  EXPECT_EQ(soldiers_on_map(), 1);
}

// The van next to the gun hooks only at the exact facing. One step of 32 to either side fails, and
// so does the right facing from two cells away.
TEST_F(VanTowTest, TheHookWaitsForTheExactFacingFromTheGun) {
  ATG_UNIT* g = gun(0, 11, 10, 2);
  const int exact = vector_facing(-1, 0);   // from the gun to the van, the rear toward the gun
  struct Case {
    int van_x, facing;
    int hooks;
  } cases[] = {{10, exact, 1}, {10, exact - 1, 0}, {10, exact + 1, 0}, {9, exact, 0}};
  for (const Case& c : cases) {
    FURG_UNIT* v = van(0, c.van_x, 10, c.facing);
    EXPECT_EQ(v->hook_place(g), c.hooks) << "at " << c.van_x << " facing " << c.facing;
    // For the rows that fail, hook_gun shows which correction it picks: a turn on the spot in the
    // next cell, a drive from farther off.
    if (!c.hooks) {
      v->hook_gun(g);
      if (c.van_x == 10) {
        EXPECT_EQ(v->wanted_facing, exact) << "it turns its rear to the gun";
        EXPECT_EQ(v->destination_kind, DESTINATION_NONE);
      } else {
        EXPECT_EQ(v->destination_kind, 4) << "two cells away it heads for the gun";
        EXPECT_EQ(v->destination.unit(), g);
      }
    }
    v->leave_map();
    delete_unit(v);
  }
}

// act_serve is called directly with no tick after it, so both rings still hold exactly what it
// pushed.
TEST_F(VanTowTest, GoingToTheGunTellsItToEnterAndWaitsForItAheadOfItsOtherOrders) {
  FURG_UNIT* v = van(0, 10, 10);
  ATG_UNIT* g = gun(0, 11, 10, 2);
  ASSERT_EQ(order_unit(v, ORDER_SERVE, g), 1);
  unit_push_order_xy(&v->orders, ORDER_MOVE, 20, 20);
  // This move order is there to be wiped: the enter order must be the gun's only one afterwards.
  unit_push_order_xy(&g->orders, ORDER_MOVE, 5, 5);
  EXPECT_EQ(v->act_serve(), 1);
  ASSERT_EQ(unit_orders_waiting(&g->orders), 1) << "the gun's orders cleared";
  EXPECT_EQ(g->orders.entries[g->orders.head & 7].code, ORDER_ENTER);
  EXPECT_EQ(g->orders.entries[g->orders.head & 7].arg.unit(), v);
  // The two orders are the new pick-up and the old move. The serve order itself no longer waits in
  // the ring.
  ASSERT_EQ(unit_orders_waiting(&v->orders), 2);
  EXPECT_EQ(v->orders.entries[v->orders.head & 7].code, ORDER_PICK_UP) << "in front of the van's ring";
  EXPECT_EQ(v->orders.entries[v->orders.head & 7].arg.unit(), g);
  EXPECT_EQ(v->orders.entries[(v->orders.head + 1) & 7].code, ORDER_MOVE);
}

// Unloading happens in two stages: while a gun is hooked the order only sets the gun down, and a
// second order lets the riders out.
TEST_F(VanTowTest, TheGunTrailsTheHitchAndIsSetDownAtTheUnloadCellWithThePassengersKept) {
  FURG_UNIT* v = nullptr;
  ATG_UNIT* g = nullptr;
  hooked(3, &v, &g);
  ASSERT_EQ(order(v, ORDER_MOVE, 20, 16), 1);
  // The van must also have stopped, because the distance to the hitch is measured at rest.
  ticks_until([&] { return v->cell_x == 20 && v->cell_y == 16 && !(v->flags & UF_MOVING); }, 600);
  int hx = 0, hy = 0;
  v->hitch_offset(&hx, &hy);
  // The fixture puts the hitch about 20 pixels behind the van. The tolerance of 24 is still less
  // than one 32-pixel cell.
  EXPECT_LE(math_octagonal(g->pixel_x() - (v->pixel_x() + hx), g->pixel_y() - (v->pixel_y() + hy)), 24)
      << "the gun trails the hitch";
  ASSERT_EQ(order(v, ORDER_UNLOAD, 23, 16), 1);
  ticks_until([&] { return v->towed_gun == nullptr; }, 600);
  EXPECT_EQ(v->towed_gun, nullptr);
  EXPECT_EQ(g->tractor, nullptr);
  // Five records were aboard, three riders and two crew copies, and only the copies go.
  EXPECT_EQ(v->passenger_count, 3) << "the crew's copies left, the riders stay";
  EXPECT_EQ(gun_crew_count(g), 2);
  const int before = soldiers_on_map();
  ASSERT_EQ(order(v, ORDER_UNLOAD, v->cell_x - 2, v->cell_y), 1);
  ticks_until([&] { return v->passenger_count == 0; }, 600);
  EXPECT_EQ(soldiers_on_map(), before + 3) << "a second unload releases the riders";
}

TEST_F(VanTowTest, AGunOnTheUnloadCellIsSetDownAtOnceElseTheVanDrivesOntoTheCellAndOneOn) {
  FURG_UNIT* v = nullptr;
  ATG_UNIT* g = nullptr;
  hooked(0, &v, &g);
  // Ten ticks let the gun settle behind the van before the cells are compared.
  world_ticks(10);
  const int vx = v->cell_x, vy = v->cell_y;
  ASSERT_EQ(cell_octagonal(vx, vy, g->cell_x, g->cell_y), 1) << "the gun trails in the cell behind";
  ASSERT_EQ(order(v, ORDER_UNLOAD, g->cell_x, g->cell_y), 1);
  EXPECT_EQ(v->destination_kind, DESTINATION_NONE) << "the gun stands on the cell already";
  world_ticks(1);
  EXPECT_EQ(v->towed_gun, nullptr) << "set down at once";
  EXPECT_EQ(g->tractor, nullptr);
  EXPECT_EQ(v->cell_x, vx);
  EXPECT_EQ(v->cell_y, vy);

  // Hooked again, told to unload on the cell ahead: onto it, then one cell on.
  FURG_UNIT* w = van(0, 10, 20);
  ATG_UNIT* h = gun(0, 14, 20, 2);
  ASSERT_EQ(order_unit(w, ORDER_SERVE, h), 1);
  ASSERT_LE(ticks_until([&] { return w->towed_gun == h; }, 800), 800);
  world_ticks(10);
  // Dropping two bits turns one of 32 facings into one of eight directions: facing 8 gives 2,
  // facing 5 gives 1.
  const int ahead = (w->facing >> 2) & 7;
  const int cx = w->cell_x + MOVE_DX[ahead], cy = w->cell_y + MOVE_DY[ahead];
  ASSERT_EQ(order(w, ORDER_UNLOAD, int16_t(cx), int16_t(cy)), 1);
  EXPECT_EQ(w->destination_kind, DESTINATION_CELL);
  bool on_cell = false;
  // The predicate also keeps a record: it notes a visit to the cell only while the gun is still
  // hooked, so passing it later would not count.
  ticks_until([&] {
    if (!w->towed_gun) return true;
    on_cell |= w->cell_x == cx && w->cell_y == cy;
    return false;
  }, 400);
  EXPECT_EQ(w->towed_gun, nullptr);
  EXPECT_TRUE(on_cell) << "it drove onto the cell";
  // The gun trails one cell behind, so the van has to go one cell beyond the target for the gun to
  // end up on it.
  EXPECT_EQ(cell_octagonal(w->cell_x, w->cell_y, cx, cy), 1) << "and one cell on before the gun came off";
}

// Healing makes the copies in the van differ from the crew records at the gun, so the unhook must
// find them by something other than equal health.
TEST_F(VanTowTest, CopiesHealedOnTheWayLeaveAtTheUnhook) {
  FURG_UNIT* v = van(0, 10, 10);
  ATG_UNIT* g = gun(0, 14, 10, 2);
  int count = 0;
  CREW_RECORD* crew = g->crew_places(&count);
  for (int i = 0; i < count; ++i) crew[i].snapshot.health = 17;
  ASSERT_EQ(order_unit(v, ORDER_SERVE, g), 1);
  ASSERT_LE(ticks_until([&] { return v->towed_gun == g; }, 800), 800);
  // With a heal delay of 5 a round comes every sixth tick, so twenty ticks hold at least three.
  world_ticks(20);
  int healed = 0;
  // Empty slots have a null description and are skipped; each filled slot above the starting 17
  // adds one.
  for (const UNIT_SNAPSHOT& p : v->passengers) healed += p.description && p.health > 17;
  ASSERT_EQ(healed, 2) << "the van heals the copies";
  furg_unhook(v);
  EXPECT_EQ(v->passenger_count, 0);
  for (const UNIT_SNAPSHOT& p : v->passengers) EXPECT_EQ(p.description, nullptr);
}

// Four records are aboard at the death, two riders and two crew copies. Reporting the copies too
// would count soldiers as lost who still man the gun.
TEST_F(VanTowTest, AVanKilledWhileTowingUnhitchesTheGunAndReportsOnlyItsOwnPassengers) {
  FURG_UNIT* v = nullptr;
  ATG_UNIT* g = nullptr;
  hooked(2, &v, &g);
  kill_unit(v, DEATH_NO_EXPLOSION | DEATH_NO_CREW, 2);
  EXPECT_EQ(g->tractor, nullptr);
  EXPECT_EQ(mode_.lost.size(), 2u) << "the riders, not the crew manning the gun";
  EXPECT_EQ(gun_crew_count(g), 2);
}

}  // namespace
}  // namespace truck_test
