// The demo's loading-screen pack "loadscr.dat": palette, layout, background, row,
// light, bar, done mark, font and grey ramp.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Where the demo's row puts its parts, relative to the row's top-left corner.
struct DEMO_LOADSCREEN_LAYOUT {
  int32_t light_x = 10, light_y = 14;
  int32_t name_clip[4] = {30, 3, 389, 21};
  int32_t name_left = 30, name_top = 5, name_right = 389;
  int32_t bar[4] = {30, 26, 350, 33};
  int32_t done_x = 362, done_y = 22;
};
constexpr int32_t DEMO_LOADSCREEN_ROW_WIDTH = 400, DEMO_LOADSCREEN_ROW_HEIGHT = 40;

// The layout record's 88 bytes.
std::vector<uint8_t> demo_loadscreen_layout(const DEMO_LOADSCREEN_LAYOUT& layout);
// The grey ramp of the row texts: 32 RGB565 words, brightest first.
std::vector<uint16_t> demo_loadscreen_ramp();
// The whole pack.
bool demo_loadscreen(std::vector<uint8_t>& out, std::string& error);
