// The demo mission's rules in a running session: its scripts start the mode clock, and
// once the enemy has no units left the victory script ends the game for the local player
// with its outcome in the results.
#include <gtest/gtest.h>

#include "game/game_mode.h"
#include "game/game_mode_test_seam.h"
#include "game/game_state.h"
#include "game/mission/mission_state.h"
#include "tests/demo/session_fixture.h"
#include "units/unit_table.h"
#include "world/players/players.h"

namespace {

using namespace session_fixture;

std::vector<int> g_boxes;

class MissionRules : public SessionTest {
 protected:
  void TearDown() override {
    set_exit_box_opener(nullptr);
    SessionTest::TearDown();
  }
};

TEST_F(MissionRules, DestroyingTheEnemyWinsThroughTheScript) {
  g_boxes.clear();
  set_exit_box_opener([](int text) { g_boxes.push_back(text); });
  ASSERT_EQ(KorModule_Init(&profile_), 1);
  ASSERT_TRUE(play_until_running());
  EXPECT_EQ(g_script_memory.countdown, 1200 * 25) << "the first run set the clock";
  EXPECT_EQ(g_mission.script_count, 11);
  EXPECT_EQ(g_mission.scripts[0].words, nullptr) << "the set-up script finished";
  UNIT_WALK walk;
  while (UNIT* u = walk.next())
    if (u->owner == 1 && u->is_alive()) kill_unit(u, DEATH_NO_CREW | DEATH_NO_EXPLOSION | DEATH_NO_SOUND, 0);
  // The next recount and script run (tick & 63 == 3), then the turn that carries the result.
  for (int frame = 0; frame < 200 && g_players[0].state == PLAYER_HUMAN; ++frame) {
    g_now += 40;
    ASSERT_EQ(KorModule_Play(), 1);
  }
  EXPECT_EQ(g_players[0].state, PLAYER_PRESENT);
  EXPECT_EQ(g_game.game_mode->local_result, SIDE_VICTORY);
  EXPECT_EQ(g_boxes, std::vector<int>{52});
  EXPECT_TRUE(g_game.pause_flags & PAUSE_BY_RESULT);
  EXPECT_GT(g_game.game_mode->kills[0][0], 0) << "the enemy's tanks count as the local player's kills";
  KorModule_Done();
  EXPECT_EQ(context_.result_code, 1);
  EXPECT_EQ(context_.outcome, 1);
  EXPECT_EQ(context_.detail, 1);
  EXPECT_GT(context_.players[0].score, 1000) << "the win bonus and what the player holds";
}

}  // namespace
