// Shared set-up of the drawing tests: the renderer's record in a known state, and
// pixel access through the ring written out from the layer layout (byte offset
// origin + y x pitch + 2x, less the ring size from ring rows on), independent of the
// renderer's own addressing.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "renderer/build_constants.h"
#include "renderer/device/draw_ops.h"
#include "tools/rle/rle_codec.h"

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    draw = ZRDraw_Init();
    draw->op.set_pixel_masks(0xF800, 0x07E0, 0x001F);
    std::memset(g_layers, 0, sizeof g_layers);
    std::memset(draw->fog_map, 0, sizeof draw->fog_map);
    draw->locked_surface = nullptr;
  }
  void TearDown() override {
    draw->locked_surface = nullptr;
    draw->op.reset_screen_clip();
  }

  // Puts pixel (0, 0) at the given byte offset of every layer.
  void set_origin(int32_t origin) {
    draw->ring_origin = origin;
    draw->ring_rows = SCREEN_HEIGHT - (origin / 2) / SCREEN_WIDTH;
  }
  static int32_t origin_at(int32_t row, int32_t column) { return (row * SCREEN_WIDTH + column) * 2; }

  void set_clip(int left, int top, int right, int bottom) {
    draw->clip_left = left;
    draw->clip_top = top;
    draw->clip_right = right;
    draw->clip_bottom = bottom;
  }

  size_t pixel_offset(int x, int y) const {
    int64_t offset = int64_t(draw->ring_origin) + int64_t(y) * SCREEN_PITCH + 2 * x;
    if (y >= draw->ring_rows) offset -= RING_SIZE;
    return size_t(offset / 2);
  }
  uint16_t& at(uint16_t* layer, int x, int y) const { return layer[pixel_offset(x, y)]; }
  uint16_t& frame(int x, int y) const { return at(draw->frame, x, y); }
  uint16_t& back(int x, int y) const { return at(draw->background, x, y); }
  uint16_t& depth(int x, int y) const { return at(draw->depth, x, y); }

  // Every screen pixel of a layer := fn(x, y).
  template <class Fn>
  void fill(uint16_t* layer, Fn&& fn) const {
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      for (int x = 0; x < SCREEN_WIDTH; ++x) at(layer, x, y) = fn(x, y);
    }
  }
  // Ground everywhere: depth word := row x 32.
  void ground_depth() const {
    fill(draw->depth, [](int, int y) { return uint16_t(y * 32); });
  }

  static uint16_t rgb(int r, int g, int b) { return uint16_t(r << 11 | g << 5 | b); }
  static int red(uint16_t p) { return p >> 11; }
  static int green(uint16_t p) { return (p >> 5) & 63; }
  static int blue(uint16_t p) { return p & 31; }

  DRAW_INTERFACE* draw = nullptr;
};

// A decoded sprite kept with its bytes.
struct TestSprite {
  std::vector<uint8_t> bytes;
  RleDecoded planes;
  const RLE_SPRITE* sprite() const { return reinterpret_cast<const RLE_SPRITE*>(bytes.data()); }
};

inline TestSprite make_sprite(std::vector<uint8_t> bytes, bool direct = false) {
  TestSprite s;
  s.bytes = std::move(bytes);
  EXPECT_FALSE(s.bytes.empty());
  EXPECT_TRUE(rle_decode(s.bytes.data(), s.bytes.size(), s.planes, direct));
  return s;
}

// A picture with literal runs, repeat runs, transparent stretches (index `clear`,
// which the encoder makes transparent) and rows of different lengths: every kind of
// run, crossing any clip column. Index 0 is opaque when `clear` is not 0.
inline RleImage test_picture(int width, int height, int16_t dx, int16_t dy, int clear = 0, uint32_t seed = 1) {
  RleImage image;
  image.width = width;
  image.height = height;
  image.dx = dx;
  image.dy = dy;
  image.transparent = clear;
  image.index.resize(size_t(width) * height);
  image.mask.resize(image.index.size());
  for (int y = 0; y < height; ++y) {
    int end = width - (y * 3) % (width / 3 + 1);   // some rows stop short
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      int v;
      int band = (x / 6 + y) % 4;
      if (x >= end || band == 3) {
        v = clear;                                   // transparent
      } else if (band == 0) {
        v = 7 + y;                                   // a repeat run
      } else if (band == 1) {
        v = int(seed >> 24);                         // literals
      } else {
        v = (x + y) % 5 == 0 ? 0 : 40 + x;           // index 0 among literals
      }
      if (v == clear && x < end && band != 3) v = clear + 1;
      image.index[size_t(y) * width + x] = uint8_t(v);
      image.mask[size_t(y) * width + x] = uint8_t((x / 4 + y) % 3 == 0);
    }
  }
  return image;
}

// 256 distinct colours, none of them the colour key.
inline std::vector<uint16_t> test_palette() {
  std::vector<uint16_t> palette(256);
  for (int i = 0; i < 256; ++i) palette[size_t(i)] = uint16_t(0x1000 + i * 167);
  return palette;
}
