// The game module's session start and end over the demo data: every start step that
// exists runs without a report, the music plays from the demo disc, a step that fails
// fails the start, and the end takes down exactly what the start set up.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/sound_device.h"
#include "tests/demo/session_fixture.h"
#include "engine/files/files_test_seam.h"
#include "engine/sound/cd_music.h"
#include "engine/input/interface_texts.h"
#include "engine/input/keymap.h"
#include "engine/maths/random.h"
#include "engine/sound/sound_bank.h"
#include "engine/sound/sound_manager.h"
#include "game/game_state.h"
#include "game/session.h"
#include "common/settings_source.h"
#include "platform/sound/cdaudio.h"
#include "platform/system/profile.h"
#include "platform/sound/sound.h"
#include "renderer/draw_interface.h"
#include "engine/input/input.h"
#include "interface/cursor/cursor.h"
#include "interface/panels/buttons.h"
#include "interface/panels/panel.h"
#include "platform/display/virtual_keys.h"
#include "interface/resources/interface_desc.h"
#include "interface/text/message_log.h"
#include "interface/windows/window_manager.h"
#include "tools/mkdemo/interface/demo_audio.h"
#include "tools/mkdemo/interface/demo_texts.h"
#include "platform/sound/sound_test_seam.h"
#include "engine/sound/cd_music_test_seam.h"

namespace {

using namespace session_fixture;

// Nothing of a session is left: no mounts, no texts, no bank, no music worker.
class SessionStart : public SessionTest {
 protected:
  void expect_nothing_left() {
    for (uint32_t s = 0; s < VFS_SOURCES; ++s) EXPECT_EQ(vfs_test_source_state(s), uint32_t(VFS_SOURCE_FREE)) << s;
    EXPECT_EQ(interface_text_count(), 0u);
    EXPECT_EQ(g_sound.scheme_count, 0);
    EXPECT_EQ(g_sound.channel_count, 0);
    EXPECT_FALSE(cd_worker_exists());
  }
};

TEST_F(SessionStart, EveryStepRunsOnTheDemoDataAndTheMusicPlaysFromItsDisc) {
  random_set_states(1, 2);
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  EXPECT_EQ(reports(), 0u) << last_report();
  const uint32_t seeded = random_sync_state();
  // Start block of single play.
  EXPECT_EQ(g_game.network_play, 0);
  EXPECT_EQ(g_game.tick_ms, 40);
  EXPECT_EQ(g_game.ticks_per_turn, 4);
  // Data paths: the folder, then the archive.
  EXPECT_EQ(vfs_test_source_state(0), uint32_t(VFS_SOURCE_DIR));
  EXPECT_EQ(vfs_test_source_state(1), uint32_t(VFS_SOURCE_PACK));
  // Key map and interface texts.
  EXPECT_EQ(g_key_bindings[KEYMAP_PAUSE].key, 0x19);
  EXPECT_EQ(interface_text_count(), demo_interface_texts().size());
  // Sound: the bank of the sound folder, a channel per slot, the music volume, the CD player.
  EXPECT_EQ(g_sound.scheme_count, DEMO_SCHEME_COUNT);
  EXPECT_EQ(g_sound.channel_count, kSlots);
  EXPECT_FLOAT_EQ(g_sound.music_volume, 0.7f);
  ASSERT_TRUE(cd_worker_exists());

  // No frame runs while the players load, so no music poll; the first frames, a second
  // after the start, find the drive stopped and start a track; whichever the playlist
  // picks, the disc has it.
  ASSERT_TRUE(cd_test_sync(5000));
  EXPECT_EQ(g_music.current, -1);
  ASSERT_TRUE(play_until_running());
  EXPECT_EQ(KorModule_Play(), 1);
  ASSERT_GE(g_music.current, 0);
  ASSERT_TRUE(cd_test_sync(5000));
  EXPECT_EQ(plat_cdaudio_test_track(), g_music.current + DEMO_MUSIC_FIRST_CD_TRACK);
  ASSERT_TRUE(cd_test_sync(5000));
  EXPECT_EQ(cd_status(), CD_STATUS_PLAYING);
  EXPECT_EQ(reports(), 0u) << last_report();

  KorModule_Done();
  expect_nothing_left();
  EXPECT_EQ(plat_cdaudio_test_track(), 0) << "the end stops the music";

  // Every mission start seeds the synchronised generator the same way.
  random_set_states(77, 78);
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  EXPECT_EQ(random_sync_state(), seeded);
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(SessionStart, TheStartBlockComesFromTheContextInNetworkPlayAndFromTheSettingOtherwise) {
  const struct {
    const char* what;
    int32_t multiplayer, net_ms, net_ticks;
    const char* tick_setting;   // null: the key is removed
    int ok;
    uint32_t tick_ms, ticks_per_turn;
  } cases[] = {
      {"single play, setting", 0, 90, 9, "55", 1, 55, 4},
      {"single play, no setting", 0, 90, 9, nullptr, 1, 40, 4},
      {"single play, setting below 1 counts as absent", 0, 90, 9, "0", 1, 40, 4},
      {"network play", 1, 50, 3, "55", 1, 50, 3},
      {"network play, no ticks per turn", 1, 50, 0, "55", 0, 0, 0},
      {"network play, no tick length", 1, 0, 4, "55", 0, 0, 0},
  };
  g_module_profile = &profile_;
  framework_set_profile(&profile_);
  settings_read_mode();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    context_.multiplayer = c.multiplayer;
    context_.net_tick_ms = c.net_ms;
    context_.net_ticks_per_turn = c.net_ticks;
    setting("TickLength", c.tick_setting);
    g_game = GAME_STATE{};
    error_report_trace_reset();
    ASSERT_EQ(read_start_block(), c.ok);
    if (!c.ok) {
      EXPECT_STREQ(error_report_trace().last_tag, "SESSION");
      continue;
    }
    EXPECT_EQ(reports(), 0u) << last_report();
    EXPECT_EQ(g_game.network_play, c.multiplayer);
    EXPECT_EQ(g_game.tick_ms, c.tick_ms);
    EXPECT_EQ(g_game.ticks_per_turn, c.ticks_per_turn);
    EXPECT_EQ(g_game.text_library, context_.texts);
  }
}

// The launcher calls Done also after a refused Init: it must take down what the
// start set up before the failing step, and nothing else.
TEST_F(SessionStart, AFailingStepFailsTheStartWithItsReportAndTheEndUndoesTheStepsBefore) {
  const fs::path key_map = demo_.path() / DEMO_DATA_FOLDER / "key.map";
  const std::vector<uint8_t> key_map_bytes = read_bytes(key_map);
  const fs::path curves = demo_.path() / DEMO_DATA_FOLDER / "curvenew";
  const std::vector<uint8_t> curve_bytes = read_bytes(curves);
  const fs::path minimap = demo_.path() / "XCHNG" / "TOGAME" / "map_mini";
  const std::vector<uint8_t> minimap_bytes = read_bytes(minimap);
  const struct {
    const char* what;
    std::function<void()> spoil, mend;
    const char* tag;
    const char* text;   // part of the report
  } cases[] = {
      {"no data path", [&] { setting("DataPath0_0", ""); }, [&] { setting("DataPath0_0", "data\\"); }, "ZRFILE",
       "no datapath"},
      {"no key map", [&] { fs::remove(key_map); }, [&] { write_bytes(key_map, key_map_bytes); }, "ZRFILE", "key.map"},
      {"short curves", [&] { write_bytes(curves, std::vector<uint8_t>(curve_bytes.begin(), curve_bytes.begin() + 200)); },
       [&] { write_bytes(curves, curve_bytes); }, "ZRFILE", "curvenew"},
      {"no sound bank", [&] { setting("SoundFolder", "nosound\\"); }, [&] { setting("SoundFolder", "sound\\"); },
       "SOUND", "nosound"},
      {"no minimap", [&] { fs::remove(minimap); }, [&] { write_bytes(minimap, minimap_bytes); }, "MAP_LOAD",
       "map_mini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    error_report_trace_reset();
    EXPECT_EQ(KorModule_Init(&profile_), 0);
    EXPECT_EQ(reports(), 1u) << last_report();
    EXPECT_STREQ(error_report_trace().last_tag, c.tag);
    EXPECT_NE(std::string(error_report_trace().last_text).find(c.text), std::string::npos) << last_report();
    KorModule_Done();
    expect_nothing_left();
    c.mend();
  }
  // Mended, the same folder starts again.
  error_report_trace_reset();
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

// Of the map's layer files only the minimap fails the start (above); without any other
// the map is read as far as it goes and the mission starts.
TEST_F(SessionStart, AMissingMapLayerOtherThanTheMinimapIsTolerated) {
  for (const char* layer : {"map_rhombs", "map_flags", "map_landnames", "map_objects", "mis_zones", "map_mines"}) {
    SCOPED_TRACE(layer);
    copy_mission();
    fs::remove(demo_.path() / "XCHNG" / "TOGAME" / layer);
    error_report_trace_reset();
    EXPECT_EQ(KorModule_Init(&profile_), 1) << last_report();
    EXPECT_EQ(reports(), 0u) << last_report();
    KorModule_Done();
  }
}

// The whole chain as `make play` runs it: front end, game module, front end again,
// for long enough that the music poll has started a track. A report of any start
// step shows as a "TAG: text" line on the launcher's error output.
TEST(SessionStartRun, TheLauncherRunsTheDemoWithoutAReport) {
  DemoFolder demo;
  ASSERT_TRUE(demo.ok());
  const LaunchResult run = run_tolvar(demo.path(), "TOLVAR_AUTOQUIT_FRAMES=100");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("starting the game module (single play, new mission)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Front end: done"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

// A folder whose name would climb out of the data folder ("..\..\usr\share" read as a
// path) is skipped by the scan: the system's files never fill the file table, and the
// demo plays as without it.
TEST(SessionStartRun, AFolderNameThatClimbsOutOfTheDataFolderIsSkipped) {
  DemoFolder demo;
  ASSERT_TRUE(demo.ok());
  fs::create_directories(demo.path() / DEMO_DATA_FOLDER / "..\\..\\..\\..\\..\\..\\usr\\share");
  const LaunchResult run = run_tolvar(demo.path(), "TOLVAR_AUTOQUIT_FRAMES=100");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Front end: done"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST_F(SessionStart, TheInterfaceLoadsAndTheBottomPanelSitsAtTheFootOfTheScreen) {
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  EXPECT_EQ(reports(), 0u) << last_report();
  // Every named cursor kind is bound; the pack and the panel are there.
  for (int kind = 0; kind < CURSOR_KINDS; ++kind)
    EXPECT_EQ(g_cursor.animations[kind] != nullptr, kind != CURSOR_UNNAMED) << kind;
  EXPECT_NE(interface_font(INTR_MESSAGE_FONT), nullptr);
  WINDOW* panel = window_find_by_id(make_tag("PANL"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->z, 10);
  // In the size of its picture, its last row the screen's.
  const RLE_SPRITE* picture = interface_picture(INTR_PANEL_PICTURE);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(panel->left, 0);
  EXPECT_EQ(panel->right - panel->left + 1, picture->width_m1 + 1);
  EXPECT_EQ(panel->bottom - panel->top + 1, picture->height);
  EXPECT_EQ(panel->bottom, 767);
  // The menu button at rectangle 1 with the menu key (Escape) as its hotkey.
  PANEL* bottom = dynamic_cast<PANEL*>(panel);
  ASSERT_NE(bottom, nullptr);
  PICTURE_BUTTON* menu = dynamic_cast<PICTURE_BUTTON*>(panel_find_control(bottom, 2));
  ASSERT_NE(menu, nullptr);
  const int32_t* rect = panel_rect_at(bottom, 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(menu->x, rect[0]);
  EXPECT_EQ(menu->y, rect[1]);
  EXPECT_EQ(menu->hotkey, KEY_ESCAPE);
  EXPECT_EQ(menu->group, 10);
  uint32_t overlays = 0;
  for (OVERLAY* o = g_window_manager.bottom_overlay; o; o = o->above) overlays += (o->z == 11 || o->z == 12);
  EXPECT_EQ(overlays, 2u);
  KorModule_Done();
  EXPECT_EQ(window_find_by_id(make_tag("PANL")), nullptr);
  for (OVERLAY* o = g_window_manager.bottom_overlay; o; o = o->above) EXPECT_TRUE(o->z != 11 && o->z != 12);
  expect_nothing_left();
}

}  // namespace
