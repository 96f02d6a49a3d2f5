// The session over a copy of the demo mission: how it starts (new mission or saved
// game), the loading steps in order, failed starts and their end, the switch to the
// running game, the frame's steps, pause commands, and the end by the quit key.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/game_menu.h"
#include "controls/input_pump.h"
#include "controls/selection.h"
#include "engine/input/input.h"
#include "engine/input/keyboard.h"
#include "engine/net/net_session_hooks.h"
#include "game/game_frame.h"
#include "engine/module/memory.h"
#include "game/game_mode_test_seam.h"
#include "game/modes/cgame_modes.h"
#include "game/game_state.h"
#include "platform/display/display_test_seam.h"
#include "platform/display/keyboard.h"
#include "platform/display/virtual_keys.h"
#include "tests/demo/session_fixture.h"
#include "tools/mkdemo/interface/demo_loadscreen.h"
#include "interface/boxes/message_box.h"
#include "interface/panels/panel.h"
#include "interface/text/message_log.h"
#include "interface/widgets/list_box.h"
#include "interface/widgets/scroller.h"
#include "interface/widgets/menu_widgets.h"
#include "interface/windows/window_manager.h"
#include "world/players/players.h"

namespace {

using namespace session_fixture;

// Single play whose first camera position is refused, as a missing user.pl makes it.
struct REFUSING_VIEW : cgame_single {
  int start_view() override { return 0; }
};
cgame* make_refusing_mode(int) { return new (mem_alloc(sizeof(REFUSING_VIEW), "cgame_single")) REFUSING_VIEW(); }

const DEMO_LOADSCREEN_LAYOUT kLayout;
const int kBarWidth = kLayout.bar[2] - kLayout.bar[0] + 1;

// The frame's steps as they ran, by name.
std::vector<std::string> g_steps;
int g_net_answer = 1;

void watch_frame_steps() {
  g_steps.clear();
  g_game_frame_steps = GAME_FRAME_STEPS{
      [] { return g_steps.push_back("net_tick"), g_net_answer; },
      [] { g_steps.push_back("age_fog"); },
      [] { g_steps.push_back("tick_effects"); },
      [] { g_steps.push_back("mode_tick"); },
      [] { g_steps.push_back("mission_tick"); },
      [] { g_steps.push_back("update_units"); },
      [] { g_steps.push_back("air_wings_tick"); },
      [] { g_steps.push_back("input"); },
      [](int s) { g_steps.push_back("windows " + std::to_string(s)); },
      [](int s) { g_steps.push_back("screen " + std::to_string(s)); },
      [](int s) { g_steps.push_back("sound " + std::to_string(s)); },
  };
}

class Session : public SessionTest {
 protected:
  void TearDown() override {
    game_frame_steps_reset();
    set_cgame_factory(nullptr);
    g_net_session_hooks = NET_SESSION_HOOKS{};
    plat_keyboard_test_reset();
    SessionTest::TearDown();
  }
  // The bar widths the loading screen drew, each once, in order.
  static std::vector<int> bar_widths() {
    std::vector<int> widths;
    for (const DRAWN& d : g_recorder.calls)
      if (d.kind == DRAWN::SPRITE && d.w == kBarWidth) {
        const int w = d.clip[2] - d.clip[0] + 1;
        if (widths.empty() || widths.back() != w) widths.push_back(w);
      }
    return widths;
  }
  // The front end's files of the last mission, which a failed start must leave alone.
  void write_fromgame(bool with_clipped = true) {
    for (const char* name : {"map_flags", "map_landnames", "map_objects", "map_mines"})
      write_bytes(demo_.path() / "XCHNG" / "FROMGAME" / name, std::vector<uint8_t>{1, 2, 3, uint8_t(name[4])});
    if (with_clipped) write_bytes(clipped(), std::vector<uint8_t>(8, 7));
  }
  // The load makes the clipped-records file in whatever case the folder finds it.
  bool tmpgame_empty() const { return fs::is_empty(demo_.path() / "XCHNG" / "TMPGAME"); }
  fs::path clipped() const { return demo_.path() / "XCHNG" / "TMPGAME" / "CLIPEDLAND"; }
};

TEST_F(Session, ANewMissionLoadsInTwentyStepsAndTheFirstFrameRunsAfterTheWait) {
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  EXPECT_EQ(reports(), 0u) << last_report();
  const int span = kLayout.bar[2] - kLayout.bar[0];
  // The steps reach the screen in order; the drawn step may trail the reported one by an
  // exchange, so the last ones show in the wait.
  watch_frame_steps();
  g_game_frame_steps.net_tick = [] { return g_steps.push_back("net_tick"), 0; };
  int wait_calls = 0;
  while (!running() && wait_calls < 10) {
    ++wait_calls;
    g_now += 1001;
    ASSERT_EQ(KorModule_Play(), 1);
    if (!running()) {
      EXPECT_TRUE(g_steps.empty()) << "no frame while the players load";
    }
  }
  ASSERT_TRUE(running());
  EXPECT_TRUE(g_steps.empty()) << "the Play whose all-done test passed runs no frame";
  std::vector<int> expected;
  for (int n = 1; n <= 20; ++n) expected.push_back(span * n / 20);
  std::vector<int> widths = bar_widths();
  ASSERT_GE(widths.size(), 20u);
  EXPECT_EQ(std::vector<int>(widths.begin(), widths.begin() + 20), expected);

  // The next Play runs the first frame: it finds the game at tick 0, unpaused.
  game_frame_steps_reset();
  static uint32_t seen_tick, seen_pause;
  static int frames;
  seen_tick = seen_pause = 99;
  frames = 0;
  g_game_frame_steps.net_tick = [] {
    if (frames++ == 0) seen_tick = g_game.game_tick, seen_pause = g_game.pause_flags;
    return net_tick();
  };
  ASSERT_EQ(KorModule_Play(), 1);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(seen_tick, 0u);
  EXPECT_EQ(seen_pause, 0u);
  EXPECT_EQ(profile_.next_module, 0);
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(Session, AStartKindChoosesBetweenTheMissionFilesAndTheSavedGame) {
  // A saved-game start never reads the mission: without one it still reaches the saver.
  fs::remove_all(demo_.path() / "XCHNG" / "TOGAME");
  context_.start_kind = 1;
  EXPECT_EQ(KorModule_Init(&profile_), 0);
  EXPECT_EQ(reports(), 1u) << last_report();
  EXPECT_STREQ(error_report_trace().last_tag, "SAVER");
  KorModule_Done();
  // A new mission never opens XCHNG\game.sav: one that cannot be read changes nothing.
  copy_mission();
  fs::create_directories(demo_.path() / "XCHNG" / "game.sav");
  context_.start_kind = 0;
  error_report_trace_reset();
  EXPECT_EQ(KorModule_Init(&profile_), 1) << last_report();
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

// The launcher calls Done after a refused Init: the end runs clean over whatever was
// loaded, leaves the front end's files of the last mission alone and deletes the
// clipped-records file.
TEST_F(Session, AFailedStartEndsCleanAndLeavesTheFrontEndsFilesAlone) {
  const fs::path togame = demo_.path() / "XCHNG" / "TOGAME";
  const fs::path key_map = demo_.path() / DEMO_DATA_FOLDER / "key.map";
  const std::vector<uint8_t> key_map_bytes = read_bytes(key_map);
  const struct {
    const char* what;
    std::function<void()> spoil, mend;
    int last_step;   // the last step the screen showed, -1 when it never opened
  } cases[] = {
      {"keyboard not opened", [] { plat_keyboard_test_fail_create(1); }, [] { plat_keyboard_test_fail_create(0); },
       -1},
      {"display mode refused", [] { g_recorder.mode_result = 0; }, [] { g_recorder.mode_result = 1; }, -1},
      {"no key map", [&] { fs::remove(key_map); }, [&] { write_bytes(key_map, key_map_bytes); }, -1},
      {"no players", [&] { fs::remove(togame / "mis_players"); }, [&] { copy_mission(); }, 3},
      {"bad woofers", [&] { write_bytes(togame / "mis_woofers", {1, 2, 3}); }, [&] { copy_mission(); }, 4},
      {"start view refused", [] { set_cgame_factory(make_refusing_mode); }, [] { set_cgame_factory(nullptr); }, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_fromgame();
    const auto before = folder_files(demo_.path() / "XCHNG" / "FROMGAME");
    c.spoil();
    g_recorder.calls.clear();
    EXPECT_EQ(KorModule_Init(&profile_), 0);
    const std::vector<int> widths = bar_widths();
    if (c.last_step < 0) {
      EXPECT_TRUE(widths.empty());
    } else if (!widths.empty()) {
      EXPECT_LE(widths.back(), (kBarWidth - 1) * c.last_step / 20);
    }
    KorModule_Done();
    if (c.last_step == 19) {
      // Step 19 reached the screen before the last hook failed; step 20 never did.
      ASSERT_FALSE(widths.empty());
      EXPECT_EQ(widths.back(), (kBarWidth - 1) * 19 / 20);
    }
    EXPECT_EQ(folder_files(demo_.path() / "XCHNG" / "FROMGAME"), before);
    EXPECT_FALSE(fs::exists(clipped()));
    EXPECT_EQ(context_.result_code, 2) << "the results of an empty game";
    c.mend();
  }
}

TEST_F(Session, TheQuitKeyEndsSinglePlayAndTheSessionAsksForTheFrontEndEveryFrame) {
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  ASSERT_TRUE(play_until_running());
  ASSERT_EQ(KorModule_Play(), 1);
  EXPECT_EQ(profile_.next_module, 0);
  // A retired local player (state 3) keeps the game running.
  g_players[0].state = PLAYER_PRESENT;
  ASSERT_EQ(KorModule_Play(), 1);
  EXPECT_EQ(profile_.next_module, 0);
  g_players[0].state = PLAYER_HUMAN;
  // The key map binds quit to X: it opens the menu's quit page, whose third entry (the
  // game's own result) asks first; the local player leaves when the next turn's block runs.
  // The recording renderer has no screen: the windows' tick (the menu's slide) runs here.
  input_event_push(INPUT_ID_KEYBOARD, INPUT_KEY_DOWN + KEY_X, 0, 0);
  ASSERT_EQ(KorModule_Play(), 1);
  ASSERT_TRUE(game_menu_is_open());
  for (int i = 0; i < 10; ++i) {
    g_now += 40;
    windows_update(0);
  }
  input_event_push(INPUT_ID_CONTROL, make_tag("MENU"), 104, 0);
  ASSERT_EQ(KorModule_Play(), 1);
  input_event_push(INPUT_ID_KEYBOARD, KEY_RETURN, 0, 0);   // the box's yes
  ASSERT_EQ(KorModule_Play(), 1);
  ASSERT_EQ(KorModule_Play(), 1);
  EXPECT_FALSE(game_menu_is_open());
  EXPECT_EQ(g_players[0].state, PLAYER_HUMAN) << "not before its block ran";
  const int frames = play_until_local_player_removed();
  EXPECT_GT(frames, 0);
  EXPECT_LE(frames, 8);
  for (int frame = 0; frame < 3; ++frame) {
    profile_.next_module = 0;
    ASSERT_EQ(KorModule_Play(), 1) << "Play never ends the launcher from the session";
    EXPECT_EQ(profile_.next_module, 1) << frame;
  }
  g_now += 3000;
  write_fromgame(false);
  KorModule_Done();
  // The rules took the leave as the player's defeat: code 2 with the mission's outcome,
  // which no script set.
  EXPECT_EQ(context_.result_code, 2);
  EXPECT_EQ(context_.outcome, 128);
  EXPECT_EQ(context_.detail, 0);
  EXPECT_GE(context_.elapsed_seconds, 3);
  EXPECT_STREQ(context_.players[0].name, "Commander");
  EXPECT_TRUE(tmpgame_empty());
  EXPECT_EQ(reports(), 0u) << last_report();
  // Single play gives the edited map back in place of the front end's files.
  const fs::path fromgame = demo_.path() / "XCHNG" / "FROMGAME";
  EXPECT_EQ(read_bytes(fromgame / "map_flags").size(), size_t(4 * 64 * 64));
  EXPECT_EQ(read_bytes(fromgame / "map_landnames").size(), size_t(12 * 16));
  EXPECT_EQ(read_bytes(fromgame / "map_mines").size(), size_t(64 * 64));
  const size_t objects = read_bytes(fromgame / "map_objects").size();
  EXPECT_GT(objects, 0u);
  EXPECT_EQ(objects % 8, 0u);
}

// Network play gives nothing back: the front end's files stay as they were.
TEST_F(Session, TheEndOfANetworkGameLeavesTheFrontEndsFilesAlone) {
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  ASSERT_TRUE(play_until_running());
  g_game.network_play = 1;   // the end reads only this of the start block
  write_fromgame(false);
  const auto before = folder_files(demo_.path() / "XCHNG" / "FROMGAME");
  KorModule_Done();
  EXPECT_EQ(folder_files(demo_.path() / "XCHNG" / "FROMGAME"), before);
  EXPECT_TRUE(tmpgame_empty());
}

TEST_F(Session, AFrameStepsTheWorldInOrderOnlyWhenATickRunsUnpaused) {
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  ASSERT_TRUE(play_until_running());
  watch_frame_steps();
  const std::vector<std::string> no_tick = {"net_tick", "input", "windows 0", "screen 0", "sound 0"};
  const std::vector<std::string> tick = {"net_tick",     "age_fog",      "tick_effects",   "mode_tick",
                                         "mission_tick", "update_units", "air_wings_tick", "input",
                                         "windows 1",    "screen 1",     "sound 1"};
  const struct {
    const char* what;
    int net_answer;
    uint32_t pause;
    const std::vector<std::string>& steps;
  } cases[] = {
      {"no tick due", 0, 0, no_tick},
      {"a tick", 1, 0, tick},
      {"a tick while paused by a player", 1, PAUSE_BY_PLAYER, no_tick},
      {"a tick while the menu is open", 1, PAUSE_BY_MENU, no_tick},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_steps.clear();
    g_net_answer = c.net_answer;
    g_game.pause_flags = c.pause;
    EXPECT_EQ(game_frame(), 1);
    EXPECT_EQ(g_steps, c.steps);
    EXPECT_EQ(g_game.frame_time, g_now) << "stamped from the network clock";
  }
  g_game.pause_flags = 0;
  KorModule_Done();
}

TEST_F(Session, WhilePausedTheTurnsRunAndTheGameTickStands) {
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  ASSERT_TRUE(play_until_running());
  static int executed;
  executed = 0;
  g_net_session_hooks.execute = [](int, const uint8_t*, uint32_t) { ++executed; };
  // Before the due time no world step runs.
  g_game.next_tick_time = g_now + 100;
  const uint32_t tick = g_game.game_tick;
  ASSERT_EQ(KorModule_Play(), 1);
  EXPECT_EQ(g_game.game_tick, tick);
  g_game.pause_flags = PAUSE_BY_PLAYER;
  for (int frame = 0; frame < 12; ++frame) {
    g_now += 40;
    ASSERT_EQ(KorModule_Play(), 1);
  }
  EXPECT_EQ(g_game.game_tick, tick);
  EXPECT_GE(executed, 2) << "turns complete while paused";
  g_game.pause_flags = 0;
  for (int frame = 0; frame < 4; ++frame) {
    g_now += 40;
    ASSERT_EQ(KorModule_Play(), 1);
  }
  EXPECT_GT(g_game.game_tick, tick);
  KorModule_Done();
}

TEST_F(Session, APauseCommandTakesEffectOnlyForAPlayingPlayerAndOnlyOnAChange) {
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  const struct {
    const char* what;
    int player, on;
    uint8_t state;
    uint32_t paused_before, paused_after;
    const char* message;   // null: none
  } cases[] = {
      {"pause", 0, 1, PLAYER_HUMAN, 0, 1, "Game paused"},
      {"resume", 0, 0, PLAYER_HUMAN, 1, 0, "Game resumed"},
      {"pause twice", 0, 1, PLAYER_HUMAN, 1, 1, nullptr},
      {"resume twice", 0, 0, PLAYER_HUMAN, 0, 0, nullptr},
      {"a retired player", 0, 1, PLAYER_PRESENT, 0, 0, nullptr},
      {"a computer player", 1, 1, PLAYER_COMPUTER, 0, 0, nullptr},
      {"player 12", 12, 1, PLAYER_HUMAN, 0, 0, nullptr},
      {"a negative player", -1, 1, PLAYER_HUMAN, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.player >= 0 && c.player < PLAYER_RECORDS) g_players[c.player].state = c.state;
    g_game.pause_flags = c.paused_before | PAUSE_BY_RESULT;
    clear_message_lines();
    set_game_paused_by_player(c.player, c.on);
    EXPECT_EQ(g_game.pause_flags, c.paused_after | PAUSE_BY_RESULT) << "only bit 0 changes";
    if (!c.message) {
      EXPECT_TRUE(message_lines().empty());
      continue;
    }
    EXPECT_EQ(message_lines(), std::vector<std::string>{c.message});
    EXPECT_EQ(g_message_log.args[0].value, c.player);
  }
  g_players[0].state = PLAYER_HUMAN;
  g_game.pause_flags = 0;
  KorModule_Done();
}

TEST_F(Session, TheLocalPlayerItsSideAndTheModifierKeysAreTakenAtTheEndOfLoading) {
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  EXPECT_EQ(g_game.local_player, 0u);
  EXPECT_EQ(g_game.local_side_bit, 1u << g_players[0].side);
  EXPECT_EQ(g_selection.last_click_time, g_game.start_time - 10000) << "the next click is never a double click";
  const struct {
    std::vector<int> held;
    uint8_t keys;
  } cases[] = {
      {{}, 0},
      {{SCAN_LEFT_SHIFT}, 1},
      {{SCAN_RIGHT_SHIFT}, 1},
      {{SCAN_LEFT_ALT | 0x80}, 2},
      {{SCAN_LEFT_CONTROL}, 4},
      {{SCAN_LEFT_CONTROL | 0x80, SCAN_LEFT_ALT, SCAN_RIGHT_SHIFT}, 7},
  };
  for (const auto& c : cases) {
    std::fill(std::begin(g_key_state), std::end(g_key_state), 0);
    for (int scan : c.held) g_key_state[scan] = 0x80;
    interface_input_pump();
    EXPECT_EQ(g_game.modifier_keys, c.keys);
  }
  std::fill(std::begin(g_key_state), std::end(g_key_state), 0);
  KorModule_Done();
}

}  // namespace
