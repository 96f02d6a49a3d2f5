// The game module's session start and end over the demo data: every start step that
// exists runs without a report, the music plays from the demo disc, a step that fails
// fails the start, and the end takes down exactly what the start set up.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/sound_device.h"
#include "demo_fixture.h"
#include "engine/sound/cd_music.h"
#include "engine/input/interface_texts.h"
#include "engine/input/keymap.h"
#include "engine/maths/random.h"
#include "engine/sound/sound_bank.h"
#include "engine/sound/sound_manager.h"
#include "game/game_state.h"
#include "platform/sound/cdaudio.h"
#include "platform/system/profile.h"
#include "platform/sound/sound.h"
#include "renderer/draw_interface.h"
#include "tools/mkdemo/demo_audio.h"
#include "tools/mkdemo/demo_texts.h"
#include "platform/sound/sound_test_seam.h"
#include "engine/sound/cd_music_test_seam.h"

MODULE_EXPORT int KorModule_Init(LAUNCH_PROFILE* profile);
MODULE_EXPORT int KorModule_Play();
MODULE_EXPORT int KorModule_Done();

namespace {

using namespace demo_fixture;

constexpr int kSlots = 16;

// A renderer record without a screen surface: the stand-in then draws no frame.
DRAW_INTERFACE* fake_draw() {
  static DRAW_INTERFACE draw{};
  draw.width = 1024;
  draw.height = 768;
  draw.op.reset_screen_clip = [] {};
  draw.op.set_display_mode = [](int, int) { return 1; };
  draw.op.release_primary = [] {};
  return &draw;
}

// The clock of the sound system and the music poll, moved by the tests.
uint32_t g_now = 50000;
uint32_t fake_clock() { return g_now; }

// The launcher's side of a module load in a demo folder: the profile, the context
// with the renderer, the text table and an open sound device, the folder as current
// directory and as the CD disc's home. Reports are counted from a clean trace.
class SessionStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(demo_.ok());
    saved_dir_ = fs::current_path();
    fs::current_path(demo_.path());
    context_.texts = plat_load_text_library("texts/english.txt");
    ASSERT_NE(context_.texts, nullptr);
    context_.draw = fake_draw();
    open_sound_device();
    context_.sound_device = &device_;
    snprintf(profile_.ini_path, sizeof profile_.ini_path, "%s", ini().c_str());
    profile_.app = &app_;
    profile_.context = &context_;
    plat_cdaudio_set_profile(profile_.ini_path);
    g_now = 50000;
    sound_set_clocks(fake_clock, fake_clock);
    error_report_trace_reset();
  }
  void TearDown() override {
    sound_set_clocks(nullptr, nullptr);
    plat_cdaudio_test_reset();
    for (SOUND_DEVICE_SLOT& slot : slots_)
      if (slot.buffer) plat_sound_release_buffer(slot.buffer);
    plat_sound_release_buffer(device_.primary);
    plat_sound_release(device_.sound);
    g_sound_device = nullptr;
    framework_set_profile(nullptr);
    g_module_profile = nullptr;
    g_module_app = nullptr;
    plat_free_text_library(context_.texts);
    fs::current_path(saved_dir_);
  }

  std::string ini() const { return (demo_.path() / "PolTest.ini").string(); }
  // Writes a [Settings] key; a null value takes the key out of the profile.
  void setting(const char* key, const char* value) {
    if (value) {
      plat_profile_write_string("Settings", key, value, ini().c_str());
      return;
    }
    std::istringstream in(read_text(ini()));
    std::string text, line;
    bool in_settings = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line[0] == '[') in_settings = line.rfind("[Settings]", 0) == 0;
      if (!in_settings || line.rfind(std::string(key) + "=", 0) != 0) text += line + "\n";
    }
    write_bytes(ini(), std::vector<uint8_t>(text.begin(), text.end()));
  }
  uint32_t reports() const { return error_report_trace().count; }
  std::string last_report() const {
    return std::string(error_report_trace().last_tag) + ": " + error_report_trace().last_text;
  }

  // Nothing of a session is left: no mounts, no texts, no bank, no music worker.
  void expect_nothing_left() {
    for (uint32_t s = 0; s < VFS_SOURCES; ++s) EXPECT_EQ(g_vfs_sources[s].state, uint32_t(VFS_SOURCE_FREE)) << s;
    EXPECT_EQ(interface_text_count(), 0u);
    EXPECT_EQ(g_sound.scheme_count, 0);
    EXPECT_EQ(g_sound.channel_count, 0);
    EXPECT_FALSE(cd_worker_exists());
  }

  DemoFolder demo_;
  MODULE_CONTEXT context_{};
  LAUNCH_PROFILE profile_{};
  LAUNCH_APP app_{};

 private:
  // As the launcher opens it: the platform device with its primary buffer playing
  // nothing until the mix asks, and its slots.
  void open_sound_device() {
    ASSERT_EQ(plat_sound_create(&device_.sound), SOUND_OK);
    ASSERT_EQ(plat_sound_create_primary(device_.sound, &device_.primary), SOUND_OK);
    ASSERT_EQ(plat_sound_set_format(device_.primary, 2, 22050, 16), SOUND_OK);
    for (SOUND_DEVICE_SLOT& slot : slots_) slot = SOUND_DEVICE_SLOT{nullptr, -10000, 0, -10000, nullptr, 0};
    device_.slot_count = kSlots;
    device_.slots = slots_;
    device_.master_floor = -10000;
  }

  SOUND_DEVICE device_{};
  SOUND_DEVICE_SLOT slots_[kSlots] = {};
  fs::path saved_dir_;
};

TEST_F(SessionStart, EveryStepRunsOnTheDemoDataAndTheMusicPlaysFromItsDisc) {
  random_set_states(1, 2);
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  EXPECT_EQ(reports(), 0u) << last_report();
  const uint32_t seeded = random_sync_state();
  // Start block of single play.
  EXPECT_EQ(g_game.multiplayer, 0);
  EXPECT_EQ(g_game.tick_ms, 40);
  EXPECT_EQ(g_game.ticks_per_turn, 4);
  // Data paths: the folder, then the archive.
  EXPECT_EQ(g_vfs_sources[0].state, uint32_t(VFS_SOURCE_DIR));
  EXPECT_EQ(g_vfs_sources[1].state, uint32_t(VFS_SOURCE_PACK));
  // Key map and interface texts.
  EXPECT_EQ(g_key_bindings[KEYMAP_PAUSE].key, 0x19);
  EXPECT_EQ(interface_text_count(), demo_interface_texts().size());
  // Sound: the bank of the sound folder, a channel per slot, the music volume, the CD player.
  EXPECT_EQ(g_sound.scheme_count, DEMO_SCHEME_COUNT);
  EXPECT_EQ(g_sound.channel_count, kSlots);
  EXPECT_FLOAT_EQ(g_sound.music_volume, 0.7f);
  ASSERT_TRUE(cd_worker_exists());

  // The first poll, a second after the start, finds the drive stopped and starts a
  // track; whichever the playlist picks, the disc has it.
  ASSERT_TRUE(cd_test_sync(5000));
  EXPECT_EQ(KorModule_Play(), 1);
  EXPECT_EQ(g_music.current, -1) << "no poll before a second has passed";
  g_now += 1000;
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
    int32_t tick_ms, ticks_per_turn;
  } cases[] = {
      {"single play, setting", 0, 90, 9, "55", 55, 4},
      {"single play, no setting", 0, 90, 9, nullptr, 40, 4},
      {"network play", 1, 50, 3, "55", 50, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    context_.multiplayer = c.multiplayer;
    context_.net_tick_ms = c.net_ms;
    context_.net_ticks_per_turn = c.net_ticks;
    setting("TickLength", c.tick_setting);
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    EXPECT_EQ(g_game.multiplayer, c.multiplayer);
    EXPECT_EQ(g_game.tick_ms, c.tick_ms);
    EXPECT_EQ(g_game.ticks_per_turn, c.ticks_per_turn);
    KorModule_Done();
  }
  EXPECT_EQ(reports(), 0u) << last_report();
}

// The launcher calls Done also after a refused Init: it must take down what the
// start set up before the failing step, and nothing else.
TEST_F(SessionStart, AFailingStepFailsTheStartWithItsReportAndTheEndUndoesTheStepsBefore) {
  const fs::path key_map = demo_.path() / DEMO_DATA_FOLDER / "key.map";
  const std::vector<uint8_t> key_map_bytes = read_bytes(key_map);
  const struct {
    const char* what;
    std::function<void()> spoil, mend;
    const char* tag;
    const char* text;   // part of the report
  } cases[] = {
      {"no data path", [&] { setting("DataPath0_0", ""); }, [&] { setting("DataPath0_0", "data\\"); }, "ZRFILE",
       "no datapath"},
      {"no key map", [&] { fs::remove(key_map); }, [&] { write_bytes(key_map, key_map_bytes); }, "ZRFILE", "key.map"},
      {"no sound bank", [&] { setting("SoundFolder", "nosound\\"); }, [&] { setting("SoundFolder", "sound\\"); },
       "SOUND", "nosound"},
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

}  // namespace
