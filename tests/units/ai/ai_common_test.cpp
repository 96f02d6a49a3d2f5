// The shared layer of the computer players' thinks: the call from the mission tick, the
// waiting times, the random target pick, the reaction to a hit and the group point.
#include <set>

#include "ai_fixture.h"
#include "engine/maths/random.h"
#include "game/mission_scripts.h"
#include "units/ai/ai_patterns.h"
#include "world/players/players.h"

namespace ai_test {
namespace {

// The 15-bit value the next synchronised draw gives, the generator left as it was.
int32_t peek_r15() {
  const uint32_t s = random_sync_state();
  // Bits 16 to 30 of the step, so the value lies in 0 .. 32767 and (r * n) >> 15 lies in 0 .. n -
  // 1.
  const int32_t r = int32_t((random_sync_step() >> 16) & 0x7FFF);
  // Putting the saved state back lets the code under test draw the very number predicted here.
  random_set_states(s, 1);
  return r;
}

// The state after n draws from the current one, the generator left as it was.
uint32_t state_after(int n) {
  // With n = 0 this is the current state, which is how a test states that nothing may be drawn.
  const uint32_t s = random_sync_state();
  for (int i = 0; i < n; ++i) random_sync_step();
  const uint32_t after = random_sync_state();
  random_set_states(s, 1);
  return after;
}

class AiCallTest : public AiTest {
 protected:
  MAKE_DESC<THINK_UNIT> think_desc_{"thinker", 0};
  THINK_UNIT* thinker(int player) { return place_unit<THINK_UNIT>(&think_desc_, player, 8, 8); }
};

TEST_F(AiCallTest, AgingAndClaimsOnlyAtPhaseZeroForEveryUnitThinkOnlyForLivingComputerUnits) {
  // Only player 2 becomes a computer player, so the unit of player 0 must age its flags without
  // ever thinking.
  g_players[2].state = PLAYER_COMPUTER;
  THINK_UNIT* computer = thinker(2);
  THINK_UNIT* human = thinker(0);
  THINK_UNIT* wreck = thinker(2);
  wreck->flags |= UF_DEAD;
  // The count 3 sits in its own bit field between the other two flags; the shift binds tighter
  // than the bitwise or.
  for (THINK_UNIT* u : {computer, human, wreck}) u->ai_flags = AIF_CLAIMED | 3u << AIF_SHELLED_SHIFT | AIF_WAIT_TRACTOR;

  // The phase is the tick within a round of 16: tick 5 is phase 5, ticks 32 and 48 are both phase
  // 0.
  g_game.game_tick = 5;
  mission_tick();
  for (THINK_UNIT* u : {computer, human, wreck})
    EXPECT_EQ(u->ai_flags, AIF_CLAIMED | 3u << AIF_SHELLED_SHIFT | AIF_WAIT_TRACTOR) << "phase 5 ages nothing";
  EXPECT_EQ(computer->thinks, 1);
  EXPECT_EQ(computer->last_phase, 5);
  EXPECT_EQ(human->thinks, 0);
  EXPECT_EQ(wreck->thinks, 0);

  g_game.game_tick = 32;
  mission_tick();
  for (THINK_UNIT* u : {computer, human, wreck})
    EXPECT_EQ(u->ai_flags, 2u << AIF_SHELLED_SHIFT | AIF_WAIT_TRACTOR) << "phase 0: one count less, no claim";
  EXPECT_EQ(computer->last_phase, 0);

  // Taking one from a count of 0 would borrow from the neighbouring bits, so the whole word is
  // compared with 0 afterwards.
  for (THINK_UNIT* u : {computer, human, wreck}) u->ai_flags = 0;
  g_game.game_tick = 48;
  mission_tick();
  EXPECT_EQ(computer->ai_flags, 0u) << "a zero count stays zero";
}

TEST_F(AiCallTest, APlayerJustRetiredStopsThinkingAndKeepsItsOrders) {
  g_players[2].state = PLAYER_COMPUTER;
  THINK_UNIT* u = thinker(2);
  unit_push_order_xy(&u->orders, ORDER_MOVE, 10, 10);
  g_game.game_tick = 1;
  mission_tick();
  EXPECT_EQ(u->thinks, 1);
  // Any state other than PLAYER_COMPUTER will do here. The think count must stay at 1 and the
  // order queued earlier must still be there.
  g_players[2].state = 3;
  g_game.game_tick = 2;
  mission_tick();
  EXPECT_EQ(u->thinks, 1);
  EXPECT_EQ(queued(u), 1);
  EXPECT_EQ(last_order(u).code, ORDER_MOVE);
}

TEST_F(AiTest, TheDefaultStartWaitDecidesEveryThreeToSevenCyclesWithOneDrawPerDecision) {
  random_set_states(12345, 1);
  const AI_WAIT wait = g_misc_desc.ai_tankwaitstartattack;
  // The gaps expected below rest on these two numbers. A decision stores 2 + ((r * 5) >> 15),
  // which is 2 to 6. The calls after it count that down to 0 and the next one decides, so the gap
  // is one more than the stored wait: 3 to 7 cycles.
  ASSERT_EQ(wait.minimum, 2);
  ASSERT_EQ(wait.spread, 5);
  uint8_t field = 0;
  std::set<int> gaps;
  int last = -1;
  for (int cycle = 0; cycle < 3000; ++cycle) {
    // Has to be worked out before the call, because the call changes both the field and the
    // generator.
    const uint32_t expected = state_after(field == 0 ? 1 : 0);
    const int due = ai_delay_due(&field, wait);
    EXPECT_EQ(random_sync_state(), expected) << "a decision draws once, a wait never";
    if (!due) continue;
    // The first decision has no earlier one to measure from, so it adds no gap.
    if (last >= 0) gaps.insert(cycle - last);
    last = cycle;
  }
  EXPECT_EQ(gaps, (std::set<int>{3, 4, 5, 6, 7}));
}

TEST_F(AiTest, AWaitKeepsTheLowBitsOfItsFieldsWidth) {
  random_set_states(99, 1);
  const int32_t r = peek_r15();
  uint8_t narrow = 0;
  ai_delay_due(&narrow, AI_WAIT{250, 100});
  // The wait can reach 349 but the field holds 8 bits: a draw of 16384 gives 250 + 50 = 300, kept
  // as 44.
  EXPECT_EQ(narrow, uint8_t(250 + ((r * 100) >> 15)));
}

TEST_F(AiTest, CellDistanceIsTheLargerDifferencePlusHalfTheSmaller) {
  struct Case {
    // For example (5, 5) to (2, 1) differs by 3 and 4, so the distance is 4 + 3 / 2 = 5. The half
    // is rounded down, which is why a smaller difference of 1 adds nothing.
    int ax, ay, bx, by, d;
  } cases[] = {{0, 0, 0, 0, 0}, {0, 0, 9, 0, 9}, {0, 0, 9, 1, 9}, {0, 0, 9, 2, 10}, {5, 5, 2, 1, 5}, {0, 0, -3, 7, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(cell_distance(c.ax, c.ay, c.bx, c.by), c.d);
    EXPECT_EQ(cell_distance(c.bx, c.by, c.ax, c.ay), c.d);
  }
}

class PickTargetTest : public AiTest {
 protected:
  MAKE_DESC<THINK_UNIT> soldier_desc_{"soldierlike", SOLDIER_DESC_CLASS_BIT};
  MAKE_DESC<THINK_UNIT> gun_desc_{"gunlike", TOWGUN_DESC_CLASS_BIT};
  THINK_UNIT* at(UNIT_DESC* desc, int player, int x, uint8_t group) {
    return place_unit<THINK_UNIT>(desc, player, x, 10, group);
  }
};

TEST_F(PickTargetTest, TheCandidatesFilterAndTheIndexCountsFromTheLastMatch) {
  UNIT* hunter = at(&soldier_desc_, 2, 6, 1);
  const uint8_t groups[2] = {3, 4};
  // List order (newest first) walks f, e, d, c, b, a; the chain is a, b, ..., from the last match.
  UNIT* a = at(&soldier_desc_, 0, 8, 3);
  UNIT* b = at(&gun_desc_, 0, 9, 4);
  UNIT* wrong_group = at(&soldier_desc_, 0, 10, 5);
  UNIT* unseen = at(&soldier_desc_, 0, 11, 3);
  // Group 3 is wanted, so only the missing sight keeps this unit out of the chain.
  unseen->team_sight = 0;
  UNIT* c = at(&soldier_desc_, 1, 12, 3);
  (void)wrong_group;

  struct Case {
    uint32_t mask;
    std::vector<UNIT*> chain;   // from its front
  } cases[] = {
      {~0u, {a, b, c}},
      {SOLDIER_DESC_CLASS_BIT, {a, c}},
      {TOWGUN_DESC_CLASS_BIT, {b}},
  };
  for (const Case& k : cases) {
    for (uint32_t seed : {1u, 77u, 4242u, 90001u, 123456789u}) {
      random_set_states(seed, 1);
      const int32_t r = peek_r15();
      const uint32_t after = state_after(1);
      // Scales the draw to the chain length. With three candidates, draws up to 10922 give the
      // front, up to 21845 the second and the rest the last, never an index of 3.
      const size_t n = size_t((int64_t(r) * int64_t(k.chain.size())) >> 15);
      EXPECT_EQ(ai_pick_random_target(hunter, groups, k.mask), k.chain[n]) << "mask " << k.mask << " seed " << seed;
      EXPECT_EQ(hunter->ai_target, k.chain[n]);
      // The chain of one must cost a draw as well, or the synchronised generator would run
      // differently with the number of candidates.
      EXPECT_EQ(random_sync_state(), after) << "one draw";
    }
  }
}

TEST_F(PickTargetTest, NoCandidateClearsASetTargetWithoutADraw) {
  UNIT* hunter = at(&soldier_desc_, 2, 6, 1);
  // Group 7 is not among the wanted groups, so the old target is no candidate and must be cleared
  // rather than kept.
  UNIT* old = at(&soldier_desc_, 0, 8, 7);
  hunter->ai_target = old;
  const uint8_t groups[2] = {3, 4};
  const uint32_t s = random_sync_state();
  EXPECT_EQ(ai_pick_random_target(hunter, groups, ~0u), nullptr);
  EXPECT_EQ(hunter->ai_target, nullptr);
  EXPECT_EQ(random_sync_state(), s);
}

TEST_F(PickTargetTest, ASingleCandidateIsAlwaysTakenAndTheHunterNeverItself) {
  UNIT* hunter = at(&soldier_desc_, 2, 6, 3);   // in a target group itself
  UNIT* only = at(&soldier_desc_, 0, 8, 4);
  const uint8_t groups[2] = {3, 4};
  for (uint32_t seed = 1; seed < 200; seed += 7) {
    random_set_states(seed, 1);
    EXPECT_EQ(ai_pick_random_target(hunter, groups, ~0u), only);
  }
}

TEST_F(PickTargetTest, TheTargetCheckDropsAnUnseenTargetOrOneOutsideTheTargetGroups) {
  UNIT* hunter = at(&soldier_desc_, 2, 6, 1);
  UNIT* t = at(&soldier_desc_, 0, 8, 3);
  // The target's group is the second entry, so a check that read only the first would drop it.
  const uint8_t groups[2] = {4, 3};
  hunter->ai_target = t;
  ai_check_target(hunter, groups);
  EXPECT_EQ(hunter->ai_target, t);
  t->team_sight = 0;
  ai_check_target(hunter, groups);
  EXPECT_EQ(hunter->ai_target, nullptr);
  // Sight is given back so that the changed group is the only reason left to drop the target,
  // which is set again because the last check cleared it.
  t->team_sight = 0x0F;
  t->mis_group = 5;
  hunter->ai_target = t;
  ai_check_target(hunter, groups);
  EXPECT_EQ(hunter->ai_target, nullptr);
}

TEST_F(AiTest, AHitFromSixteenToTwentyNineTicksAgoSendsAStandingUnitWithoutDestinationOut) {
  MAKE_DESC<TEST_TRUCK> truck_desc("truck", FURG_DESC_CLASS_BIT);
  auto* u = place_unit<TEST_TRUCK>(&truck_desc, 2, 12, 12);
  struct Case {
    uint32_t age;
    uint8_t action, destination;
    bool reacts;
  } cases[] = {{15, ACTION_STAND, DESTINATION_NONE, false}, {16, ACTION_STAND, DESTINATION_NONE, true},
               {29, ACTION_STAND, DESTINATION_NONE, true},  {30, ACTION_STAND, DESTINATION_NONE, false},
               {20, ACTION_MOVE, DESTINATION_NONE, false},  {20, ACTION_STAND, DESTINATION_CELL, false}};
  for (const Case& c : cases) {
    u->clear_orders();
    u->action = c.action;
    g_game.game_tick = 1000;
    u->last_hit_tick = 1000 - c.age;
    ai_hit_reaction(u, c.destination);
    ASSERT_EQ(queued(u), c.reacts ? 1 : 0) << "age " << c.age;
    if (!c.reacts) continue;
    const ORDER_ENTRY e = last_order(u);
    EXPECT_EQ(e.code, ORDER_ATTACK_MOVE);
    // Offsets of up to 5 cells on both axes give at most 5 + 5 / 2 = 7.
    EXPECT_LE(cell_distance(e.arg.x(), e.arg.y(), 12, 12), 7);
    EXPECT_LE(std::abs(e.arg.x() - 12), 5);
    EXPECT_LE(std::abs(e.arg.y() - 12), 5);
  }
  u->clear_orders();
  // Tick 0 stands for no hit at all. At tick 20 the age would be 20 and inside the window, so the
  // zero has to be tested separately.
  u->last_hit_tick = 0;
  g_game.game_tick = 20;
  ai_hit_reaction(u, DESTINATION_NONE);
  EXPECT_EQ(queued(u), 0) << "never hit";
}

TEST_F(AiTest, TheGroupPointIsTheMeanOfTheEngagedCellsAlsoForTwoHundredNearTheEdge) {
  MIS_GROUP& g = g_mis_groups[7];
  g_game.game_tick = 16;
  groups_tick();
  // The cells run from 248 to 252, forty times each, so the mean is 250. Each sum reaches 200 x
  // 250 = 50000, more than a signed 16-bit value holds. Tick 16 must come before the cells are
  // added and tick 18 after them.
  for (int i = 0; i < 200; ++i) point_accumulate(&g, 248 + i % 5, 250);
  EXPECT_EQ(g.member_count, 200u);
  g_game.game_tick = 18;
  groups_tick();
  EXPECT_EQ(g.point_x, 250);
  EXPECT_EQ(g.point_y, 250);
}

}  // namespace
}  // namespace ai_test
