// The engineer truck: where it may build, building obstacles and pontoons, serving tanks
// and crates, its search, its post, what it answers the group orders, and the world
// hash over its and the van's fields.
#include <functional>

#include "controls/commands/command_dispatch.h"
#include "controls/commands/order_costs.h"
#include "game/world_hash.h"
#include "tests/units/classes/truck_fixture.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "world/land/buildings/building_queries.h"
#include "world/land/buildings/building_sites.h"
#include "world/land/kinds/obstacles.h"

namespace truck_test {
namespace {

// Turns a cell and an offset inside it into a map pixel. Offsets run from 0 to 31, and the halves
// of a cell meet at 16, so 4 and 20 pick different quarters.
int pixel(int cell, int sub) { return cell * 32 + sub; }

// A diagonal neighbour matters only through the quarters that its mask names for the quarter being
// built on. Each mask is tested both ways: alone it must refuse, and its complement must pass.
TEST_F(TruckTest, BuildingNeedsTheQuarterMasksOfTheDiagonalNeighboursClear) {
  GRUZ_UNIT* t = truck(0, 10, 10);
  const int x = 20, y = 20;
  // Row q: the masks of (x-1, y-1), (x+1, y-1), (x-1, y+1), (x+1, y+1).
  const uint32_t masks[4][4] = {{1, 4, 2, 1}, {8, 2, 2, 1}, {8, 4, 4, 1}, {8, 4, 2, 8}};
  // The offsets follow the column order of the mask table, so index i means the same neighbour in
  // both.
  const int diagonal[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (int q = 0; q < 4; ++q) {
    // Bit 0 of q chooses the right half and bit 1 the lower half: q = 2 gives offsets 4 and 20.
    const int px = pixel(x, (q & 1) ? 20 : 4), py = pixel(y, (q & 2) ? 20 : 4);
    // can_build_at answers 2 for a usable point and 0 for a refusal. Checking the bare map first
    // shows that the later refusals come from the bits set here.
    EXPECT_EQ(t->can_build_at(px, py, 0), 2) << "quarter " << q;
    for (int i = 0; i < 4; ++i) {
      uint32_t& f = cell_flags(x + diagonal[i][0], y + diagonal[i][1]);
      f = masks[q][i];
      EXPECT_EQ(t->can_build_at(px, py, 0), 0) << "quarter " << q << " neighbour " << i << " hit";
      // All quarters outside the mask are blocked: mask 4 gives 0xB. The point must stay usable,
      // so nothing but the named quarters may count.
      f = 0xF & ~masks[q][i];
      EXPECT_EQ(t->can_build_at(px, py, 1), 2) << "quarter " << q << " neighbour " << i << " missed";
      // The cell is cleared again so that the next neighbour is tested alone.
      f = 0;
    }
  }
  // Bit 8 at the diagonal (x+1, y-1) passes for quarter 0, but at the side it refuses, so the
  // diagonal masks do not apply to side neighbours.
  cell_flags(x + 1, y) = 8;
  EXPECT_EQ(t->can_build_at(pixel(x, 4), pixel(y, 4), 0), 0) << "a side neighbour with a blocked quarter";
  cell_flags(x + 1, y) = 0;
  // Each of these bits on the building cell itself is enough to refuse, even with every neighbour
  // clear.
  for (uint32_t bit : {uint32_t(CELL_IMPASSABLE), uint32_t(CELL_PONTOON), 1u}) {
    cell_flags(x, y) = bit;
    EXPECT_EQ(t->can_build_at(pixel(x, 4), pixel(y, 4), 0), 0) << bit;
  }
  cell_flags(x, y) = 0;
}

// The second counter starts at 6, which pays for kind 0 at 5 but not for kind 1 at 7. The tests
// then vary one condition at a time.
TEST_F(TruckTest, BuildingRefusesKindThreeAnEmptyListCostsAndPointsOutsideTheInterior) {
  GRUZ_UNIT* t = truck(0, 10, 10, 50, 6);
  const int px = pixel(12, 8), py = pixel(12, 8);
  EXPECT_EQ(t->can_build_at(px, py, 0), 2);
  EXPECT_EQ(t->can_build_at(px, py, 1), 0) << "ez2 costs 7, the counter holds 6";
  // Kinds run from 0 to 2, so both ends of the range are probed.
  EXPECT_EQ(t->can_build_at(px, py, 3), 0);
  EXPECT_EQ(t->can_build_at(px, py, -1), 0);
  // A point off the map has no cell, so it has to be refused before any cell is looked up.
  EXPECT_EQ(t->can_build_at(-40, -40, 0), 0);
  EXPECT_EQ(t->can_build_at(pixel(2, 8), py, 0), 0) << "the border rings";
  EXPECT_EQ(t->can_build_at(px, pixel(g_map.height - 2, 8), 0), 0);
  EXPECT_EQ(t->can_build_at(px, py, 2), 0) << "no crossing site";
  // A pontoon needs both a crossing number on its cell and 10 in the counter. With the two set
  // together, the answer changes to 2.
  cell_flags(12, 12) |= 4u << CELL_CROSSING_SHIFT;
  t->ammunition[1] = 10;
  EXPECT_EQ(t->can_build_at(px, py, 2), 2);
  gruz_desc_.ez1_count = 0;
  EXPECT_EQ(t->can_build_at(px, py, 0), 0) << "an empty list";
  EXPECT_EQ(order(t, 83, int16_t(px), int16_t(py)), 0);
  // The cost query refuses a bad kind too, so such an order cannot win a comparison between
  // trucks.
  EXPECT_EQ(gruz_build_cost(t, px, py, 3, 0), ORDER_COST_NONE);
}

// The work takes two full build times, one to clear the old obstacle and one to put up the new,
// but it is paid for once.
TEST_F(TruckTest, AnObstacleStandingAtThePointIsKnockedDownFirstThenBuiltAfterASecondBuildTime) {
  GRUZ_UNIT* t = truck(0, 10, 10, 50, 40);
  const int px = pixel(11, 8), py = pixel(10, 8);
  const int32_t old_type[1] = {4};
  place_random_stand_object(px, py, 1, old_type);
  // A standing obstacle's quarter bits would make the order fail. With the bits cleared and the
  // record kept, the cell looks like one with a fallen obstacle.
  cell_flags(11, 10) &= ~CELL_BLOCKED_QUARTERS;   // knocked down: its record stays
  ASSERT_EQ(order(t, ORDER_BUILD, int16_t(px), int16_t(py)), 1);
  const int build = 10;   // ticks of ez1buildtime
  // The object record disappearing marks the end of the first build time. Up to 24 further ticks
  // are allowed for the turn.
  int cleared = ticks_until([&] { return g_map.cells[map_cell_index(11, 10)].objects == MAP_NO_RECORD; });
  EXPECT_GE(cleared, build);
  EXPECT_LE(cleared, build + 24) << "the truck turns a side to the point first";
  EXPECT_EQ(t->action, ACTION_BUILD);
  // This count starts when the old obstacle is gone, so it measures the second build time alone,
  // give or take a tick.
  const int built = ticks_until([&] { return (cell_flags(11, 10) & 1u) != 0; });
  EXPECT_GE(built, build - 1);
  EXPECT_LE(built, build + 1);
  EXPECT_EQ(t->ammunition[1], 35) << "ez1buildcost 5";
  // The action ends a tick after the obstacle stands, not in the same one.
  world_ticks(1);
  EXPECT_NE(t->action, ACTION_BUILD);
}

// The point is five cells away. A timer that ran during the drive would be partly or wholly used
// up on arrival and would show as fewer than 10 ticks.
TEST_F(TruckTest, TheBuildTimeRunsOnlyOnceTheTruckStandsReadyBesideThePoint) {
  GRUZ_UNIT* t = truck(0, 10, 10, 50, 40);
  const int px = pixel(15, 8), py = pixel(10, 8);
  ASSERT_EQ(order(t, ORDER_BUILD, int16_t(px), int16_t(py)), 1);
  // Cell 14 is the one beside the point; the truck must also have stopped there, since a moving
  // truck is not ready.
  const int arrived = ticks_until([&] { return t->cell_x == 14 && !(t->flags & UF_MOVING); });
  ASSERT_LE(arrived, 400);
  const int built = ticks_until([&] { return (cell_flags(15, 10) & 1u) != 0; });
  EXPECT_GE(built, 10) << "the whole build time after arriving";
}

// The truck has to finish the old move and then still go to the building point. One row builds an
// obstacle, the other a pontoon.
TEST_F(TruckTest, ATruckOnItsWayBackToItsPostBuildsWhereItIsToldAfterReachingThePost) {
  // The same crossing number on three neighbouring cells makes them one crossing.
  for (int y = 16; y <= 18; ++y) cell_flags(20, y) |= 4u << CELL_CROSSING_SHIFT;
  struct Case {
    uint8_t code;
    int x, y;   // pixel point
    bool pontoon;
  } cases[] = {{ORDER_BUILD, pixel(16, 8), pixel(16, 8), false}, {ORDER_BUILD + 2, pixel(20, 16), pixel(16, 16), true}};
  for (const Case& c : cases) {
    GRUZ_UNIT* t = truck(0, 10, 10, 50, 40);
    // A destination left from its way back to its post, which the order does not clear.
    unit_set_destination_point(t, DESTINATION_CELL, 12, 12);
    ASSERT_EQ(order(t, c.code, int16_t(c.x), int16_t(c.y)), 1);
    // Accepting the order leaves the old destination in place, which is the state this test is
    // about.
    EXPECT_EQ(t->destination_kind, DESTINATION_CELL);
    // Success is read from the map and not from the truck, so giving up the action cannot pass for
    // building.
    const auto done = [&] {
      return c.pontoon ? (cell_flags(20, 16) & CELL_PONTOON) != 0 : (cell_flags(16, 16) & CELL_BLOCKED_QUARTERS) != 0;
    };
    EXPECT_LE(ticks_until(done, 800), 800) << (c.pontoon ? "pontoon" : "obstacle") << " never built";
    t->leave_map();
    delete_unit(t);
  }
}

// One order lays pontoons cell after cell. It ends when the crossing is complete or when the
// counter no longer covers the next one.
TEST_F(TruckTest, PontoonsGoOnAlongTheCrossingUntilItIsBridgedOrTheCounterIsSpent) {
  const int rx = 12;
  for (int y = 8; y <= 11; ++y) cell_flags(rx, y) |= 4u << CELL_CROSSING_SHIFT;
  GRUZ_UNIT* t = truck(0, 11, 9, 50, 40);
  // Row 5 has no crossing number, so the order is refused before the truck does anything.
  ASSERT_EQ(order(t, ORDER_BUILD + 2, int16_t(pixel(rx, 8)), int16_t(pixel(5, 8))), 0) << "no crossing at the point";
  ASSERT_EQ(order(t, ORDER_BUILD + 2, int16_t(pixel(rx, 8)), int16_t(pixel(8, 8))), 1);
  EXPECT_EQ(t->action_arg.x(), rx);
  // From (11, 9) the cells in rows 8, 9 and 10 are all one step away, so the order of the scan
  // decides and row 8 wins.
  EXPECT_EQ(t->action_arg.y(), 8) << "the nearest cells tie: the first from the crossing's lower end";
  const auto bridged = [&] {
    int n = 0;
    for (int y = 8; y <= 11; ++y) n += (cell_flags(rx, y) & CELL_PONTOON) != 0;
    return n;
  };
  // The end of the action ends the wait; the pontoons are counted only afterwards.
  ticks_until([&] { return t->action != ACTION_BUILD; }, 800);
  EXPECT_EQ(bridged(), 4);
  EXPECT_EQ(t->ammunition[1], 0) << "four pontoons of 10";

  for (int y = 20; y <= 24; ++y) cell_flags(rx, y) |= 4u << CELL_CROSSING_SHIFT;
  GRUZ_UNIT* u = truck(0, 11, 22, 50, 25);
  // This crossing has five cells, but 25 pays for two pontoons and leaves 5, less than the price
  // of a third.
  ASSERT_EQ(order(u, ORDER_BUILD + 2, int16_t(pixel(rx, 8)), int16_t(pixel(20, 8))), 1);
  ticks_until([&] { return u->action != ACTION_BUILD; }, 800);
  int laid = 0;
  for (int y = 20; y <= 24; ++y) laid += (cell_flags(rx, y) & CELL_PONTOON) != 0;
  EXPECT_EQ(laid, 2) << "the counter pays for two";
  EXPECT_EQ(u->ammunition[1], 5);
}

// A destroyed bridge on one cell; without its description every state holds 1 hit point,
// so the repair runs 3 -> 2 -> 1 -> full in five steps.
class BridgeRepairTest : public TruckTest {
 protected:
  // The bridge is made by hand after the base set-up, because the site record and the building map
  // are both needed to find it from a cell.
  void SetUp() override {
    TruckTest::SetUp();
    BRIDGE_SITE* s = bridge_site_record(0);
    ASSERT_NE(s, nullptr);
    *s = BRIDGE_SITE{int16_t(kX * 32), int16_t(kY * 32), 0, 3, 3, 0, 0xFFFFFFFFu};
    // The map stores the site number plus one, so site 0 is written as 1 and 0 means no building.
    g_map.buildings[map_cell_index(kX, kY)] = 1;
  }
  // The site record and the map are shared globals, so they are reset before the base class tears
  // down, or the next test would find a bridge.
  void TearDown() override {
    *bridge_site_record(0) = BRIDGE_SITE{0, 0, 0, 0, 0, -1, 0};
    g_map.buildings[map_cell_index(kX, kY)] = 0;
    TruckTest::TearDown();
  }
  static constexpr int kX = 14, kY = 12;
};

// The order takes a cell here, while building orders take a pixel point. Once accepted, each tick
// brings one repair step.
TEST_F(BridgeRepairTest, TheTruckOnTheBridgeRepairsItToFullAStepATickWithItsWorkersForFree) {
  GRUZ_UNIT* t = truck(0, kX, kY, 50, 40);
  world_ticks(1);   // regeneration at its post fills the counters' first round
  // The counters are saved after that first round, so that any later change would be the price of
  // the repair.
  const uint16_t counters[2] = {t->ammunition[0], t->ammunition[1]};
  EXPECT_EQ(t->can_repair_bridge(0, 0), 2);
  // Bit 0x2000 offers the repair while the truck stands on a damaged bridge; it must be gone again
  // at the end.
  EXPECT_NE(t->command_set() & 0x2000u, 0u);
  ASSERT_EQ(order(t, ORDER_REPAIR_BRIDGE, int16_t(kX), int16_t(kY)), 1);
  EXPECT_EQ(t->action, ACTION_REPAIR_BRIDGE);
  int steps = 0, shown = 0;
  int32_t hp = 0, state = 0;
  // The predicate looks after each tick and leaves before counting once the action is over. Five
  // repair steps therefore give four counted ticks.
  const int ticks = ticks_until([&] {
    if (t->action != ACTION_REPAIR_BRIDGE) return true;
    ++steps;
    // Adds one only when both workers are visible, so a single tick with one hidden makes the
    // totals differ.
    shown += t->worker_anim[0][0] != GRUZ_WORKER_HIDDEN && t->worker_anim[1][0] != GRUZ_WORKER_HIDDEN;
    return false;
  }, 50);
  ASSERT_LE(ticks, 50) << "never finished";
  EXPECT_EQ(steps, 4) << "the fifth step brings it to full and ends the action";
  EXPECT_EQ(shown, steps) << "both workers beside the truck on every step";
  // State 1 with its 1 hit point is the intact bridge, reached from state 3 with none.
  ASSERT_EQ(bridge_site_state(0, &hp, &state), 1);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(hp, 1);
  EXPECT_EQ(needs_repair_at_cell(kX, kY), 0);
  EXPECT_EQ(t->can_repair_bridge(0, 0), 0);
  EXPECT_EQ(t->command_set() & 0x2000u, 0u);
  EXPECT_EQ(t->ammunition[0], counters[0]) << "bridge repair costs nothing";
  EXPECT_EQ(t->ammunition[1], counters[1]);
}

// act_repair_bridge returns 0 both when it waits and when it works, so the bridge's own state has
// to show the difference.
TEST_F(BridgeRepairTest, NoStepWhileTheTruckMoves) {
  GRUZ_UNIT* t = truck(0, kX, kY, 50, 40);
  ASSERT_EQ(order(t, ORDER_REPAIR_BRIDGE, int16_t(kX), int16_t(kY)), 1);
  // The flag is set by hand and the action called directly, since a world tick could change the
  // flag.
  t->flags |= UF_MOVING;
  EXPECT_EQ(t->act_repair_bridge(), 0);
  int32_t hp = 0, state = 0;
  bridge_site_state(0, &hp, &state);
  EXPECT_EQ(state, 3);
  EXPECT_EQ(hp, 0);
  t->flags &= uint16_t(~UF_MOVING);
  EXPECT_EQ(t->act_repair_bridge(), 0);
  bridge_site_state(0, &hp, &state);
  // The same call on a standing truck adds the first hit point.
  EXPECT_EQ(hp, 1);
}

// The truck drives up to a moving tank and keeps its action, but spends nothing until the tank
// stops.
TEST_F(TruckTest, AMovingTankMakesTheTruckWaitThenItIsResupplied) {
  TANK_UNIT* k = tank(0, 13, 10);
  k->health = 80;   // above three quarters: the tank does not repair itself
  GRUZ_UNIT* t = truck(0, 10, 10, 50, 40);
  ASSERT_EQ(order_unit(t, ORDER_SERVE_UNIT, k), 1);
  // The truck ticks before the tank (newest first) and finds it moving every tick.
  k->flags |= UF_MOVING;
  // The predicate returns false on purpose: it renews the moving flag after each tick and lets all
  // 60 pass.
  ticks_until([&] { k->flags |= UF_MOVING; return false; }, 60);
  EXPECT_LT(cell_chebyshev(t->cell_x, t->cell_y, k->cell_x, k->cell_y), 2);
  EXPECT_EQ(k->health, 80) << "nothing while the tank moves";
  EXPECT_EQ(t->action, ACTION_SERVE_UNIT);
  const int experience = t->experience;
  // The flag is no longer renewed, so the tank counts as standing and the repairs begin.
  ticks_until([&] { return k->health > 82; }, 60);
  EXPECT_GT(k->health, 82);
  EXPECT_LT(t->ammunition[0], 50) << "repairs paid from the first counter";
  EXPECT_GT(t->experience, experience);
}

// The crate gives one round per call and kills itself with the last one. The truck must cope with
// a target that dies while serving it.
TEST_F(TruckTest, ACrateIsEmptiedARoundAtATimeWithoutExperienceAndStaysValidAfterItsDeath) {
  GRUZ_UNIT* t = truck(0, 10, 10, 50, 40);
  TEST_CRATE* c = crate(11, 10, 5);
  // At 90 of 100 the truck has room for all five rounds, so the crate runs empty before the truck
  // is full.
  t->ammunition[0] = 90;
  ASSERT_EQ(order_unit(t, ORDER_SERVE_UNIT, c), 1);
  int rounds = 0, last = c->ammunition[0];
  // Each change of the crate's counter is compared with the last value seen, so two rounds in one
  // tick would fail.
  const int taken = ticks_until([&] {
    if (c->ammunition[0] != last) {
      EXPECT_EQ(last - c->ammunition[0], 1) << "one round per call";
      last = c->ammunition[0], ++rounds;
    }
    return (c->flags & UF_DEAD) != 0;
  });
  ASSERT_LE(taken, 400);
  EXPECT_EQ(rounds, 5);
  // The five rounds from the crate explain the whole rise from 90 to 95.
  EXPECT_EQ(t->ammunition[0], 95);
  EXPECT_EQ(t->experience, 0);
  // A dead crate answers -1 and gives nothing, so a late call does no harm to the counters.
  EXPECT_EQ(c->resupply_from(t), -1);
}

// The search is called directly, with the scan delay set to 0 before each run after the first so
// that it looks at once.
TEST_F(TruckTest, TheSearchChoosesWhatItRatesHighestAndACrateOutranksEverythingOnceChosen) {
  GRUZ_UNIT* t = truck(0, 10, 10, 50, 40);
  TANK_UNIT* near = tank(0, 12, 10);
  TANK_UNIT* far = tank(0, 15, 10);
  TANK_UNIT* beyond = tank(0, 20, 10);
  TANK_UNIT* enemy = tank(2, 11, 12);
  // The four tanks separate the rules: small need close by, greater need farther off, greater need
  // ten cells away with a range of 6, and an enemy.
  near->health = 80, far->health = 30, beyond->health = 10, enemy->health = 10;
  gruz_find_serve_target(t, nullptr);
  EXPECT_EQ(t->serve_target, far) << "more need outweighs 3 cells";
  // The chosen tank is marked and the delay restarts, so the search leaves traces on both sides.
  EXPECT_NE(far->flags & UF_RESUPPLIED, 0);
  EXPECT_GT(t->scan_delay, 0);
  // A crate needs 10000 and, once chosen, rates ten million.
  TEST_CRATE* c = crate(14, 11, 5);
  // The crate holds only first-counter rounds, so the truck needs room in that counter for the
  // crate to be of use.
  t->ammunition[0] = 10;
  // Setting the crate as the current target gives it the rating of a chosen one, which no tank's
  // need can reach.
  t->serve_target = c, t->scan_delay = 0;
  gruz_find_serve_target(t, nullptr);
  EXPECT_EQ(t->serve_target, c);
  // Recently hit units rate a half, then a quarter.
  t->serve_target = nullptr, t->scan_delay = 0;
  // The recent hit cuts the rating of the far tank until the smaller need of the near one wins.
  far->ticks_since_hit = 150;
  gruz_find_serve_target(t, nullptr);
  EXPECT_EQ(t->serve_target, near);
  // Nothing in reach far beyond twice the range: the truck notes that no work is near.
  for (TANK_UNIT* k : {near, far}) k->health = 100;
  // The crate goes and both near tanks are healed, so no work is left around the truck.
  kill_unit(c, DEATH_NO_EXPLOSION, UNIT_OWNER_NOBODY);
  t->serve_target = nullptr, t->scan_delay = 0;
  // The post moves thirty rows away from the tanks, far beyond a scan range of 6, so the damaged
  // one at x = 20 does not count either.
  t->action_arg.set_xy(40, 40);
  gruz_find_serve_target(t, nullptr);
  EXPECT_EQ(t->serve_target, nullptr);
  EXPECT_NE(t->flags & UF_NO_ENEMY_NEAR, 0);
}

// action_arg holds the post. Regeneration needs the truck to stand there, and a post it cannot
// reach is given up for the cell where it stands.
TEST_F(TruckTest, TheTruckRegeneratesOnlyAtItsPostAndABlockedReturnMakesItsCellThePost) {
  GRUZ_UNIT* t = truck(0, 10, 10, 50, 30);
  world_ticks(1);
  EXPECT_EQ(t->ammunition[0], 51);
  EXPECT_EQ(t->ammunition[1], 31);
  // Both counters gained a round at once: half of 1024 plus 1536 makes 2048, or eight ticks.
  EXPECT_EQ(t->work_timer, 4 * 256 / 2 + 6 * 256) << "the smaller time halved";
  t->action_arg.set_xy(14, 10);
  // With the timer at 0 a round is due immediately, so only the distance to the post can hold it
  // back.
  t->work_timer = 0;
  const int before = t->ammunition[0];
  ticks_until([&] { return t->cell_x == 14; });
  // One round is allowed for the tick in which the truck arrives.
  EXPECT_LE(t->ammunition[0], before + 1) << "nothing on the way";
  // A post walled in: the return is blocked and the truck stays where it is.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) cell_flags(30 + dx, 10 + dy) |= CELL_IMPASSABLE;
  t->action_arg.set_xy(30, 10);
  // The test waits for the post to change, not for the truck to stop, because the blocked return
  // replaces it.
  ticks_until([&] { return t->action_arg.x() != 30; }, 600);
  EXPECT_EQ(t->action_arg.x(), t->cell_x);
  EXPECT_EQ(t->action_arg.y(), t->cell_y);
}

// The last argument of gruz_build_cost decides whether current work counts. With 0 the cost is
// travel alone.
TEST_F(TruckTest, CostsCountBusinessQueuedOrdersAndDistanceOverSpeed) {
  GRUZ_UNIT* t = truck(0, 10, 10);
  const int px = pixel(20, 15), py = pixel(10, 15);   // 320 pixels east of the truck
  // The distance of 320 pixels at speed 512 comes to 160, in 256ths of a tick.
  const int32_t travel = 320 * 256 / 512;
  EXPECT_EQ(gruz_build_cost(t, px, py, 0, 0), travel);
  EXPECT_EQ(gruz_build_cost(t, px, py, 0, 1), travel) << "standing, nothing queued";
  unit_push_order_xy(&t->orders, ORDER_MOVE, 12, 12);
  unit_push_order_xy(&t->orders, ORDER_MOVE, 13, 12);
  t->action = ACTION_MOVE;
  // 160 for the way, 1000 for being in action and 500 for each of two queued orders make 2160.
  EXPECT_EQ(gruz_build_cost(t, px, py, 0, 1), travel + 1000 + 2 * 500);
  EXPECT_EQ(gruz_build_cost(t, px, py, 0, 0), travel);
  gruz_desc_.move_speed = {0, 0};
  EXPECT_EQ(gruz_build_cost(t, px, py, 0, 0), 320 * 256) << "a speed of 0 divides by 1";
  // A point in the last column is outside the interior, so it gets the cost that means no
  // candidate.
  EXPECT_EQ(gruz_build_cost(t, pixel(g_map.width - 1, 0), py, 0, 0), ORDER_COST_NONE);
  TANK_UNIT* k = tank(0, 14, 10);
  EXPECT_EQ(gruz_serve_cost(t, k, 0), 1000000) << "nothing needed";
  k->health = 40;
  // Four cells are 128 pixels, and the speed of 0 set above still divides by 1.
  EXPECT_EQ(gruz_serve_cost(t, k, 0), 128 * 256);
  // A truck cannot serve itself, although it is a friendly unit at distance 0.
  EXPECT_EQ(gruz_serve_cost(t, t, 0), ORDER_COST_NONE);
  EXPECT_EQ(gruz_serve_cost(k, t, 0), ORDER_COST_NONE) << "only a truck serves";
  // The engineer truck does not tow or fetch, so these two costs are plainly 0 even for a unit in
  // need.
  EXPECT_EQ(t->tow_cost(k, 1), 0);
  EXPECT_EQ(t->service_cost(k, 1), 0);
}

// The second counter decides which build bits show. At 12 all three kinds are affordable; at 6
// only the one costing 5 remains, with bit 0x40000.
TEST_F(TruckTest, CommandSetAndTargetAnswers) {
  GRUZ_UNIT* t = truck(0, 10, 10, 50, 12);
  EXPECT_EQ(t->command_set(), 7u | 0x808u | 0x40000u | 0x80000u | 0x100000u);
  t->ammunition[1] = 6;
  EXPECT_EQ(t->command_set(), 7u | 0x808u | 0x40000u);
  // Immobility removes the build and serve bits whatever the counters hold, leaving 7.
  t->immobile = 1;
  EXPECT_EQ(t->command_set(), 7u);
  t->immobile = 0;
  TANK_UNIT* k = tank(0, 14, 10);
  TARGET_QUERY q{int16_t(k->pixel_x()), int16_t(k->pixel_y()), k, 0};
  // The action is offered for an undamaged friendly tank as well; only can_serve_unit tells with a
  // 2 that there is work.
  EXPECT_EQ(t->target_actions(&q), TARGET_ACTION_SERVE_UNIT) << "answered 1: nothing needed now";
  k->health = 40;
  EXPECT_EQ(t->can_serve_unit(k), 2);
  EXPECT_EQ(t->target_reach(&q, TARGET_ACTION_SERVE_UNIT), 2);
  TANK_UNIT* foe = tank(2, 16, 10);
  foe->health = 40;
  // Only the target is exchanged and the point stays at the friendly tank, so the refusal comes
  // from the owner of the unit.
  q.target = foe;
  EXPECT_EQ(t->can_serve_unit(foe), 0);
  EXPECT_EQ(t->target_reach(&q, TARGET_ACTION_SERVE_UNIT), 0);
}

}  // namespace
}  // namespace truck_test

namespace truck_test {
namespace {

// If the hash missed one of these fields, two worlds that differ in it would compare as equal.
TEST_F(TruckTest, TheWorldHashFollowsTheTrucksAndTheVansFields) {
  GRUZ_UNIT* t = truck(0, 10, 10);
  FURG_UNIT* v = van(0, 14, 14);
  const uint64_t start = world_state_hash();
  // Each entry changes one field, so a failure names the field by its index.
  const std::function<void()> changes[] = {
      [&] { t->work_timer += 1; },          [&] { t->scan_delay += 1; },
      [&] { t->worker_offset[1][0] += 1; }, [&] { t->worker_anim[0][1] += 1; },
      [&] { t->build_kind ^= 1; },          [&] { t->serve_target = v; },
      [&] { t->ai.ai_scan_delay += 1; },    [&] { v->heal_countdown += 1; },
      [&] { v->towed_gun = t; },            [&] { v->ai.ai_wander_delay += 1; },
      [&] { g_map.buildings[map_cell_index(20, 20)] ^= 1; },
  };
  uint64_t last = start;
  for (size_t i = 0; i < std::size(changes); ++i) {
    // Changes add up, so each hash is compared with the one just before it and not with the start.
    changes[i]();
    const uint64_t now = world_state_hash();
    EXPECT_NE(now, last) << "change " << i;
    last = now;
  }
  // These pointers join units that have no real link, so they are cleared before the units are
  // destroyed.
  t->serve_target = nullptr, v->towed_gun = nullptr;
  // The building map is shared with other tests and is put back to empty here.
  g_map.buildings[map_cell_index(20, 20)] = 0;
}

}  // namespace
}  // namespace truck_test
