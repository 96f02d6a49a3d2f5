// The flag game: sides spread over the entry points, flags in groups, the flag scan with
// its captures and rewards, and the local countdown.
#include <algorithm>
#include <array>

#include "engine/maths/random.h"
#include "engine/module/error_report.h"
#include "game/game_state.h"
#include "game/rules_fixture.h"
#include "world/map/map_state.h"
#include "world/map/mission_points.h"

namespace rules_test {
namespace {

// Plays the flag game on a small map with four players, two on side 0 and one each on sides 1 and
// 2. Setup assigns entry points to players; flag groups are then declared by flag masks and bound
// before the mode is ticked. A scan at phase 14 of every 16 ticks decides who holds each flag and
// pays the rewards, and phase 15 uses that result for the local countdown. A tick value in a test
// therefore picks the step under test, and the scan must come before the countdown that depends on
// it.
class FlagGame : public RulesTest {
 protected:
  // Clears the entry points, sides and mission points so that only what a test places exists. The
  // member counts are rebuilt from the players' sides, because the allocation needs to know how
  // many entry points each side takes.
  void SetUp() override {
    RulesTest::SetUp();
    g_game.network_play = 1;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) g_map.flags[map_cell_index(x, y)] = 1u << 24;   // all of it zone 1
    for (ENTRY_POINT& e : g_entry_points) e = ENTRY_POINT{};
    for (int s = 0; s < 5; ++s) g_sides[s] = SIDE_RECORD{};
    for (int p = 0; p < 4; ++p) ++g_sides[g_players[p].side].members;
    for (MISSION_POINT& m : g_mission_points) m = MISSION_POINT{};
    flags_ = use<cgame_flags>();
  }
  void TearDown() override {
    g_game.network_play = 0;
    RulesTest::TearDown();
  }
  // Makes entry point i usable, with its border and its inner point on the same cell.
  void entry(int i, int x, int y) {
    ENTRY_POINT& e = g_entry_points[i];
    e.border_x = e.point_x = x;
    e.border_y = e.point_y = y;
    e.count = 4;
  }
  cgame_flags* flags_;
};

// Points 3 at (5, 5) and 9 at (7, 5) are only two cells apart and so go to side 0, in either
// order. An assigned entry point records its side in trailing[0] and its player in trailing[1]; a
// side of 4 marks it free.
TEST_F(FlagGame, EachSideStartsTogetherOnItsOwnEntryPoints) {
  entry(2, 25, 25);
  entry(3, 5, 5);
  entry(6, 25, 5);
  entry(9, 7, 5);
  entry(12, 5, 25);
  random_set_states(0x2468ACE, 1);
  ASSERT_EQ(flags_->setup_starts(), 1);
  // Side 0's two players take the closest pair; sides 1 and 2 the first entry points left.
  const int starts[4] = {flags_->start_entry[0], flags_->start_entry[1], flags_->start_entry[2],
                         flags_->start_entry[3]};
  EXPECT_TRUE((starts[0] == 3 && starts[1] == 9) || (starts[0] == 9 && starts[1] == 3)) << starts[0] << starts[1];
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(g_entry_points[starts[p]].trailing[0], g_players[p].side) << p;
    EXPECT_EQ(g_entry_points[starts[p]].trailing[1], p) << p;
  }
  EXPECT_NE(starts[2], starts[3]);
  int free_sides = 0;
  for (ENTRY_POINT& e : g_entry_points) free_sides += e.trailing[0] == 4;
  EXPECT_EQ(free_sides, 12) << "the one left over is free again";
  // The same seed allocates the same way.
  const uint32_t after = random_sync_state();
  random_set_states(0x2468ACE, 1);
  ASSERT_EQ(flags_->setup_starts(), 1);
  EXPECT_EQ(random_sync_state(), after);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(flags_->start_entry[p], starts[p]);
}

TEST_F(FlagGame, TooFewEntryPointsForASideFailTheStart) {
  entry(0, 5, 5);
  entry(1, 25, 25);
  entry(2, 5, 25);   // three usable, but side 0 needs two of them and sides 1, 2 one each
  // Clears older reports so that the texts below can only come from this start.
  error_report_trace_reset();
  EXPECT_EQ(flags_->setup_starts(), 0);
  EXPECT_STREQ(error_report_trace().last_text, "No enough flags.");
  EXPECT_STREQ(error_report_trace().last_tag, "CGAME_FLAGS");
}

// A group is identified by its mask of flags, and items with the same mask join the same group.
// Masks that differ but share a flag are refused: 0x3 and 0x6 both contain flag 1. A refused item
// is reported and leaves the group's counts as they were.
TEST_F(FlagGame, FlagGroupsTakeTheirItemsWithinTheirLimits) {
  SUPPORT_GROUP support = {};
  for (int i = 0; i < 3; ++i) g_support_groups[i] = &support;
  flags_->add_reserve(0x3, 0, 1, 2, 100);
  flags_->add_plane_award(0x3, 2, 1);
  flags_->add_reserve(0x6, 0, 1, 2, 100);
  EXPECT_STREQ(error_report_trace().last_text, "dupmask 3,6");
  flags_->add_reserve(0x4, 0, 1, 9, 100);
  EXPECT_STREQ(error_report_trace().last_text, "Support group 9 does not exist.");
  // A group holds 8 phrases, so the ninth call, with i = 8, is the one reported.
  for (int i = 0; i < 9; ++i) flags_->add_phrase(0x3, i);
  EXPECT_STREQ(error_report_trace().last_text, "To much phrases.");
  // The masks 0x4 to 0x2000 are twelve single flags that do not overlap 0x3. Together with the
  // group 0x3 they would make 13, one more than fit.
  for (int g = 1; g < 13; ++g) flags_->add_bombs(1u << (g + 1), 1, 0);
  EXPECT_STREQ(error_report_trace().last_text, "To much groups.");
  EXPECT_EQ(flags_->group_count, 12);
  EXPECT_EQ(flags_->groups[0].reserve_count, 1);
  EXPECT_EQ(flags_->groups[0].plane_count, 1);
  EXPECT_EQ(flags_->groups[0].phrase_count, 8);
  EXPECT_EQ(flags_->groups[0].open_sides, 15);
  // The table points at a local object, so its entries are cleared before that object goes out of
  // scope.
  for (int i = 0; i < 3; ++i) g_support_groups[i] = nullptr;
}

// Side 0 holds flags 0 and 1 through two different players and so completes the mask 0x3; both
// members are rewarded. Flag 2 has units of sides 1 and 2 in range, so neither holds it. Capturing
// clears the side's bit in open_sides, here 15 to 14, which keeps the reward from being paid
// again.
TEST_F(FlagGame, ACapturedGroupBringsItsRewardsAndAContestedFlagCountsForNobody) {
  g_mission_points[0] = {10, 10};
  g_mission_points[1] = {12, 10};
  g_mission_points[2] = {20, 20};
  // A reserve of three groups, one per nation: each receiver gets its nation's.
  SUPPORT_GROUP* by_nation[3];
  for (int n = 0; n < 3; ++n) {
    by_nation[n] = static_cast<SUPPORT_GROUP*>(mem_alloc(sizeof(SUPPORT_GROUP), "support"));
    init_support_group(by_nation[n]);
    link_support_group(by_nation[n]);
    support_group_ref(by_nation[n]);
    g_support_groups[n] = by_nation[n];
  }
  g_players[0].nation = 2;
  g_players[1].nation = 1;
  units_test::own_entry_point(5, 0, 6, 6);
  units_test::own_entry_point(7, 1, 8, 6);
  g_entry_points[5].count = g_entry_points[7].count = 4;
  flags_->start_entry[0] = 5;
  flags_->start_entry[1] = 7;
  // The three numbers after the mask are the support groups for nations 0, 1 and 2, and 90 is the
  // arrival countdown.
  flags_->add_reserve(0x3, 0, 1, 2, 90);
  flags_->add_plane_award(0x3, 2, 1);
  flags_->add_bombs(0x3, 3, 2);
  flags_->add_bombs(0x4, 1, 0);
  flags_->capture_range = 2;
  ASSERT_EQ(flags_->bind_groups(), 1);
  make(0, 10, 11);   // side 0 at flag 0
  make(1, 12, 10);   // side 0 at flag 1
  make(2, 20, 21);   // side 1 at flag 2 ...
  make(3, 21, 20);   // ... and side 2 as well
  g_game.game_tick = 14;
  flags_->tick();
  EXPECT_EQ(flags_->side_flags[0], 0x3u);
  EXPECT_EQ(flags_->flag_owner[0], 0);
  EXPECT_EQ(flags_->flag_owner[2], -1) << "contested";
  EXPECT_EQ(flags_->side_flags[1] | flags_->side_flags[2], 0u);
  EXPECT_EQ(flags_->groups[0].open_sides, 15 & ~1);
  EXPECT_EQ(flags_->groups[1].open_sides, 15);
  for (int p : {0, 1}) {
    EXPECT_EQ(count_slot_planes(&g_players[p].planes[1]), 2) << p;
    EXPECT_EQ(get_plane_limit(&g_players[p].planes[2]), 3) << p;
  }
  EXPECT_EQ(count_slot_planes(&g_players[2].planes[1]), 0);
  std::vector<std::array<int, 4>> arrivals;   // player, nation's group, entry point, countdown
  for (const REINFORCEMENT* r = g_reinforcements; r; r = r->next)
    arrivals.push_back({r->player, int(std::find(by_nation, by_nation + 3, r->group) - by_nation), r->entry_point,
                        r->countdown});
  // The list has its newest entry first, so player 1 comes before player 0. Each gets the group of
  // its own nation at its own entry point.
  EXPECT_EQ(arrivals, (std::vector<std::array<int, 4>>{{1, 1, 7, 90}, {0, 2, 5, 90}}));
  g_game.game_tick = 30;
  flags_->tick();
  EXPECT_EQ(count_slot_planes(&g_players[0].planes[1]), 2) << "a side captures a group once";
  flags_->once = 1;
  // Reopens the group for all four sides; the removal of all units then lets player 2 hold flag 2
  // unopposed.
  flags_->groups[1].open_sides = 15;
  free_units();
  make(2, 20, 21);
  g_game.game_tick = 46;
  flags_->tick();
  EXPECT_EQ(flags_->groups[1].open_sides, 0) << "once: closed for every side";
  EXPECT_EQ(get_plane_limit(&g_players[2].planes[0]), 1);
}

// Two conditions can run the countdown: no flag held by the side, and no units of the local
// player. The smaller applicable time wins, and a running value is lowered to it but never raised.
// The tick that sets the value also takes the first step, hence 7500 - 1. A value of -1 means that
// it is stopped.
TEST_F(FlagGame, TheLocalCountdownRunsWithoutFlagsOrUnitsAndEndsInDefeat) {
  g_mission_points[0] = {10, 10};
  flags_->add_phrase(0x1, 0);
  flags_->no_flags_time = 7500;
  flags_->no_units_time = 3000;
  ASSERT_EQ(flags_->bind_groups(), 1);
  make(0, 3, 3);
  make(2, 28, 28);
  g_game.game_tick = 15;
  flags_->tick();
  EXPECT_EQ(flags_->countdown, 7500 - 1) << "the side holds no flag";
  free_units();
  make(1, 3, 3);   // the team-mate still plays
  make(2, 28, 28);
  g_game.game_tick = 31;
  flags_->tick();
  EXPECT_EQ(flags_->countdown, 3000 - 1) << "the player has no units: the shorter time";
  flags_->countdown = 5000;
  g_game.game_tick = 47;
  flags_->tick();
  EXPECT_EQ(flags_->countdown, 3000 - 1) << "a running larger value gives way to the smaller one";
  flags_->countdown = 1000;
  g_game.game_tick = 63;
  flags_->tick();
  EXPECT_EQ(flags_->countdown, 999) << "a smaller value is never raised";
  // At 0 the defeat is sent, every tick until it has been executed.
  flags_->countdown = 0;
  g_game.game_tick = 64;
  // Empties the queue so that the two entries counted below come from the two ticks at countdown
  // 0.
  cmd_queue_clear();
  flags_->tick();
  flags_->tick();
  ASSERT_EQ(g_user_client.count, 2u);
  EXPECT_EQ(g_user_client.entries[0].code, CMD_SESSION);
  EXPECT_EQ(g_user_client.entries[0].y, SIDE_DEFEAT);
  // Units again and a flag held: the countdown stops.
  make(0, 10, 10);
  // Tick 78 is the scan that records the flag as held; only then can tick 79 find both conditions
  // gone and stop the countdown.
  g_game.game_tick = 78;
  flags_->tick();
  g_game.game_tick = 79;
  flags_->tick();
  EXPECT_EQ(flags_->countdown, -1);
}

// Players 2 and 3 are present but no longer in play, so only side 0 has active players. Its two
// members count as one side, and the victory is queued without any flag being held.
TEST_F(FlagGame, TheLastSideStandingWins) {
  for (int p = 1; p < 4; ++p) g_players[p].state = PLAYER_PRESENT;
  g_players[1].state = PLAYER_HUMAN;   // the team-mate: the same side
  g_game.game_tick = 5;
  flags_->tick();
  ASSERT_EQ(g_user_client.count, 1u);
  EXPECT_EQ(g_user_client.entries[0].y, SIDE_VICTORY);
}

}  // namespace
}  // namespace rules_test
