// The launcher's side of a game-module load in a demo folder, for in-process session
// tests: the profile and context, a recording renderer without a screen surface, an
// open sound device, the demo mission copied into XCHNG\TOGAME, and one test clock for
// the network, the session and the sound.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/sound_device.h"
#include "demo_fixture.h"
#include "engine/net/net_driver.h"
#include "engine/sound/sound_manager.h"
#include "game/loading_screen.h"
#include "interface/text/message_log.h"
#include "interface/windows/window_manager.h"
#include "platform/sound/cdaudio.h"
#include "platform/sound/sound_test_seam.h"
#include "platform/sound/sound.h"
#include "platform/system/profile.h"
#include "renderer/draw_interface.h"
#include "tests/support/quiet_draw.h"
#include "tools/mkdemo/missions/demo_mission.h"
#include "world/players/players.h"

MODULE_EXPORT int KorModule_Init(LAUNCH_PROFILE* profile);
MODULE_EXPORT int KorModule_Play();
MODULE_EXPORT int KorModule_Done();

namespace session_fixture {

using namespace demo_fixture;

// What the renderer was asked to do.
struct DRAWN {
  enum KIND { FILL, SPRITE, PRESENT } kind;
  int32_t x, y, w, h;                       // sprite: its width and height
  int32_t clip[4];
  const RLE_SPRITE* sprite;
  const uint16_t* palette;
  uint16_t colours[32];                     // sprite: the palette's first 32 entries
};
struct RECORDER {
  std::vector<DRAWN> calls;
  int mode_result = 1;
  int released = 0;
  int locks = 0;
};
inline RECORDER g_recorder;

// A renderer record whose operations record what they are asked; no screen surface,
// so the session's screen frames are skipped.
inline DRAW_INTERFACE* recording_draw() {
  static DRAW_INTERFACE draw{};
  quiet_draw_record<draw>();
  draw.op.set_display_mode = [](int, int) { return g_recorder.mode_result; };
  draw.op.release_primary = [] { ++g_recorder.released; };
  draw.op.blit_sprite_mask_to = [](int, int, const RLE_SPRITE*, uint32_t, const BLIT_TARGET*, uint8_t*) {};
  draw.op.lock_primary = [] { return ++g_recorder.locks, 1; };
  draw.op.fill_rect = [](int x, int y, int w, int h, uint32_t) {
    g_recorder.calls.push_back({DRAWN::FILL, x, y, w, h, {}, nullptr, nullptr, {}});
  };
  draw.op.present_rect = [](int x, int y, int w, int h) {
    g_recorder.calls.push_back({DRAWN::PRESENT, x, y, w, h, {}, nullptr, nullptr, {}});
  };
  draw.op.blit_sprite = [](int x, int y, const uint16_t* palette, const RLE_SPRITE* sprite) {
    DRAWN d{DRAWN::SPRITE, x, y, sprite->width_m1 + 1, sprite->height, {}, sprite, palette, {}};
    d.clip[0] = draw.clip_left, d.clip[1] = draw.clip_top, d.clip[2] = draw.clip_right, d.clip[3] = draw.clip_bottom;
    if (palette) std::memcpy(d.colours, palette, sizeof d.colours);
    g_recorder.calls.push_back(d);
  };
  return &draw;
}

// The clock of the network, the session and the sound, moved by the tests.
inline uint32_t g_now = 50000;
inline uint32_t fake_clock() { return g_now; }

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(demo_.ok());
    saved_dir_ = fs::current_path();
    fs::current_path(demo_.path());
    copy_mission();
    context_.texts = plat_load_text_library("texts/english.txt");
    ASSERT_NE(context_.texts, nullptr);
    g_recorder = RECORDER{};
    context_.draw = recording_draw();
    open_sound_device();
    context_.sound_device = &device_;
    snprintf(profile_.ini_path, sizeof profile_.ini_path, "%s", ini().c_str());
    app_.active = 1;
    profile_.app = &app_;
    profile_.context = &context_;
    plat_cdaudio_set_profile(profile_.ini_path);
    g_now = 50000;
    sound_set_clocks(fake_clock, fake_clock);
    net_set_clock(fake_clock);
    error_report_trace_reset();
  }
  void TearDown() override {
    net_set_clock(nullptr);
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

  // The front end's copy of the small demo mission.
  void copy_mission() {
    fs::remove_all(demo_.path() / "XCHNG");
    fs::create_directories(demo_.path() / "XCHNG" / "TOGAME");
    fs::create_directories(demo_.path() / "XCHNG" / "FROMGAME");
    fs::create_directories(demo_.path() / "XCHNG" / "TMPGAME");
    for (const auto& entry : fs::directory_iterator(demo_.path() / DEMO_MISSION_64))
      fs::copy_file(entry.path(), demo_.path() / "XCHNG" / "TOGAME" / entry.path().filename());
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

  // Plays until the loading wait hands over to the running game (the local machine
  // says it is done once a second); false when it never does.
  bool play_until_running(int most = 10) {
    for (int i = 0; i < most; ++i) {
      g_now += 1001;
      EXPECT_EQ(KorModule_Play(), 1);
      if (running()) return true;
    }
    return false;
  }
  static bool running() { return !loadscreen_is_open(); }
  // Plays tick-length frames until the local player is removed, as the leave command does
  // at the end of the turn whose block carries it; the frames it took, or -1.
  int play_until_local_player_removed(int most = 20) {
    for (int i = 1; i <= most; ++i) {
      g_now += 40;
      EXPECT_EQ(KorModule_Play(), 1);
      if (g_players[0].state == 4) return i;
    }
    return -1;
  }

  static constexpr int kSlots = 16;
  DemoFolder demo_;
  MODULE_CONTEXT context_{};
  LAUNCH_PROFILE profile_{};
  LAUNCH_APP app_{};

 private:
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

// The texts of the message lines shown, oldest first.
inline std::vector<std::string> message_lines() {
  std::vector<std::string> lines;
  for (OVERLAY* o = g_window_manager.bottom_overlay; o; o = o->above) {
    const MESSAGE_LINE* line = dynamic_cast<MESSAGE_LINE*>(o);
    if (!line) continue;
    std::string text;
    for (const MSG_CHUNK* c = line->chunks(); c; c = c->next) text += c->text;
    lines.push_back(text);
  }
  return lines;
}

}  // namespace session_fixture
