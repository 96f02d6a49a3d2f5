// A sound bank written by the test, a sound device over the platform's mixer, a clock the
// tests set and a world of their own, for the tests of the sound system.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/settings_source.h"
#include "common/sound_device.h"
#include "engine/sound/cd_music.h"
#include "engine/module/error_report.h"
#include "engine/sound/sound_bank.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_manager.h"
#include "engine/sound/woofers.h"
#include "tests/engine/file_fixture.h"
#include "game/game_state.h"
#include "platform/system/profile.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_test_seam.h"

namespace sound_fixture {

inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
inline void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// One sample of the data file: 16-bit mono PCM of `frames` frames of one value.
struct BankSample {
  uint32_t frames = 2205;   // 100 ms at 22050 Hz
  uint32_t flags = 0;       // bit 0: loops
  uint32_t rate = 22050;
  uint32_t bits = 16;
};

struct BankScheme {
  std::string name;
  std::vector<uint32_t> variants;
};

// The data file "rus": count, n + 1 offsets, then per sample rate, bits, flags and PCM.
inline std::vector<uint8_t> rus_file(const std::vector<BankSample>& samples) {
  std::vector<uint8_t> out;
  const uint32_t n = uint32_t(samples.size());
  put32(out, n);
  uint32_t at = 4 + (n + 1) * 4;
  for (const BankSample& s : samples) {
    put32(out, at);
    at += 12 + s.frames * (s.bits / 8);
  }
  put32(out, at);
  for (const BankSample& s : samples) {
    put32(out, s.rate);
    put32(out, s.bits);
    put32(out, s.flags);
    for (uint32_t i = 0; i < s.frames; ++i) {
      if (s.bits == 16) put16(out, 1000);
      else out.insert(out.end(), s.bits / 8, uint8_t(0x90));
    }
  }
  return out;
}

// The head file "hdr": count, then name (64 bytes), variant count and indexes per scheme.
inline std::vector<uint8_t> hdr_file(const std::vector<BankScheme>& schemes) {
  std::vector<uint8_t> out;
  put32(out, uint32_t(schemes.size()));
  for (const BankScheme& s : schemes) {
    std::string name = s.name;
    name.resize(64, '\0');
    out.insert(out.end(), name.begin(), name.end());
    put32(out, uint32_t(s.variants.size()));
    for (uint32_t v : s.variants) put32(out, v);
  }
  return out;
}

// The time every sound clock answers.
inline uint32_t g_now = 100000;
inline uint32_t fake_clock() { return g_now; }

// A view and ambient sources that the test sets up.
class TestWorld final : public SOUND_WORLD {
 public:
  struct Source {
    uint32_t kind;
    void* object;
    const SOUND_REF* ref;
    int32_t x, y;
  };
  SOUND_VIEW view_{0, 0, 800, 600};
  std::vector<Source> units, planes;

  SOUND_VIEW view() override { return view_; }
  void unit_point(const UNIT* unit, int32_t* x, int32_t* y) override { point_of(units, unit, x, y); }
  void plane_point(const PLANE* plane, int32_t* x, int32_t* y) override { point_of(planes, plane, x, y); }
  void visit_units(SOUND_SOURCE_VISITOR& visitor) override { visit(units, visitor); }
  void visit_planes(SOUND_SOURCE_VISITOR& visitor) override { visit(planes, visitor); }

  // The map point at screen offset (dx, dy) from the middle of the view.
  void middle_plus(int32_t dx, int32_t dy, int32_t* x, int32_t* y) const {
    const int32_t sx = view_.camera_x + view_.width / 2 + dx, sy = view_.camera_y + view_.height / 2 + dy;
    // Screen x = x - y, screen y = (x + y) / 2.
    *x = (sx + 2 * sy) / 2;
    *y = (2 * sy - sx) / 2;
  }

 private:
  static void point_of(const std::vector<Source>& list, const void* object, int32_t* x, int32_t* y) {
    for (const Source& s : list)
      if (s.object == object) *x = s.x, *y = s.y;
  }
  static void visit(const std::vector<Source>& list, SOUND_SOURCE_VISITOR& visitor) {
    for (const Source& s : list) visitor.visit(s.kind, s.object, s.ref, s.x, s.y);
  }
};

// The launcher's device record over a platform device whose output stays paused, so that
// only mix() advances what plays.
class TestDevice {
 public:
  explicit TestDevice(int slots) : slots_(size_t(slots)) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    EXPECT_EQ(plat_sound_create(&device_.sound), SOUND_OK);
    EXPECT_EQ(plat_sound_create_primary(device_.sound, &device_.primary), SOUND_OK);
    EXPECT_EQ(plat_sound_set_format(device_.primary, 2, 22050, 16), SOUND_OK);
    for (SOUND_DEVICE_SLOT& slot : slots_) slot = SOUND_DEVICE_SLOT{nullptr, -10000, 0, -10000, nullptr, 0};
    device_.slot_count = slots;
    device_.slots = slots_.data();
    device_.master_volume = 0;
    device_.master_floor = -10000;
  }
  ~TestDevice() {
    for (SOUND_DEVICE_SLOT& slot : slots_)
      if (slot.buffer) plat_sound_release_buffer(slot.buffer);
    plat_sound_release_buffer(device_.primary);
    plat_sound_release(device_.sound);
  }
  SOUND_DEVICE* device() { return &device_; }
  SOUND_DEVICE_SLOT& slot(int i) { return slots_[size_t(i)]; }
  // Mixes frames of output: every playing duplicate moves on.
  void mix(int frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    plat_sound_test_mix(device_.sound, out.data(), frames);
  }

 private:
  SOUND_DEVICE device_{};
  std::vector<SOUND_DEVICE_SLOT> slots_;
};

inline std::map<uint32_t, std::string> sound_texts() {
  auto texts = file_fixture::ModuleEnvironment::default_texts();
  texts[57] = "SoundFolder";
  texts[60] = "MusicVolume";
  texts[61] = "WorldVolume";
  texts[62] = "InterfaceVolume";
  return texts;
}

// The sound system over a bank of the test's own, with `slots` device slots (0: no
// device). SetUp only prepares; each test writes its bank and calls start().
class SoundTest : public ::testing::Test {
 protected:
  explicit SoundTest(int slots = 4) : slots_(slots) {}

  void SetUp() override {
    g_settings_mode = 1;
    folder_ = environment_.dir().dir() + "sound/";
    setting("SoundFolder", folder_);
    g_now = 100000;
    sound_set_clocks(fake_clock, fake_clock);
    sound_set_world(&world_);
    g_game.pause_flags = 0;
    g_ambient_warmup = 16777215;
    error_report_trace_reset();
    if (slots_ > 0) device_ = std::make_unique<TestDevice>(slots_);
    g_sound_device = device_ ? device_->device() : nullptr;
  }
  void TearDown() override {
    woofers_free();
    sound_done();
    g_sound_device = nullptr;
    device_.reset();
    sound_set_world(nullptr);
    sound_set_clocks(nullptr, nullptr);
  }

  void setting(const char* key, const std::string& value) {
    plat_profile_write_string("Settings", key, value.c_str(), environment_.ini_path().c_str());
  }
  void write_bank(const std::vector<BankSample>& samples, const std::vector<BankScheme>& schemes) {
    write_files(rus_file(samples), hdr_file(schemes));
  }
  void write_files(const std::vector<uint8_t>& rus, const std::vector<uint8_t>& hdr) {
    environment_.dir().write("sound/rus", rus);
    environment_.dir().write("sound/hdr", hdr);
  }
  // Starts the sound system; true when sound_init succeeded.
  bool start() { return sound_init() == 1; }

  SOUND_SCHEME* scheme(const char* name) {
    SOUND_SCHEME* found = nullptr;
    sound_find_scheme(name, &found, 0, 1);
    return found;
  }
  SOUND_CHANNEL& channel(int i) { return g_sound.channels[i]; }
  uint32_t reports() const { return error_report_trace().count; }
  std::string last_report() const { return error_report_trace().last_text; }
  std::string last_tag() const { return error_report_trace().last_tag; }

  file_fixture::ModuleEnvironment environment_{sound_texts()};
  std::string folder_;
  TestWorld world_;
  std::unique_ptr<TestDevice> device_;
  int slots_;
};

}  // namespace sound_fixture
