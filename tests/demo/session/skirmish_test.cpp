// The skirmish mission without a command: the computer player's force hunts ours down and
// the mission's script ends the game with a defeat well before 1500 turns; a second fresh
// load ends on the same tick with the same world.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "game/game_mode.h"
#include "game/game_state.h"
#include "game/world_hash.h"
#include "engine/net/net_driver.h"
#include "tests/demo/session_fixture.h"
#include "tools/mkdemo/demo_set.h"
#include "world/players/players.h"

namespace {

using namespace session_fixture;

class DemoSkirmish : public SessionTest {
 protected:
  void copy_skirmish() {
    fs::remove_all(demo_.path() / "XCHNG" / "TOGAME");
    fs::create_directories(demo_.path() / "XCHNG" / "TOGAME");
    for (const auto& entry : fs::directory_iterator(demo_.path() / DEMO_MISSION_SKIRMISH))
      fs::copy_file(entry.path(), demo_.path() / "XCHNG" / "TOGAME" / entry.path().filename());
  }
  struct END {
    uint32_t tick = 0;
    int result = -1;
    uint64_t world = 0;
    int left_turns = -1;  // turns from the result to the front end's request, when asked to leave
  };
  // Frames until the local player no longer plays (at most 1500 turns of 4 ticks).
  END play_out() {
    copy_skirmish();
    EXPECT_EQ(KorModule_Init(&profile_), 1) << last_report();
    EXPECT_TRUE(play_until_running());
    END e;
    for (int frame = 0; frame < 20000 && g_game.game_tick < 6000 && g_players[0].state == PLAYER_HUMAN; ++frame) {
      g_now += 40;
      EXPECT_EQ(KorModule_Play(), 1);
    }
    e.tick = g_game.game_tick;
    e.result = g_game.game_mode ? g_game.game_mode->local_result : -1;
    e.world = world_state_hash();
    // A headless run has nobody to press the end box's leave: with its turn cap set, the game
    // leaves by itself once the result is recorded.
    if (std::getenv("TOLVAR_AUTOQUIT_TURNS")) {
      const uint16_t result_turn = net_machine().drv.store.turn;
      for (int frame = 0; frame < 400 && profile_.next_module != 1; ++frame) {
        g_now += 40;
        KorModule_Play();
      }
      if (profile_.next_module == 1) e.left_turns = uint16_t(net_machine().drv.store.turn - result_turn);
    }
    KorModule_Done();
    return e;
  }
};

TEST_F(DemoSkirmish, TheComputerHuntsOurForceDownAndTheScriptSaysDefeat) {
  setenv("TOLVAR_AUTOQUIT_TURNS", "1500", 1);
  const END first = play_out();
  unsetenv("TOLVAR_AUTOQUIT_TURNS");
  std::printf("[ skirmish ] ended on tick %u (turn %u)\n", first.tick, first.tick / 4);
  EXPECT_LT(first.tick, 6000u) << "before 1500 turns";
  EXPECT_EQ(first.result, SIDE_DEFEAT);
  EXPECT_EQ(context_.outcome, 2) << "the outcome the mission set";
  EXPECT_GE(first.left_turns, 0) << "the run left after its result";
  EXPECT_LE(first.left_turns, 8) << "within a few turns of the result";
  const END again = play_out();
  EXPECT_EQ(again.tick, first.tick);
  EXPECT_EQ(again.world, first.world);
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
