// The in-game menu as the play mode, the local player's state and the screen size shape
// it: network play, a player without command, 800 x 600, the hotkeys that open it, the
// headless frame quit, and the results each way out leaves for the front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "controls/commands/command_queue.h"
#include "engine/files/rs2_writer.h"
#include "engine/pictures/palette.h"
#include "engine/sound/sound_bank.h"
#include "controls/game_menu.h"
#include "controls/input_pump.h"
#include "controls/menu/game_menu_panel.h"
#include "controls/menu/menu_options.h"
#include "controls/menu/player_drop.h"
#include "engine/input/input.h"
#include "engine/input/keymap.h"
#include "engine/net/net_session_calls.h"
#include "frontend/results_report.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "game/savegame.h"
#include "interface/text/message_log.h"
#include "interface/widgets/list_box.h"
#include "interface/widgets/menu_widgets.h"
#include "interface/widgets/scroller.h"
#include "interface/windows/window_manager.h"
#include "platform/display/virtual_keys.h"
#include "tests/demo/session_fixture.h"
#include "world/players/players.h"

namespace {

using namespace session_fixture;

constexpr uint32_t MENU = make_tag("MENU");

class GameMenuModes : public SessionTest {
 protected:
  void start() {
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    ASSERT_TRUE(play_until_running());
  }
  void TearDown() override {
    g_game.network_play = 0;
    unsetenv("TOLVAR_AUTOQUIT_FRAMES");
    unsetenv("TOLVAR_TURN_LOG");
    KorModule_Done();
    SessionTest::TearDown();
  }
  static GAME_MENU* menu() { return game_menu_object(); }
  // The interface alone, without a game frame: the input pump and the windows' tick.
  static void interface_frame(uint32_t ms = 40) {
    g_now += ms;
    interface_input_pump();
    windows_update(0);
  }
  // A whole frame of the session, then the windows' tick the recording renderer skips.
  static void frame(uint32_t ms = 40) {
    g_now += ms;
    EXPECT_EQ(KorModule_Play(), 1);
    windows_update(0);
  }
  // Interface frames until the menu stands open (or is gone).
  static bool settle() {
    for (int i = 0; i < 40; ++i) {
      interface_frame();
      if (!menu() || menu()->slide_state == SLIDE_OPEN) return true;
    }
    return false;
  }
  static void press(int32_t id) { input_event_push(INPUT_ID_CONTROL, MENU, uint32_t(id), 0); }
  std::string setting_text(const char* key) {
    char value[256] = {};
    plat_profile_get_string("Settings", key, "", value, sizeof value, ini().c_str());
    return value;
  }
  // A key as the keyboard gives it: down, its character when it has one, up.
  static void key_stroke(int vk, uint32_t character = 0) {
    input_event_push(INPUT_ID_KEYBOARD, INPUT_KEY_DOWN + uint32_t(vk), 0, 0);
    if (character) input_event_push(INPUT_ID_KEYBOARD, character, 0, 0);
    input_event_push(INPUT_ID_KEYBOARD, INPUT_KEY_UP + uint32_t(vk), 0, 0);
  }
  static int32_t enabled(int32_t id) {
    CONTROL* c = panel_find_control(menu(), id);
    if (auto* b = dynamic_cast<MN_PBUTTON*>(c)) return b->enabled;
    if (auto* s = dynamic_cast<MN_SLIDER*>(c)) return s->enabled;
    ADD_FAILURE() << "no button or slider " << id;
    return -1;
  }
  static bool save_queued(const std::string& file) {
    for (uint32_t i = 0; i < g_user_client.count; ++i) {
      const auto& e = g_user_client.entries[i];
      if (e.code == CMD_SESSION && e.x == SESSION_SAVE && e.save_block &&
          std::string(reinterpret_cast<const char*>(e.save_block) + 16) == file)
        return true;
    }
    return false;
  }
  // Types a name into the save page's edit box and presses its save button.
  void save_as(const char* name) {
    auto* edit = dynamic_cast<MN_EDITBOX*>(panel_find_control(menu(), 10));
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(mn_editbox_set_text(edit, name), 1);
    press(100);
    interface_frame();   // the button posts the box's answer
    interface_frame();   // which the menu takes
  }
};

// The same session flagged as network play: the game keeps running, and the entries of
// single play only are disabled.
TEST_F(GameMenuModes, InNetworkPlayTheMenuNeitherPausesNorLoadsAndItsSinglePlayEntriesAreOff) {
  fs::create_directories(demo_.path() / "saves");
  write_bytes(demo_.path() / "saves" / "SINGLE.sss", {1});
  write_bytes(demo_.path() / "saves" / "SHARED.sms", {2});
  start();
  g_game.network_play = 1;
  const uint32_t pause = g_game.pause_flags;
  ASSERT_EQ(game_menu_open(0), 1);
  EXPECT_EQ(g_game.pause_flags, pause);
  ASSERT_TRUE(settle());
  EXPECT_EQ(enabled(102), 1) << "save";
  EXPECT_EQ(enabled(103), 0) << "load";
  press(106);
  ASSERT_TRUE(settle());
  ASSERT_EQ(menu()->page, PAGE_GAME);
  EXPECT_EQ(enabled(OPTION_TICK), 0);
  EXPECT_EQ(enabled(OPTION_EDGE_SCROLL), 1);
  game_menu_close();
  EXPECT_EQ(g_game.pause_flags, pause);

  ASSERT_EQ(game_menu_open(PAGE_QUIT), 1);
  EXPECT_EQ(g_game.pause_flags, pause);
  ASSERT_TRUE(settle());
  EXPECT_EQ(enabled(102), 0) << "the first quit entry";
  EXPECT_EQ(enabled(103), 1);
  EXPECT_EQ(enabled(104), 1);
  game_menu_close();

  // The load page lists the single-play saves; loading one does nothing.
  ASSERT_EQ(game_menu_open(PAGE_LOAD), 1);
  ASSERT_TRUE(settle());
  ASSERT_EQ(menu()->saves.size(), 1u);
  EXPECT_EQ(menu()->saves[0].file, "SINGLE.sss");
  auto* list = dynamic_cast<MN_LISTBOX*>(panel_find_control(menu(), 11));
  ASSERT_NE(list, nullptr);
  mn_listbox_select(list, 0);
  g_game.game_mode->leave_kind = -1;
  context_.save_name[0] = 0;
  press(100);
  interface_frame();
  EXPECT_EQ(context_.save_name[0], 0);
  EXPECT_EQ(g_game.game_mode->leave_kind, -1);
  if (game_menu_is_open()) game_menu_close();

  // Saving writes the network form: an existing ".sms" asks first, a new name queues ".sms".
  ASSERT_EQ(game_menu_open(PAGE_SAVE), 1);
  ASSERT_TRUE(settle());
  g_user_client.count = 0;
  save_as("SHARED");
  EXPECT_NE(window_find_by_id(make_tag("mbOV")), nullptr);
  EXPECT_EQ(g_user_client.count, 0u);
  key_stroke(KEY_ESCAPE, 27);   // No
  interface_frame();
  interface_frame();
  ASSERT_TRUE(game_menu_is_open());
  save_as("SINGLE");   // a single-play save of that name does not count here
  EXPECT_FALSE(game_menu_is_open());
  EXPECT_TRUE(save_queued("SINGLE.sms"));
  EXPECT_EQ(reports(), 0u) << last_report();
}

// A player without command (state 3) can open the save page directly, but its save asks
// for nothing.
TEST_F(GameMenuModes, ASaveOutsideTheLocalPlayersCommandQueuesNothing) {
  start();
  const struct {
    uint8_t state;
    bool saved;
  } cases[] = {{PLAYER_PRESENT, false}, {PLAYER_COMPUTER, false}, {PLAYER_HUMAN, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.state));
    g_players[g_game.local_player].state = c.state;
    g_user_client.count = 0;
    ASSERT_EQ(game_menu_open(PAGE_SAVE), 1);
    ASSERT_TRUE(settle());
    save_as("LATER");
    EXPECT_FALSE(game_menu_is_open());
    EXPECT_EQ(save_queued("LATER.sss"), c.saved);
  }
}

// 800 x 600: the 480 x 352 menu would reach below 600 - 180 when centred, so it sits 160
// pixels above the bottom; the 448 x 320 drop panel likewise.
TEST_F(GameMenuModes, At800By600BothPanelsKeep160PixelsAboveTheBottom) {
  context_.draw->width = 800;
  context_.draw->height = 600;
  start();
  ASSERT_EQ(g_window_manager.screen_height, 600);
  ASSERT_EQ(game_menu_open(0), 1);
  const WINDOW* w = window_find_by_id(MENU);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->left, 160);
  EXPECT_EQ(w->top, 88);
  EXPECT_EQ(w->right, 160 + 479);
  EXPECT_EQ(w->bottom, 88 + 351);
  ASSERT_TRUE(settle());
  EXPECT_EQ(menu()->page, PAGE_MAIN);
  open_player_drop();
  EXPECT_FALSE(game_menu_is_open());
  const WINDOW* drop = window_find_by_id(make_tag("PDRP"));
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->left, 176);
  EXPECT_EQ(drop->top, 120);
  EXPECT_EQ(drop->bottom, 120 + 319);
  close_player_drop();
  EXPECT_EQ(reports(), 0u) << last_report();
}

// Keys as the keyboard sends them: the menu button's key and the page keys open the menu
// on their pages; Escape then leaves it.
TEST_F(GameMenuModes, TheMenuKeysOpenTheirPagesAndEscapeLeaves) {
  start();
  const struct {
    int action;
    int32_t page;
  } cases[] = {{KEYMAP_MENU, PAGE_MAIN}, {KEYMAP_BRIEF, PAGE_BRIEFING}, {KEYMAP_QUIT, PAGE_QUIT},
               {KEYMAP_SAVE, PAGE_SAVE}, {KEYMAP_LOAD, PAGE_LOAD}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    const int vk = plat_vk_from_scan(g_key_bindings[c.action].key);
    ASSERT_NE(vk, 0);
    key_stroke(vk);
    frame();
    frame();   // the menu button posts its press first
    ASSERT_TRUE(game_menu_is_open());
    EXPECT_EQ(g_game.pause_flags & PAUSE_BY_MENU, PAUSE_BY_MENU);
    ASSERT_TRUE(settle());
    EXPECT_EQ(menu()->page, c.page);
    // A second stroke of the same key does not open another menu over it.
    key_stroke(vk);
    interface_frame();
    EXPECT_EQ(menu()->page, c.page);
    key_stroke(KEY_ESCAPE, 27);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(game_menu_is_open());
    EXPECT_EQ(g_game.pause_flags & PAUSE_BY_MENU, 0u);
  }
  EXPECT_EQ(reports(), 0u) << last_report();
}

// The headless frame quit asks as the quit page does, through the stream: the side
// result goes into the next block this machine sends and runs with that turn, not in the
// quit frame; the leave command it queues runs in the turn after, which removes the player
// and is the last turn the trace shows.
TEST_F(GameMenuModes, TheFrameQuitLeavesThroughTheNextTurn) {
  const fs::path log = demo_.path() / "turns.log";
  setenv("TOLVAR_TURN_LOG", log.c_str(), 1);
  setenv("TOLVAR_AUTOQUIT_FRAMES", "6", 1);
  start();
  auto turns_run = [] { return uint32_t(uint16_t(net_machine().drv.store.turn - 1)); };
  int quit_frame = -1;
  uint32_t playing = 0, result_turn = 0, removed_turn = 0;
  for (int i = 1; i <= 40 && !removed_turn; ++i) {
    g_now += 40;
    ASSERT_EQ(KorModule_Play(), 1);
    if (quit_frame < 0 && g_game.game_mode->leave_kind == 3) {
      quit_frame = i;
      playing = turns_run() + 1;
      EXPECT_EQ(g_players[0].state, PLAYER_HUMAN) << "the result ran in the quit frame itself";
    }
    if (!result_turn && g_players[0].state != PLAYER_HUMAN) result_turn = turns_run();
    if (g_players[0].state == PLAYER_REMOVED) removed_turn = turns_run();
  }
  ASSERT_EQ(quit_frame, 6);
  EXPECT_EQ(result_turn, playing + 1) << "the turn after the one being played";
  EXPECT_EQ(removed_turn, result_turn + 1);
  const std::string text = read_text(log);
  EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '\n')), size_t(removed_turn));
  const size_t last_line = text.rfind('\n', text.size() - 2) + 1;
  EXPECT_EQ(text.substr(last_line).rfind("turn " + std::to_string(removed_turn) + " players 0 hash ", 0), 0u) << text;
  for (int i = 0; i < 10; ++i) {
    g_now += 40;
    KorModule_Play();
  }
  EXPECT_EQ(read_text(log), text) << "turns ran after the leave";
}

// The message-time slider dragged with the mouse: its reports while and after dragging
// store nothing; the report with the flag, which the slider sends when its page goes,
// stores and applies the time even though the menu is sliding to the next page by then.
TEST_F(GameMenuModes, TheMessageTimeIsStoredWhenItsPageIsLeft) {
  start();
  ASSERT_EQ(game_menu_open(0), 1);
  ASSERT_TRUE(settle());
  press(105);
  ASSERT_TRUE(settle());
  ASSERT_EQ(menu()->page, PAGE_DISPLAY);
  auto* slider = dynamic_cast<MN_SLIDER*>(panel_find_control(menu(), OPTION_MESSAGE_TIME));
  ASSERT_NE(slider, nullptr);
  ASSERT_GT(slider->inner_width(), 1);
  const int32_t before = g_message_log.display_time;
  const int32_t x = slider->track[0] + slider->inner_width() / 2, y = (slider->hit_area[1] + slider->hit_area[3]) / 2;
  input_event_push(MENU, REGION_LEFT_DOWN, x, y);
  interface_frame();
  const int32_t v = slider->value;
  ASSERT_GT(v, 0);
  input_event_push(MENU, REGION_LEFT_UP, x, y);
  interface_frame();
  interface_frame();
  EXPECT_EQ(g_message_log.display_time, before);
  EXPECT_EQ(setting_text("MessageTime"), "");
  press(100);
  ASSERT_TRUE(settle());
  ASSERT_EQ(menu()->page, PAGE_MAIN);
  EXPECT_EQ(g_message_log.display_time, v + 2000);
  EXPECT_EQ(setting_text("MessageTime"), std::to_string(v + 2000));
  game_menu_close();
}

// The sound page's track list: one line per track offered, marked from the track mask;
// a click on the selected line flips its mark, and the back button makes the marks the mask.
TEST_F(GameMenuModes, TheTrackListShowsAndSetsTheTrackMask) {
  start();
  music_track_mask_set(0b101u | 1u << 20);
  ASSERT_EQ(game_menu_open(PAGE_SOUND), 1);
  ASSERT_TRUE(settle());
  auto* list = dynamic_cast<MN_LISTBOX*>(panel_find_control(menu(), 10));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->strings.count, cd_track_count());
  ASSERT_EQ(cd_track_count(), 10);
  EXPECT_STREQ(list->strings.strings[0], "\2 Track 1");
  EXPECT_STREQ(list->strings.strings[1], "\1 Track 2");
  EXPECT_STREQ(list->strings.strings[2], "\2 Track 3");
  EXPECT_STREQ(list->strings.strings[9], "\1 Track 10");
  // Two clicks on the second row: the first selects it, the second flips it.
  const int32_t* row = panel_rect_at(menu(), 12);
  ASSERT_NE(row, nullptr);
  for (int i = 0; i < 2; ++i) {
    input_event_push(MENU, REGION_LEFT_DOWN, row[0] + 2, row[1] + 2);
    input_event_push(MENU, REGION_LEFT_UP, row[0] + 2, row[1] + 2);
    interface_frame();
  }
  EXPECT_EQ(list->selected_index, 1);
  EXPECT_STREQ(list->strings.strings[1], "\2 Track 2");
  EXPECT_EQ(music_track_mask_get(), 0b101u | 1u << 20) << "the mask waits for the back button";
  press(100);
  ASSERT_TRUE(settle());
  EXPECT_FALSE(game_menu_is_open());
  EXPECT_EQ(music_track_mask_get(), 0b111u);
}

// What the options store, the next session starts with.
TEST_F(GameMenuModes, StoredOptionsHoldInTheNextSession) {
  start();
  menu_write_option(OPTION_TICK, 2, 0);
  menu_write_option(OPTION_EDGE_SCROLL, 10, 0);
  menu_write_option(OPTION_KEY_SCROLL, 40, 0);
  menu_write_option(OPTION_MUSIC_VOLUME, 1, 0);
  menu_write_option(OPTION_EFFECTS_VOLUME, 0, 1);
  menu_write_option(OPTION_INTERFACE_VOLUME, 75, 1);
  menu_write_option(OPTION_MAP_BRIGHTNESS, 120, 0);
  menu_write_option(OPTION_INTERFACE_BRIGHTNESS, 10, 0);
  menu_write_option(OPTION_MESSAGE_TIME, 3000, 1);
  menu_write_check(OPTION_REVERSE_STEREO, 1);
  KorModule_Done();
  copy_mission();
  g_game.tick_ms = 0;
  start();
  EXPECT_EQ(g_game.tick_ms, 52u);
  EXPECT_EQ(g_window_manager.edge_scroll_speed, 18);
  EXPECT_EQ(g_window_manager.key_scroll_speed, 48);
  EXPECT_FLOAT_EQ(g_sound.music_volume, 0.26f);
  EXPECT_FLOAT_EQ(g_sound.world_volume, 0.0f);
  EXPECT_FLOAT_EQ(g_sound.interface_volume, 1.0f);
  EXPECT_EQ(g_message_log.display_time, 5000);
  const struct {
    int32_t id, shown;
  } sliders[] = {{OPTION_TICK, 2},          {OPTION_EDGE_SCROLL, 10},    {OPTION_KEY_SCROLL, 40},
                 {OPTION_MUSIC_VOLUME, 1},  {OPTION_EFFECTS_VOLUME, 0},  {OPTION_INTERFACE_VOLUME, 75},
                 {OPTION_MAP_BRIGHTNESS, 120}, {OPTION_INTERFACE_BRIGHTNESS, 10}, {OPTION_MESSAGE_TIME, 3000}};
  for (const auto& c : sliders) {
    MN_SLIDER_SETTINGS shown{};
    menu_read_options(c.id, &shown);
    EXPECT_EQ(shown.value, c.shown) << c.id;
  }
  EXPECT_EQ(menu_read_check(OPTION_REVERSE_STEREO), 1);
}

// The panel's surface as the screen frame paints it: the cells marked for redraw are drawn
// every frame, then the marks go. Whatever a slide frame leaves must be a whole picture,
// and once the menu stands open its surface is what a whole draw of the open page gives.
TEST_F(GameMenuModes, EverySlideFrameIsDrawnWholeAndTheOpenMenuShowsItsPage) {
  // Sprites into memory as a box of one colour per picture, within the target's clip.
  context_.draw->op.blit_sprite_to = [](int x, int y, const RLE_SPRITE* sprite, const void*, const BLIT_TARGET* t) {
    const uint16_t colour = uint16_t(reinterpret_cast<uintptr_t>(sprite) >> 4) | 1;
    const int x1 = std::max(x + sprite->dx, t->clip_left), y1 = std::max(y + sprite->dy, t->clip_top);
    const int x2 = std::min(x + sprite->dx + sprite->width_m1, t->clip_right);
    const int y2 = std::min(y + sprite->dy + int(sprite->height) - 1, t->clip_bottom);
    for (int row = y1; row <= y2; ++row)
      for (int col = x1; col <= x2; ++col) t->base[size_t(row) * size_t(t->pitch) + size_t(col)] = colour;
  };
  struct Restore {
    DRAW_INTERFACE* draw;
    ~Restore() { draw->op.blit_sprite_to = nullptr; }
  } restore{context_.draw};
  start();
  ASSERT_EQ(game_menu_open(0), 1);
  GAME_MENU* m = menu();
  const size_t pixels = size_t(m->width()) * size_t(m->height());
  auto paint = [&] {
    g_now += 40;
    interface_input_pump();
    windows_update(0);
    m->redraw_dirty();
    dirty_grid_clear(&g_window_manager.window_grid);
  };
  constexpr uint16_t SENTINEL = 0xF81F;
  int slide_frames = 0;
  for (int i = 0; i < 40 && m->slide_state != SLIDE_OPEN; ++i) {
    std::fill(m->surface, m->surface + pixels, SENTINEL);
    paint();
    if (m->slide_state == SLIDE_OPENING) {
      ++slide_frames;
      EXPECT_EQ(std::count(m->surface, m->surface + pixels, SENTINEL), 0) << "slide frame " << i;
    }
  }
  ASSERT_EQ(m->slide_state, SLIDE_OPEN);
  EXPECT_GT(slide_frames, 0);
  paint();
  const std::vector<uint16_t> shown(m->surface, m->surface + pixels);
  // The whole panel drawn afresh, with the frame overlays above it.
  std::fill(m->surface, m->surface + pixels, SENTINEL);
  m->redraw_all();
  m->redraw_dirty();
  dirty_grid_clear(&g_window_manager.window_grid);
  const std::vector<uint16_t> whole(m->surface, m->surface + pixels);
  size_t differ = 0;
  for (size_t k = 0; k < pixels; ++k) differ += shown[k] != whole[k];
  EXPECT_EQ(differ, 0u) << "of " << pixels;
  game_menu_close();
}

// The records of an rs2 file: count, count + 1 offsets, the records.
std::vector<std::vector<uint8_t>> rs2_records(const std::vector<uint8_t>& file) {
  std::vector<std::vector<uint8_t>> out;
  if (file.size() < 4) return out;
  const uint32_t count = u32_at(file, 0);
  for (uint32_t i = 0; i < count && 8 + 4 * size_t(i) < file.size(); ++i) {
    const uint32_t from = u32_at(file, 4 + 4 * size_t(i)), to = u32_at(file, 8 + 4 * size_t(i));
    out.emplace_back(file.begin() + from, file.begin() + to);
  }
  return out;
}

// A menu.dat with one record spoilt opens nothing, reports under I_GRAPH and leaves no
// palette registered: reloading every palette afterwards writes into no freed menu.
TEST_F(GameMenuModes, AMenuPackWithOneBadRecordOpensNothingAndLeavesNoPalette) {
  const fs::path pack = demo_.path() / "data" / "menu.dat";
  const std::vector<std::vector<uint8_t>> good = rs2_records(read_bytes(pack));
  ASSERT_EQ(good.size(), 48u);
  ASSERT_EQ(good[GM_LAYOUT].size(), 67u * 16) << "the game page's table, places 0 to 66";
  start();
  const struct {
    const char* what;
    uint32_t record;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"the game page's table one place short", GM_LAYOUT,
       std::vector<uint8_t>(good[GM_LAYOUT].begin(), good[GM_LAYOUT].end() - 16)},
      {"the background missing", GM_BACKGROUND, {}},
      {"a font where a picture belongs (a picture of no rows)", GM_BACKGROUND, good[GM_BUTTON_FONT]},
      {"the button palette cut short", GM_BUTTON_ACTIVE, std::vector<uint8_t>(good[GM_BUTTON_ACTIVE].begin(),
                                                                              good[GM_BUTTON_ACTIVE].begin() + 6)},
  };
  const uint32_t pause = g_game.pause_flags;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<uint8_t>> records = good;
    records[c.record] = c.bytes;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(rs2_encode(records, bytes, error, 4)) << error;
    write_bytes(pack, bytes);
    const uint32_t seen = reports();
    EXPECT_EQ(game_menu_open(0), 0);
    EXPECT_FALSE(game_menu_is_open());
    EXPECT_EQ(window_find_by_id(MENU), nullptr);
    EXPECT_EQ(g_game.pause_flags, pause);
    EXPECT_GT(reports(), seen);
    EXPECT_EQ(std::string(error_report_trace().last_tag), "I_GRAPH");
    pal_reload_all(PAL_RELOAD_ALL);
  }
  // The whole pack again: the menu opens.
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(rs2_encode(good, bytes, error, 4)) << error;
  write_bytes(pack, bytes);
  EXPECT_EQ(game_menu_open(0), 1);
  game_menu_close();
}

// Each way out of the menu, played to the session's end: the result code the front end
// reads and the name it prints for it.
TEST_F(GameMenuModes, EachWayOutEndsWithItsResultCodeAndTheFrontEndsName) {
  fs::create_directories(demo_.path() / "saves");
  const struct {
    int32_t quit_kind;   // 0: the load page
    int32_t code;
    const char* name;
  } cases[] = {
      {MENU_QUIT_TO_FRONT_END, 6, "left through the in-game menu's first quit entry (single play)"},
      {MENU_QUIT_SECOND, 5, "left through the in-game menu's second quit entry"},
      {MENU_QUIT_RESULT, 2, "defeat"},
      {0, 4, "left to load a saved game"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quit_kind);
    copy_mission();
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    ASSERT_TRUE(play_until_running());
    if (c.quit_kind) menu_request_quit(c.quit_kind);
    else menu_request_load("GAME1");
    EXPECT_GT(play_until_local_player_removed(), 0);
    KorModule_Done();
    EXPECT_EQ(context_.result_code, c.code);
    const std::string text = fe_results_text(context_);
    EXPECT_NE(text.find(std::string(c.name) + " (code " + std::to_string(c.code) + ")"), std::string::npos) << text;
  }
}

}  // namespace
