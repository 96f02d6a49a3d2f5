// The in-game menu in the running demo session: opening, pause and placement, keys and
// pages, the slide, the quit, save and load requests, and the options it stores.
#include <gtest/gtest.h>

#include <string>

#include "controls/commands/command_queue.h"
#include "controls/game_menu.h"
#include "controls/menu/game_menu_panel.h"
#include "controls/menu/menu_options.h"
#include "controls/menu/player_drop.h"
#include "engine/files/rs2_writer.h"
#include "engine/input/input.h"
#include "engine/net/net_driver.h"
#include "engine/net/net_session_calls.h"
#include "engine/sound/sound_bank.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "interface/boxes/message_box.h"
#include "interface/text/message_log.h"
#include "interface/widgets/list_box.h"
#include "interface/widgets/menu_widgets.h"
#include "interface/windows/window_manager.h"
#include "platform/display/virtual_keys.h"
#include "tests/demo/session_fixture.h"
#include "world/players/players.h"

namespace {

using namespace session_fixture;

// Used both as the panel's window id in window_find_by_id and as the source of its control events
// in press(), so the two must agree.
constexpr uint32_t MENU = make_tag("MENU");

// Starting the module is left to each test and not done in SetUp, because some tests must put
// files into the demo folder first, such as a menu pack or saved games.
class GameMenu : public SessionTest {
 protected:
  void start() {
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    ASSERT_TRUE(play_until_running());
  }
  // The module shuts down before the base fixture takes its own session state away.
  void TearDown() override {
    KorModule_Done();
    SessionTest::TearDown();
  }
  // Gives null once the menu is closed. Ask again after each frame that may close it; a kept
  // pointer would not show the change.
  static GAME_MENU* menu() { return game_menu_object(); }
  // One frame after ms; the recording renderer has no screen, so the windows' tick
  // (the menu's page change) runs here.
  static void frame(uint32_t ms) {
    // The clock moves first, so the turn and the window tick that follow both see ms as elapsed
    // time.
    g_now += ms;
    EXPECT_EQ(KorModule_Play(), 1);
    windows_update(0);
  }
  // Frames until the menu stands open (or is gone); false when it never settles.
  bool settle(int most = 40) {
    // The frame comes before the check on purpose. A key or button queued while the menu stands
    // open needs one frame to start the closing slide; checking first would return at once with
    // the old page. The default of 40 frames of 40 ms gives 1600 ms, ample for a closing and an
    // opening slide of about 192 ms each.
    for (int i = 0; i < most; ++i) {
      frame(40);
      if (!menu() || menu()->slide_state == SLIDE_OPEN) return true;
    }
    return false;
  }
  static void press_key(uint32_t code) { input_event_push(INPUT_ID_KEYBOARD, code, 0, 0); }
  // Queues what a click on control id would send. Nothing happens until the next frame takes the
  // event, and the same id means different things on different pages.
  static void press(int32_t id) { input_event_push(INPUT_ID_CONTROL, MENU, uint32_t(id), 0); }
  // Reads the ini file itself rather than the running game's variables, so a match proves that the
  // option was really written out.
  std::string setting_text(const char* key) {
    char value[256] = {};
    plat_profile_get_string("Settings", key, "", value, sizeof value, ini().c_str());
    return value;
  }
};

TEST_F(GameMenu, OpeningPausesSinglePlayPlacesThePanelAndClosingGivesEverythingBack) {
  start();
  // The whole word is kept, not just the menu's bit, so the check after closing also catches a
  // change to some other pause reason.
  const uint32_t before = g_game.pause_flags;
  ASSERT_EQ(game_menu_open(0), 1);
  EXPECT_EQ(g_game.pause_flags & PAUSE_BY_MENU, PAUSE_BY_MENU);
  PANEL* panel = dynamic_cast<PANEL*>(window_find_by_id(MENU));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->z, 305);
  EXPECT_EQ(panel->modal, 1);
  // 480 x 352 on 1024 x 768: centred on 16 and 8.
  EXPECT_EQ(panel->left, ((1024 - 480) / 2) & ~15);
  // (1024 - 480) / 2 is 272 and (768 - 352) / 2 is 208. Both are already multiples of 16 and 8, so
  // the masks change nothing at this screen size.
  EXPECT_EQ(panel->top, ((768 - 352) / 2) & ~7);
  // The menu holds four overlays on the places directly above its panel, z + 1 to z + 4. They must
  // appear with it and be gone after it closes.
  for (int z = 306; z <= 309; ++z) EXPECT_NE(overlay_find_by_priority(z), nullptr) << z;
  // A second open keeps the first menu.
  EXPECT_EQ(game_menu_open(5), 1);
  // The second open asked for page 5 and still returned 1, but the target stays on the main page:
  // its argument is ignored while a menu exists.
  EXPECT_EQ(menu()->target_page, PAGE_MAIN);
  ASSERT_TRUE(settle());
  EXPECT_EQ(menu()->page, PAGE_MAIN);
  // The world stands while the menu is open.
  const uint32_t tick = g_game.game_tick;
  for (int i = 0; i < 5; ++i) frame(40);
  EXPECT_EQ(g_game.game_tick, tick);
  // The toolkit's deletion request frees the menu.
  input_event_push(INPUT_ID_CONTROL, MENU, uint32_t(-1), -1);
  // A single frame is enough here, since the deletion request does not wait for a closing slide.
  frame(40);
  EXPECT_FALSE(game_menu_is_open());
  EXPECT_EQ(g_game.pause_flags, before);
  for (int z = 306; z <= 309; ++z) EXPECT_EQ(overlay_find_by_priority(z), nullptr) << z;
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(GameMenu, ATakenZMovesTheMenuUpToTheFirstFreeOne) {
  start();
  OVERLAY blocker;
  overlay_show(&blocker, 308);   // z 305 is free, but its overlays would meet this one
  ASSERT_EQ(game_menu_open(0), 1);
  // The overlays need z + 1 to z + 4 free. From 305, 306 or 307 that range includes 308, so 308 is
  // the first fit, with its overlays on 309 to 312. The panel itself may share its z with an
  // overlay.
  EXPECT_EQ(window_find_by_id(MENU)->z, 308);
  game_menu_close();
  overlay_hide(&blocker);
  // A window at 305 itself: the next z, whose four overlay places are free.
  PANEL other;
  const int32_t rect[4] = {0, 0, 63, 63};
  // Now a window and not an overlay holds 305. The menu steps up by one, and its overlay places
  // move along to 307 to 310.
  ASSERT_EQ(other.create(make_tag("OTHR"), rect, 305, 0, 0), 1);
  ASSERT_EQ(game_menu_open(0), 1);
  EXPECT_EQ(window_find_by_id(MENU)->z, 306);
  for (int z = 307; z <= 310; ++z) EXPECT_NE(overlay_find_by_priority(z), nullptr) << z;
  game_menu_close();
  other.destroy();
}

TEST_F(GameMenu, ABadMenuPackOpensNothing) {
  // A whole pack whose records are all empty: the first one the menu needs is missing.
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(rs2_encode(std::vector<std::vector<uint8_t>>(48), bytes, error, 4)) << error;
  // Written before start(), so the module never runs with the intact pack.
  write_bytes(demo_.path() / "data" / "menu.dat", bytes);
  start();
  const uint32_t before = g_game.pause_flags;
  const uint32_t seen = reports();
  EXPECT_EQ(game_menu_open(0), 0);
  EXPECT_FALSE(game_menu_is_open());
  // A failed open must not leave the menu's pause bit set, as there would be no menu whose closing
  // could clear it.
  EXPECT_EQ(g_game.pause_flags, before);
  EXPECT_EQ(window_find_by_id(MENU), nullptr);
  // Compared with the count taken after start(), so that only the failed open can account for the
  // rise.
  EXPECT_GT(reports(), seen);
  EXPECT_EQ(std::string(error_report_trace().last_tag), "I_GRAPH");
}

// The slide lasts (frame height + frame width) / 4 ms; input waits for it.
TEST_F(GameMenu, TheSlideTakesItsTimeAndInputWaitsForIt) {
  start();
  ASSERT_EQ(game_menu_open(0), 1);
  // The slide's time runs from this frame, not from game_menu_open, which is why the full duration
  // is still ahead below.
  frame(1);
  ASSERT_EQ(menu()->slide_state, SLIDE_OPENING);
  const int32_t travel = game_menu_slide_travel(menu());
  EXPECT_EQ(travel, 320 + 447);
  // Escape while sliding is dropped.
  press_key(KEY_ESCAPE);
  // Rounded up: 767 / 4 is 191.75, so the slide needs 192 ms. After 191 ms it has covered 764 and
  // is still opening; one more millisecond gives 768 and ends it.
  const uint32_t slide_ms = uint32_t((travel + 3) / 4);
  frame(slide_ms - 1);
  EXPECT_EQ(menu()->slide_state, SLIDE_OPENING);
  frame(1);
  EXPECT_EQ(menu()->slide_state, SLIDE_OPEN);
  // Escape on the open main page would close the menu, so its still being open shows that the key
  // was dropped and not kept for later.
  EXPECT_TRUE(game_menu_is_open());
  // Closing to the next page ends in state 0 and opens the page again.
  press(104);
  frame(1);
  EXPECT_EQ(menu()->slide_state, SLIDE_CLOSING);
  frame(slide_ms);
  // The page changes one frame after the closing slide ends, so the closed state can be seen for
  // one frame with the menu still there.
  EXPECT_EQ(menu()->slide_state, SLIDE_CLOSED);
  frame(1);
  EXPECT_EQ(menu()->page, PAGE_SOUND);
  EXPECT_EQ(menu()->slide_state, SLIDE_OPENING);
}

TEST_F(GameMenu, KeysAndButtonsMoveBetweenThePages) {
  start();
  // One round: open on a page (0 is the main page), send one key or button, and compare where the
  // menu ends up.
  struct CASE {
    int32_t open_on;
    int32_t button;       // -1 Escape, -2 Enter
    int32_t page_after;   // 0: closed
  };
  const CASE cases[] = {
      {0, -1, 0},                                   // Escape on main presses 101
      {PAGE_SOUND, -1, 0},                          // opened on a page: back closes
      {PAGE_SAVE, 101, 0},
      {PAGE_BRIEFING, -2, 0},                       // Enter presses 100
      {0, 102, PAGE_SAVE},  {0, 103, PAGE_LOAD},  {0, 104, PAGE_SOUND}, {0, 105, PAGE_DISPLAY},
      {0, 106, PAGE_GAME},  {0, 107, PAGE_BRIEFING}, {0, 108, PAGE_QUIT},
  };
  for (const CASE& c : cases) {
    ASSERT_EQ(game_menu_open(c.open_on), 1);
    ASSERT_TRUE(settle());
    if (c.button == -1) press_key(KEY_ESCAPE);
    else if (c.button == -2) press_key(KEY_RETURN);
    else press(c.button);
    // Serves both outcomes, as settle() returns true when the menu is gone as well as when the
    // next page stands open.
    ASSERT_TRUE(settle());
    if (c.page_after == 0) {
      EXPECT_FALSE(game_menu_is_open()) << c.open_on << " " << c.button;
    } else {
      ASSERT_TRUE(game_menu_is_open());
      EXPECT_EQ(menu()->page, c.page_after) << c.button;
      // Escape on a sub-page without 101 presses 100: back to main.
      if (c.page_after == PAGE_SOUND) {
        // The same key closed the menu in the second case, where the sound page was opened
        // directly. Here the page was reached from the main page, so back leads there.
        press_key(KEY_ESCAPE);
        ASSERT_TRUE(settle());
        EXPECT_EQ(menu()->page, PAGE_MAIN);
      }
      game_menu_close();
    }
  }
  EXPECT_EQ(g_game.pause_flags & PAUSE_BY_MENU, 0u);
}

TEST_F(GameMenu, EntriesFollowThePlayModeAndTheLocalPlayersState) {
  start();
  ASSERT_EQ(game_menu_open(0), 1);
  ASSERT_TRUE(settle());
  // Looks the control up in the current menu at each call, so it stays usable after the menu is
  // closed and opened again. It needs an open menu that has a button with this id.
  auto enabled = [&](int32_t id) { return dynamic_cast<MN_PBUTTON*>(panel_find_control(menu(), id))->enabled; };
  EXPECT_EQ(enabled(102), 1);
  EXPECT_EQ(enabled(103), 1);
  game_menu_close();
  // Changed while no menu is open, so the next one is built with the new state. A local player who
  // is present but not PLAYER_HUMAN cannot save.
  g_players[0].state = PLAYER_PRESENT;
  ASSERT_EQ(game_menu_open(0), 1);
  ASSERT_TRUE(settle());
  EXPECT_EQ(enabled(102), 0);
  game_menu_close();
  g_players[0].state = PLAYER_HUMAN;
}

// The briefing page wraps the demo's description, without the tail after '#'; a megabyte
// of newlines is bounded by the briefing's line limit.
TEST_F(GameMenu, TheBriefingPageShowsTheWrappedDescription) {
  start();
  ASSERT_EQ(game_menu_open(PAGE_BRIEFING), 1);
  ASSERT_TRUE(settle());
  const auto* briefing = dynamic_cast<MN_BRIEFING*>(panel_find_control(menu(), 7));
  ASSERT_NE(briefing, nullptr);
  std::string all;
  // The bar marks each line end, so finding the title with a bar behind it also proves that the
  // wrapping breaks right after it.
  for (int32_t i = 0; i < briefing->strings.count; ++i) all += std::string(briefing->strings.strings[i]) + "|";
  EXPECT_NE(all.find("OPERATION RIVER CROSSING|"), std::string::npos) << all;
  EXPECT_EQ(all.find("NOTES"), std::string::npos) << all;
  EXPECT_EQ(briefing->row_count, 9);
  game_menu_close();
}

// quit kinds 1, 3, 4, 5 and 7: leave kinds 3, 3, 0, 1 and none.
TEST_F(GameMenu, QuitKindsGiveTheirLeaveKinds) {
  start();
  const struct {
    int32_t kind;
    int32_t leave;
  } cases[] = {{7, -1}, {1, 3}, {3, 3}, {4, 0}, {5, 1}};
  for (const auto& c : cases) {
    // Reset every time. Kind 7 must leave the -1 untouched, and kinds 1 and 3 both give 3, so a
    // leftover value could hide a request that did nothing.
    g_game.game_mode->leave_kind = -1;
    menu_request_quit(c.kind);
    EXPECT_EQ(g_game.game_mode->leave_kind, c.leave) << c.kind;
  }
}

TEST_F(GameMenu, TheQuitPageAsksAndItsYesLeavesThroughTheStream) {
  start();
  ASSERT_EQ(game_menu_open(PAGE_QUIT), 1);
  ASSERT_TRUE(settle());
  press(102);
  frame(40);
  ASSERT_NE(window_find_by_id(make_tag("mbEX")), nullptr);
  // Button 102 of the quit page stands for kind 3. It is only remembered while the box asks; the
  // leave kind 3 follows after the answer.
  EXPECT_EQ(menu()->quit_kind, 3);
  press_key(KEY_RETURN);   // the box answers 1
  frame(40);
  frame(40);
  EXPECT_FALSE(game_menu_is_open());
  EXPECT_EQ(message_boxes_open(), 0);
  EXPECT_EQ(g_game.game_mode->leave_kind, 3);
  // The leave kind alone does not end the session: turns must go on running until the local player
  // is removed.
  EXPECT_GT(play_until_local_player_removed(), 0);
}

TEST_F(GameMenu, SavingANewNameQueuesAtOnceAndAnExistingOneAsksFirst) {
  start();
  ASSERT_EQ(game_menu_open(PAGE_SAVE), 1);
  ASSERT_TRUE(settle());
  auto* edit = dynamic_cast<MN_EDITBOX*>(panel_find_control(menu(), 10));
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(mn_editbox_set_text(edit, "NEWONE"), 1);
  // Emptied after the page has opened, so the search below finds only what the save button queued.
  g_user_client.count = 0;
  press(100);
  frame(40);
  frame(40);
  EXPECT_FALSE(game_menu_is_open());
  // The save need not be the first entry, so all are searched. The file name starts at byte 16 of
  // the save block and carries the added extension: NEWONE becomes NEWONE.sss.
  bool saved = false;
  for (uint32_t i = 0; i < g_user_client.count; ++i)
    saved |= g_user_client.entries[i].code == CMD_SESSION && g_user_client.entries[i].x == SESSION_SAVE &&
             std::string(reinterpret_cast<const char*>(g_user_client.entries[i].save_block) + 16) == "NEWONE.sss";
  EXPECT_TRUE(saved);
  // An existing name: the box asks; No saves nothing.
  fs::create_directories(demo_.path() / "saves");
  // Only the file's existence matters for the question; its three bytes are never loaded.
  write_bytes(demo_.path() / "saves" / "OLD.sss", {1, 2, 3});
  ASSERT_EQ(game_menu_open(PAGE_SAVE), 1);
  ASSERT_TRUE(settle());
  edit = dynamic_cast<MN_EDITBOX*>(panel_find_control(menu(), 10));
  ASSERT_EQ(mn_editbox_set_text(edit, "OLD"), 1);
  const uint32_t queued = g_user_client.count;
  press(100);
  frame(40);
  ASSERT_NE(window_find_by_id(make_tag("mbOV")), nullptr);
  press_key(KEY_ESCAPE);   // answer 2
  frame(40);
  frame(40);
  EXPECT_TRUE(game_menu_is_open());
  // An unchanged count shows that refusing queued no command, and the menu stays open for another
  // name.
  EXPECT_EQ(g_user_client.count, queued);
  game_menu_close();
}

TEST_F(GameMenu, TheLoadPageLoadsAndDeletesExactlyTheListedFile) {
  fs::create_directories(demo_.path() / "saves");
  write_bytes(demo_.path() / "saves" / "A.sss", {1});
  write_bytes(demo_.path() / "saves" / "a.b.sss", {2});
  // Files written one after the other could get the same time stamp. Ten seconds between them fix
  // the newest-first order that the row numbers below rely on.
  fs::last_write_time(demo_.path() / "saves" / "a.b.sss",
                      fs::last_write_time(demo_.path() / "saves" / "A.sss") + std::chrono::seconds(10));
  start();
  ASSERT_EQ(game_menu_open(PAGE_LOAD), 1);
  ASSERT_TRUE(settle());
  ASSERT_EQ(menu()->saves.size(), 2u);
  EXPECT_EQ(menu()->saves[0].file, "a.b.sss");   // newest first
  EXPECT_EQ(menu()->saves[0].shown, "A");
  auto* list = dynamic_cast<MN_LISTBOX*>(panel_find_control(menu(), 11));
  ASSERT_NE(list, nullptr);
  // Delete without a selection does nothing.
  press(102);
  frame(40);
  EXPECT_EQ(window_find_by_id(make_tag("mbRM")), nullptr);
  // Row 0 is a.b.sss. Its inner dot makes it a good test that the file deleted is the listed one
  // and not a name rebuilt from the shown text.
  mn_listbox_select(list, 0);
  press(102);
  frame(40);
  ASSERT_NE(window_find_by_id(make_tag("mbRM")), nullptr);
  press_key(KEY_RETURN);
  frame(40);
  frame(40);
  EXPECT_FALSE(fs::exists(demo_.path() / "saves" / "a.b.sss"));
  EXPECT_TRUE(fs::exists(demo_.path() / "saves" / "A.sss"));
  ASSERT_EQ(menu()->saves.size(), 1u);
  // Loading names the entry's own file.
  mn_listbox_select(list, 0);
  // With a.b.sss gone, row 0 is now A.sss. Loading hands over the name without its extension and
  // leaves with kind 2, which none of the quit kinds gives.
  press(100);
  frame(40);
  EXPECT_FALSE(game_menu_is_open());
  EXPECT_STREQ(context_.save_name, "A");
  EXPECT_EQ(g_game.game_mode->leave_kind, 2);
}

// Slider reports: (id, value, flag) -> the stored setting and its effect.
TEST_F(GameMenu, OptionsShowStoreAndApplyTheirSettings) {
  start();
  // The slider runs against the tick length: 60 ms minus 4 ms a step. So 40 ms shows 5 and 24 ms
  // shows 9; 20 ms would be 10 and is held at the maximum of 9.
  struct SHOWN {
    uint32_t tick_ms;
    int32_t shown;
  } ticks[] = {{40, 5}, {60, 0}, {24, 9}, {20, 9}};
  for (const SHOWN& t : ticks) {
    g_game.tick_ms = t.tick_ms;
    MN_SLIDER_SETTINGS s{};
    menu_read_options(OPTION_TICK, &s);
    EXPECT_EQ(s.value, t.shown) << t.tick_ms;
    EXPECT_EQ(s.maximum, 9);
  }
  // The same rule backwards: 60 - 2 * 4 = 52.
  menu_write_option(OPTION_TICK, 2, 0);
  EXPECT_EQ(g_game.tick_ms, 52u);
  EXPECT_EQ(setting_text("TickLength"), "52");
  // In network play the tick length cannot be changed from here: step 9 would give 24 ms, but 52
  // stays.
  g_game.network_play = 1;
  menu_write_option(OPTION_TICK, 9, 0);
  EXPECT_EQ(g_game.tick_ms, 52u);
  g_game.network_play = 0;

  // Zero is silence and is stored as 0; other positions are stored with 25 added, so 1 gives 26
  // and 75 gives the full 100.
  const struct {
    int32_t v;
    const char* stored;
  } volumes[] = {{0, "0"}, {1, "26"}, {75, "100"}};
  for (const auto& c : volumes) {
    menu_write_option(OPTION_MUSIC_VOLUME, c.v, 1);
    EXPECT_EQ(setting_text("MusicVolume"), c.stored) << c.v;
  }
  EXPECT_FLOAT_EQ(g_sound.music_volume, 1.0f);
  MN_SLIDER_SETTINGS s{};
  menu_read_options(OPTION_MUSIC_VOLUME, &s);
  EXPECT_EQ(s.value, 75);

  // Brightness is stored as the position plus 50, and reading takes the 50 off again: 30 gives 80,
  // and 70 gives 120 and back.
  menu_write_option(OPTION_INTERFACE_BRIGHTNESS, 30, 0);
  EXPECT_EQ(setting_text("Brightness0"), "80");
  menu_write_option(OPTION_MAP_BRIGHTNESS, 70, 0);
  EXPECT_EQ(setting_text("Brightness1"), "120");
  menu_read_options(OPTION_MAP_BRIGHTNESS, &s);
  EXPECT_EQ(s.value, 70);

  // The message time is stored only with the flag.
  menu_write_option(OPTION_MESSAGE_TIME, 3000, 0);
  EXPECT_NE(g_message_log.display_time, 5000);
  // The stored time is the slider value plus 2000, so 3000 becomes 5000.
  menu_write_option(OPTION_MESSAGE_TIME, 3000, 1);
  EXPECT_EQ(g_message_log.display_time, 5000);
  EXPECT_EQ(setting_text("MessageTime"), "5000");

  // Scroll speed has an offset of 8: position 10 is stored as 18.
  menu_write_option(OPTION_EDGE_SCROLL, 10, 0);
  EXPECT_EQ(g_window_manager.edge_scroll_speed, 18);
  EXPECT_EQ(setting_text("EdgeScrollSpeed"), "18");

  menu_write_check(OPTION_REVERSE_STEREO, 1);
  EXPECT_EQ(g_sound_device->reverse_pan, 1);
  EXPECT_EQ(menu_read_check(OPTION_REVERSE_STEREO), 1);
  menu_write_check(62, 1);
  EXPECT_EQ(menu_read_check(62), 1);
  EXPECT_EQ(menu_read_check(61), 0);
  // Checks 62 and 63 exclude each other: setting 63 clears 62 without a separate write.
  menu_write_check(63, 1);
  EXPECT_EQ(menu_read_check(62), 0);

  EXPECT_EQ(cd_track_count(), 10);
  setting("CdTracks", "40");
  // The count is capped, so a setting of 40 yields 32.
  EXPECT_EQ(cd_track_count(), 32);
}

TEST_F(GameMenu, TheDropPanelTakesTheMenusPlaceAndKeepsItsDeadline) {
  start();
  ASSERT_EQ(game_menu_open(0), 1);
  open_player_drop();
  EXPECT_FALSE(game_menu_is_open());
  EXPECT_EQ(g_game.pause_flags & PAUSE_BY_MENU, 0u);
  auto* panel = dynamic_cast<PLAYER_DROP_PANEL*>(window_find_by_id(make_tag("PDRP")));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->z, 50);
  EXPECT_EQ(panel->modal, 1);
  const uint32_t deadline = g_player_drop.deadline;
  EXPECT_EQ(deadline, g_now + PDROP_COUNTDOWN_MS);
  g_now += 1000;
  // Opening again a second later must not restart the countdown, or repeated calls could put the
  // deadline off for ever.
  open_player_drop();
  EXPECT_EQ(g_player_drop.deadline, deadline);
  windows_update(0);
  // One of the 60 seconds has passed. The clock counts 25 units a second, so 59000 ms left shows
  // as 1475.
  EXPECT_EQ(panel->clock.value, int32_t(59000 * 25 / 1000));
  // Player 0 has a name row only when bit 0 of the active mask is set, so the check depends on it.
  if (net_active_mask() & 1) {
    EXPECT_NE(panel_find_control(panel, pdrop_name_id(0)), nullptr);
  }
  close_player_drop();
  EXPECT_EQ(window_find_by_id(make_tag("PDRP")), nullptr);
  EXPECT_EQ(g_player_drop.open, 0);
  EXPECT_EQ(reports(), 0u) << last_report();
}

// Between two turns (the windows' tick alone runs the slide): the menu touches nothing
// of the synchronised world.
TEST_F(GameMenu, OpeningSlidingAndOptionsLeaveTheWorldHashAlone) {
  start();
  const uint64_t hash = world_state_hash();
  ASSERT_EQ(game_menu_open(0), 1);
  // KorModule_Play is left out on purpose: a turn would change the world by itself and make the
  // hash useless. Twenty steps of 40 ms are 800 ms, enough to close one page and open the next.
  auto slide = [] {
    for (int i = 0; i < 20; ++i) {
      g_now += 40;
      windows_update(0);
    }
  };
  slide();
  ASSERT_EQ(menu()->slide_state, SLIDE_OPEN);
  // Set directly, since a queued button press would wait for a frame that this test never runs.
  menu()->target_page = PAGE_SOUND;
  slide();
  ASSERT_EQ(menu()->page, PAGE_SOUND);
  menu_write_option(OPTION_EFFECTS_VOLUME, 20, 1);
  menu_write_option(OPTION_KEY_SCROLL, 20, 1);
  menu_write_option(OPTION_MAP_BRIGHTNESS, 20, 1);
  game_menu_close();
  EXPECT_EQ(world_state_hash(), hash);
}

}  // namespace
