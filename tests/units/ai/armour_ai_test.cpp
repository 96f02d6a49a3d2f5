// The armour family's think in modes 5 (hold the zones) and 6 (hunt) on the test map:
// zone 1 in the north-west, zone 2 in the south-east, the enemy's tanks in group 3.
#include "ai_fixture.h"
#include "engine/maths/random.h"
#include "units/ai/ai_patterns.h"
#include "world/players/players.h"

namespace ai_test {
namespace {

// The computer's tanks are in group 1 and the enemy's in group 3. A test sets the group's record,
// places tanks, zeroes the delay it is interested in and calls the think with one phase, then
// reads the order queue, the action and the delays. Phase 3 decides on the advance, 4 checks a
// running one, 6 handles the return or the approach, and 7 the wandering.
constexpr uint8_t kGroup = 1, kEnemyGroup = 3;

class ArmourAiTest : public AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    computer_on_two_zones(4711);
  }
  TANK_UNIT* ours(int x, int y, uint8_t g = kGroup) { return group_tank(2, x, y, g); }
  // Sets the action directly and queues nothing, so queued() still counts only the orders a think
  // gives.
  static void attack_moving(UNIT* u, int x, int y) {
    u->action = ACTION_ATTACK_MOVE;
    u->action_arg.set_xy(int16_t(x), int16_t(y));
  }
  // Calls the think without the mission tick, so the test chooses the phase and no other phase
  // runs in between.
  static void think(UNIT* u, int phase) { u->ai_think(phase); }
};

TEST_F(ArmourAiTest, NoEngagementMeansNoAdvanceAndARunningAdvanceStopsAtItsCheck) {
  MIS_GROUP& g = group(kGroup, 5, 0, 1, 2);
  TANK_UNIT* t = ours(8, 8);
  // A delay of 0 makes the decision due at this think. The refilled delay is the only trace it
  // leaves, since without engaged members there is nowhere to advance to.
  t->ai_start_delay = 0;
  g.member_count = 0;
  think(t, 3);
  EXPECT_EQ(queued(t), 0);
  EXPECT_GT(t->ai_start_delay, 0) << "the decision was taken (and found nothing to do)";

  attack_moving(t, 14, 14);
  t->ai_state = 1;
  t->ai_start_delay = 1;
  // The tank stands in zone 1, so stopping shortens the wander delay from 40 to 10 and leaves this
  // one at 8. Outside the zones it is the other way round, as the next test shows.
  t->ai_zone_delay = 8;
  t->ai_wander_delay = 40;
  unit_push_order_xy(&t->orders, ORDER_MOVE, 9, 9);
  think(t, 4);
  EXPECT_EQ(queued(t), 0) << "cleared";
  EXPECT_EQ(t->action, ACTION_STAND);
  EXPECT_EQ(t->ai_start_delay, 0);
  EXPECT_EQ(t->ai_state & 1, 0);
  EXPECT_EQ(t->ai_wander_delay, 10) << "in its zones the wander comes sooner";
  EXPECT_EQ(t->ai_zone_delay, 8);
}

TEST_F(ArmourAiTest, AnAdvanceGoesOnWhileItsDestinationIsCloserThanElevenCellsToTheGroupPoint) {
  MIS_GROUP& g = group(kGroup, 5, 0, 1, 2);
  g.member_count = 2;
  // With the group point at (14, 14), a destination at x 24 is 10 cells away and the advance goes
  // on; x 25 is 11 cells away and ends it.
  g.point_x = 14, g.point_y = 14;
  TANK_UNIT* t = ours(15, 15);   // outside the zones
  struct Case {
    int dest_x;
    bool goes_on;
  } cases[] = {{24, true}, {25, false}};
  for (const Case& c : cases) {
    attack_moving(t, c.dest_x, 14);
    t->ai_state = 1;
    t->ai_start_delay = 1;
    t->ai_zone_delay = 8;
    t->ai_wander_delay = 40;
    think(t, 4);
    EXPECT_EQ(t->action == ACTION_ATTACK_MOVE, c.goes_on) << c.dest_x;
    if (!c.goes_on) {
      EXPECT_EQ(t->ai_zone_delay, 2) << "outside its zones the return comes sooner";
    }
  }
}

TEST_F(ArmourAiTest, TheAdvanceAttackMovesNearTheGroupPointWhenTheTankMayAndStandsOtherwise) {
  MIS_GROUP& g = group(kGroup, 5, 0, 1, 2);
  g.member_count = 1;
  g.point_x = 16, g.point_y = 16;
  TANK_UNIT* t = ours(8, 8);
  t->ai_start_delay = 0;
  think(t, 3);
  ASSERT_EQ(queued(t), 1);
  const ORDER_ENTRY e = last_order(t);
  EXPECT_EQ(e.code, ORDER_ATTACK_MOVE);
  EXPECT_LE(std::abs(e.arg.x() - 16), 8);
  EXPECT_LE(std::abs(e.arg.y() - 16), 8);
  // Bit 0 of ai_state marks an advance; the check in phase 4 and the next decision go by it.
  EXPECT_EQ(t->ai_state & 1, 1);

  // Still advancing: the next decision leaves it alone.
  attack_moving(t, e.arg.x(), e.arg.y());
  t->clear_orders();
  // Set again after clear_orders, so that the think sees an attack move whatever that call does to
  // the action.
  attack_moving(t, e.arg.x(), e.arg.y());
  t->ai_start_delay = 0;
  think(t, 3);
  EXPECT_EQ(queued(t), 0);

  // Without ammunition it may not attack-move: no order, the advance bit cleared.
  t->clear_orders();
  // Both weapons have to be empty for this case. Here the tank stays where it is, whereas a return
  // without ammunition becomes a plain move, as the next test shows.
  t->ammunition[0] = t->ammunition[1] = 0;
  t->ai_start_delay = 0;
  think(t, 3);
  EXPECT_EQ(queued(t), 0);
  EXPECT_EQ(t->ai_state & 1, 0);
}

TEST_F(ArmourAiTest, TheReturnAttackMovesOrMovesByCanAttackMoveToIntoTheZones) {
  group(kGroup, 5, 0, 1, 2);
  for (bool armed : {true, false}) {
    TANK_UNIT* t = ours(15, 15);
    if (!armed) t->ammunition[0] = t->ammunition[1] = 0;
    t->ai_zone_delay = 0;
    think(t, 6);
    ASSERT_EQ(queued(t), 1) << armed;
    const ORDER_ENTRY e = last_order(t);
    EXPECT_EQ(e.code, armed ? ORDER_ATTACK_MOVE : ORDER_MOVE);
    EXPECT_TRUE(ai_cell_in_zones(e.arg.x(), e.arg.y(), ZONE_PAIR{1, 2})) << e.arg.x() << "," << e.arg.y();
  }
}

TEST_F(ArmourAiTest, AFailedReturnConditionStopsAnAttackMoveIntoTheZonesOnly) {
  group(kGroup, 5, AIG_RETURN_WITHOUT_ENEMIES, 1, 2);
  // The first index is the player and the second the zone, so this is one unit of player 0 in zone
  // 2.
  g_census_zone_counts[0][2] = 1;   // an enemy holds zone 2
  TANK_UNIT* into = ours(15, 15);
  TANK_UNIT* elsewhere = ours(16, 15);
  for (TANK_UNIT* t : {into, elsewhere}) t->ai_zone_delay = 0;
  attack_moving(into, 20, 20);
  // Cell (26, 14) lies outside both zones. This attack move is no return, so the failed condition
  // must leave it alone.
  attack_moving(elsewhere, 26, 14);
  unit_push_order_xy(&into->orders, ORDER_MOVE, 21, 21);
  think(into, 6);
  think(elsewhere, 6);
  EXPECT_EQ(into->action, ACTION_STAND);
  EXPECT_EQ(queued(into), 0);
  EXPECT_EQ(elsewhere->action, ACTION_ATTACK_MOVE);

  // Bit 1 is tested first: an ally in the zones lets it go back whatever the enemies do.
  group(kGroup, 5, AIG_RETURN_WITH_FRIENDS | AIG_RETURN_WITHOUT_ENEMIES, 1, 2);
  // The enemy counted in zone 2 is still there, so the return can only come from the test for
  // friends, which this unit of player 2 satisfies.
  g_census_zone_counts[2][1] = 1;
  into->ai_zone_delay = 0;
  think(into, 6);
  EXPECT_EQ(queued(into), 1);
}

TEST_F(ArmourAiTest, AnImmobileTankNeitherReturnsNorWanders) {
  group(kGroup, 5, AIG_WANDER, 1, 2);
  TANK_UNIT* out = ours(15, 15);
  TANK_UNIT* in = ours(8, 8);
  for (TANK_UNIT* t : {out, in}) {
    t->immobile = 1;
    t->ai_zone_delay = t->ai_wander_delay = 0;
  }
  think(out, 6);
  think(in, 7);
  EXPECT_EQ(queued(out), 0);
  EXPECT_EQ(queued(in), 0);
  // The delays are not zeroed again. The second thinks give their orders at once only if the
  // immobile tank's thinks left the delays at 0 instead of refilling them.
  for (TANK_UNIT* t : {out, in}) t->immobile = 0;
  think(out, 6);
  think(in, 7);
  EXPECT_EQ(queued(out), 1);
  ASSERT_EQ(queued(in), 1);
  EXPECT_TRUE(ai_cell_in_zones(last_order(in).arg.x(), last_order(in).arg.y(), ZONE_PAIR{1, 2}));
}

TEST_F(ArmourAiTest, BothWeaponTargetsFeedTheGroupPointInPhaseOneInTheZones) {
  MIS_GROUP& g = group(kGroup, 5, 0, 1, 2);
  TANK_UNIT* t = ours(8, 8);
  TANK_UNIT* outside = ours(15, 15);
  TANK_UNIT* a = group_tank(0, 10, 12, kEnemyGroup);
  TANK_UNIT* b = group_tank(0, 14, 9, kEnemyGroup);
  // Until the groups' tick takes the mean, the point holds sums: 10 + 14 = 24 and 12 + 9 = 21 for
  // two members. The tank outside the zones has a target too but adds nothing.
  t->weapon_target[0] = a, t->weapon_target[1] = b;
  outside->weapon_target[0] = a;
  think(t, 1);
  think(outside, 1);
  EXPECT_EQ(g.member_count, 2u);
  EXPECT_EQ(g.point_x, 24);
  EXPECT_EQ(g.point_y, 21);
  t->weapon_target[1] = a;
  think(t, 1);
  EXPECT_EQ(g.member_count, 3u) << "the same target counts once";
}

TEST_F(ArmourAiTest, HuntingIsNearAtNineCellsAndFarAtTen) {
  group(kGroup, 6, AIG_HUNT_WANDER, 1, 2, kEnemyGroup, kEnemyGroup);
  for (int d : {9, 10}) {
    TANK_UNIT* t = ours(8, 14);
    TANK_UNIT* enemy = group_tank(0, 8 + d, 14, kEnemyGroup);
    t->ai_target = enemy;
    // Both decisions are due, so the distance alone settles which one gives an order: 10 cells
    // brings the approach in phase 6, 9 cells the wandering in phase 7.
    t->ai_zone_delay = t->ai_wander_delay = 0;
    think(t, 6);
    EXPECT_EQ(queued(t), d >= 10 ? 1 : 0) << "approach at " << d;
    if (d >= 10) {
      const ORDER_ENTRY e = last_order(t);
      EXPECT_LE(std::abs(e.arg.x() - enemy->cell_x), 6);
      EXPECT_LE(std::abs(e.arg.y() - enemy->cell_y), 6);
    }
    t->clear_orders();
    think(t, 7);
    EXPECT_EQ(queued(t), d <= 9 ? 1 : 0) << "hunting wander at " << d;
    // The next round uses the same cell for our tank, so the old units have to be gone first.
    delete_units();
  }
}

TEST_F(ArmourAiTest, AHunterWithoutTargetHoldsItsZonesAndPicksWhenItsStartWaitIsOne) {
  group(kGroup, 6, 0, 1, 2, kEnemyGroup, 4);
  TANK_UNIT* t = ours(15, 15);
  // Group 4 is the second target group, and (26, 26) is 11 + 5 = 16 cells from the hunter, far
  // enough for the approach further down.
  TANK_UNIT* enemy = group_tank(0, 26, 26, 4);
  t->ai_zone_delay = 0;
  think(t, 6);
  EXPECT_EQ(queued(t), 1) << "returns as in mode 5";
  // One think in phase 3 brings the wait from 2 to 1, and that is when the target is picked.
  t->ai_start_delay = 2;
  think(t, 3);
  EXPECT_EQ(t->ai_target, enemy);
  // Approach once the target is far.
  t->clear_orders();
  t->ai_zone_delay = 0;
  think(t, 6);
  EXPECT_EQ(queued(t), 1);
  // A target out of sight is dropped: back to holding the zones.
  enemy->team_sight = 0;
  think(t, 5);
  EXPECT_EQ(t->ai_target, nullptr);
}

TEST_F(ArmourAiTest, AUnitOfAGroupAbove99ThinksNothing) {
  for (uint8_t number : {uint8_t(100), uint8_t(255)}) {
    TANK_UNIT* t = ours(15, 15, number);
    t->ai_zone_delay = 0;
    g_game.game_tick = 1000;
    // A hit 20 ticks ago and a return that is due would both give an order, so the empty queue
    // shows that the group number stops the think before either.
    t->last_hit_tick = 980;
    const uint32_t s = random_sync_state();
    for (int phase = 0; phase < 16; ++phase) think(t, phase);
    EXPECT_EQ(queued(t), 0) << int(number);
    EXPECT_EQ(random_sync_state(), s);
  }
}

TEST_F(ArmourAiTest, EveryModeEndsWithTheReactionToAHit) {
  // Mode 0 has neither zones to hold nor a hunt, and the reaction still has to come. The hit is 20
  // ticks old, inside the window of 16 to 29.
  for (uint8_t mode : {uint8_t(0), uint8_t(5), uint8_t(6)}) {
    group(kGroup, mode, 0, 1, 2, kEnemyGroup, kEnemyGroup);
    TANK_UNIT* t = ours(8, 8);
    g_game.game_tick = 500;
    t->last_hit_tick = 480;
    think(t, 9);
    ASSERT_EQ(queued(t), 1) << int(mode);
    EXPECT_EQ(last_order(t).code, ORDER_ATTACK_MOVE);
    t->clear_orders();
  }
}

}  // namespace
}  // namespace ai_test
