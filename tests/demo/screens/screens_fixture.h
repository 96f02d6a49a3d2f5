// What the screenshot tests share: the captured frame's size and 565 pixels, the profile
// key they set, the run that captures a frame and the camera the mission starts with.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/demo/demo_fixture.h"
#include "tests/support/png_picture.h"

namespace screens_fixture {

using namespace demo_fixture;

constexpr int VIEW_W = 1024, VIEW_H = 768, DEMO_SIZE = 64;

// Fog darkens an unseen cell to half: each 565 channel shifted down.
inline uint16_t halved(uint16_t p) { return uint16_t((p >> 1) & 0x7BEF); }

inline uint16_t pixel_565(const PngPicture& png, int x, int y) {
  const uint8_t* p = png.pixel(x, y);
  return uint16_t(((p[0] * 31 + 127) / 255) << 11 | ((p[1] * 63 + 127) / 255) << 5 | ((p[2] * 31 + 127) / 255));
}

// Adds (or replaces) a key of the profile's [Settings] section.
inline void set_setting(const fs::path& profile, const std::string& key, const std::string& value) {
  std::string text = read_text(profile);
  const size_t at = text.find("[Settings]");
  ASSERT_NE(at, std::string::npos);
  text.insert(text.find('\n', at) + 1, key + "=" + value + "\n");
  write_bytes(profile, std::vector<uint8_t>(text.begin(), text.end()));
}

// The folder beside the test programs' that keeps the captured frames.
inline fs::path screenshots_folder() {
  const fs::path shots = fs::path(bin_dir()).parent_path() / "screenshots";
  fs::create_directories(shots);
  return shots;
}

// Runs the launcher in the demo folder with the environment's assignments, its last frame
// captured as the named file of the screenshots folder, and reads that frame back.
inline void run_and_capture(const fs::path& demo, const std::string& environment, const std::string& name,
                            PngPicture* png) {
  const fs::path png_path = screenshots_folder() / name;
  fs::remove(png_path);
  const LaunchResult run = run_tolvar(demo, environment + " TOLVAR_CAPTURE='" + png_path.string() + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(read_png(png_path.string(), png));
}

// field_start's camera: the map's centre in the middle of the view, aligned to the cells.
inline void start_camera(int n, int* x, int* y) {
  const int mw = n * 32, mh = n * 32;
  *x = (-mh / 2 - VIEW_W / 2 + mw / 2) & ~15;
  *y = (((mh / 2 + mw / 2) >> 1) - VIEW_H / 2) & ~7;
}

}  // namespace screens_fixture
