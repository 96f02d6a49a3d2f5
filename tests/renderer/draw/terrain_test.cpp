// Terrain diamonds: the shape and tile layout, tiling, clipping, light levels, the
// dither, and the tint, shade and mask operations.
#include <map>
#include <set>
#include <string>
#include <utility>

#include "tests/renderer/draw_fixture.h"

namespace {

using Pixel = std::pair<int, int>;

// The tests draw diamonds and compare the touched pixels with shapes and colours worked out here,
// apart from the renderer. The background is blanked to 0xFFFF, which the test palette cannot
// produce (its highest entry is 63 << 8 | 255 = 0x3FFF), so a changed pixel is a drawn one and its
// two bytes tell the palette row and the tile byte. The renderer carries its dither phase from one
// call to the next, so a test that compares two draws has to count the toggles between them.
class Terrain : public DrawTest {
 protected:
  void SetUp() override {
    // Must come first: it sets draw, through which the loop below writes the palette.
    DrawTest::SetUp();
    // Terrain palette entry (row n, index b) := n << 8 | b, so a pixel tells both.
    for (int n = 0; n < 64; ++n) {
      for (int b = 0; b < 256; ++b) draw->terrain_palette[n][b] = uint16_t(n << 8 | b);
    }
    // The bytes run from 1 to 255 and start again. None is 0, the value that mask_rhomb leaves
    // alone, and neighbouring offsets differ, so a tile read one byte off shows up.
    for (int k = 0; k < 1024; ++k) tile[k] = uint8_t(k % 255 + 1);
  }

  // The screen pixels of the diamond at (x, y), with the tile byte offset of each.
  static std::map<Pixel, int> diamond(int x, int y) {
    // k counts along the rows from the top, left to right. The upper rows hold 3 + 4r pixels (528
    // together) and the lower ones 61 - 4s (496), which uses up the 1024 tile bytes. The widest
    // row, y + 15, spans x - 31 to x + 31.
    std::map<Pixel, int> out;
    int k = 0;
    for (int r = 0; r < 16; ++r) {
      for (int c = x - 1 - 2 * r; c <= x + 1 + 2 * r; ++c) out[{c, y + r}] = k++;
    }
    for (int s = 0; s < 16; ++s) {
      for (int c = x - 30 + 2 * s; c <= x + 30 - 2 * s; ++c) out[{c, y + 16 + s}] = k++;
    }
    return out;
  }

  // Background pixels that changed from 0xFFFF.
  std::map<Pixel, uint16_t> drawn(int x0, int y0, int x1, int y1) {
    std::map<Pixel, uint16_t> out;
    // The clamp keeps the reads on the screen when the asked rectangle reaches past it.
    for (int y = std::max(0, y0); y <= std::min(SCREEN_HEIGHT - 1, y1); ++y) {
      for (int x = std::max(0, x0); x <= std::min(SCREEN_WIDTH - 1, x1); ++x) {
        if (back(x, y) != 0xFFFF) out[{x, y}] = back(x, y);
      }
    }
    return out;
  }
  void blank_back() {
    fill(draw->background, [](int, int) { return uint16_t(0xFFFF); });
  }
  // Nothing is clamped here, so the rectangle must lie on the screen.
  void blank_back(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) back(x, y) = 0xFFFF;
    }
  }

  uint8_t tile[1024];
};

TEST_F(Terrain, DiamondRowsHaveTheirWidthsAndReadTheTileInOrder) {
  // The second origin leaves 110 rows before the ring wraps, so the diamond's rows 100 to 109 lie
  // before the wrap and 110 to 131 after it.
  for (int32_t origin : {0, origin_at(SCREEN_HEIGHT - 110, 333)}) {
    SCOPED_TRACE(origin);
    set_origin(origin);
    blank_back();
    draw->op.draw_rhomb_back(200, 100, 5, 5, 5, 5, tile);
    std::map<Pixel, uint16_t> got = drawn(150, 90, 250, 140);
    std::map<Pixel, int> want = diamond(200, 100);
    ASSERT_EQ(got.size(), 1024u);
    for (auto [p, k] : want) {
      ASSERT_TRUE(got.count(p)) << p.first << ", " << p.second;
      EXPECT_EQ(got[p] & 0xFF, tile[k]) << p.first << ", " << p.second;
    }
    // Row widths 3, 7, ..., 63, 61, ..., 1.
    for (int row = 0; row < 32; ++row) {
      int width = 0;
      for (auto& [p, v] : got) width += p.second == 100 + row;
      EXPECT_EQ(width, row < 16 ? 3 + 4 * row : 61 - 4 * (row - 16)) << row;
    }
  }
}

TEST_F(Terrain, NeighbouringDiamondsTileThePlaneWithoutGapsOrOverlap) {
  std::map<Pixel, int> owner;
  for (int j = 0; j < 6; ++j) {
    for (int i = 0; i < 5; ++i) {
      // Odd rows are shifted by half a diamond. Each screen row then joins upper row r of one
      // diamond to lower row r of another: 3 + 4r plus 61 - 4r gives the 64 pixel step.
      int x = 100 + 64 * i + 32 * (j % 2), y = 50 + 16 * j;
      // Wipes the parts of earlier neighbours inside this rectangle, so that drawn() returns the
      // new diamond alone. Without it their pixels would count as overlap.
      blank_back(x - 40, y - 2, x + 40, y + 34);
      draw->op.draw_rhomb_back(x, y, 0, 0, 0, 0, tile);
      for (auto& [p, v] : drawn(x - 40, y - 2, x + 40, y + 34)) {
        EXPECT_FALSE(owner.count(p)) << "overlap at " << p.first << ", " << p.second;
        owner[p] = i;
      }
    }
  }
  // The middle, away from the ragged borders, is covered whole.
  for (int y = 50 + 16 * 2; y < 50 + 16 * 5; ++y) {
    for (int x = 100 + 64; x < 100 + 64 * 4; ++x) EXPECT_TRUE(owner.count({x, y})) << "gap at " << x << ", " << y;
  }
}

TEST_F(Terrain, ClippedDiamondsDrawWhatLiesInside) {
  const struct {
    const char* name;
    int x, y;
    std::set<Pixel> only;   // when not all of the diamond's visible part is meant, the exact pixels
    size_t count;
  } cases[] = {
      {"one column right of the clip's left", 20 - 31, 100, {{20, 115}}, 1},
      {"wholly left", 20 - 32, 100, {}, 0},
      {"one column left of the clip's right", 300 + 31, 100, {{300, 115}}, 1},
      {"wholly right", 300 + 32, 100, {}, 0},
      {"only its bottom pixel", 150, 50 - 31, {{150, 50}}, 1},
      {"wholly above", 150, 50 - 32, {}, 0},
      {"only its top row", 150, 200, {{149, 200}, {150, 200}, {151, 200}}, 3},
      {"wholly below", 150, 201, {}, 0},
  };
  // The clip's edges are inclusive, and a diamond reaches 31 columns to either side of x and 31
  // rows below y. At x = 20 - 31 its rightmost pixel, in row 100 + 15, therefore lands on column
  // 20.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    blank_back();
    set_clip(20, 50, 300, 200);
    draw->op.draw_rhomb_back(c.x, c.y, 0, 0, 0, 0, tile);
    // The scan goes beyond the clip, so pixels written outside it raise the count. An equal count
    // together with the listed pixels proves the exact set.
    std::map<Pixel, uint16_t> got = drawn(0, 0, 400, 260);
    EXPECT_EQ(got.size(), c.count);
    for (Pixel p : c.only) EXPECT_TRUE(got.count(p)) << p.first << ", " << p.second;
  }
}

TEST_F(Terrain, LightLevelsInterpolateTheCorners) {
  const int x = 300, y = 200;
  const struct {
    int left, right, top, bottom;
    Pixel at;
    int level;
  } cases[] = {
      {31, 0, 0, 0, {x - 31, y + 15}, 30},   // 31 - 31/64
      {31, 0, 0, 0, {x + 31, y + 15}, 0},    // 31 - 31 x 63/64
      {31, 0, 0, 0, {x, y}, 0},              // 31/16 - 31 x 2/64
      {31, 0, 0, 0, {x - 30, y + 16}, 29},   // 31 - 31/16
      {31, 0, 0, 0, {x, y + 31}, 0},
      {0, 0, 0, 31, {x, y + 31}, 31},
      {0, 0, 0, 31, {x, y + 16}, 1},         // 31/16
      {0, 31, 0, 0, {x + 31, y + 15}, 30},   // 31 x 63/64
      {0, 31, 0, 0, {x - 31, y + 15}, 0},
      {0, 0, 31, 0, {x, y}, 29},             // 31 - 31/16
      {12, 12, 12, 12, {x + 5, y + 20}, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + " " + std::to_string(c.right) + " " + std::to_string(c.top) + " " +
                 std::to_string(c.bottom) + " at " + std::to_string(c.at.first) + ", " + std::to_string(c.at.second));
    // No blanking is needed between the cases, as a whole diamond overwrites the sampled pixel.
    draw->op.draw_rhomb_back(x, y, c.left, c.right, c.top, c.bottom, tile);
    // The mask drops bit 32, which tells a palette row from its dither partner. Fractions are cut
    // off, not rounded: 31 - 31/64 is about 30.5 and gives 30.
    EXPECT_EQ((back(c.at.first, c.at.second) >> 8) & 31, c.level);
  }
}

TEST_F(Terrain, EqualCornersDrawACheckerboardOfARowAndItsPartner) {
  // Whole, and cut by the clip in the middle of its rows: the checkerboard stays
  // fixed to the screen either way.
  for (int clip_left : {0, 487}) {
    for (int level : {0, 7, 31}) {
      SCOPED_TRACE("level " + std::to_string(level) + ", clip left " + std::to_string(clip_left));
      blank_back();
      set_clip(clip_left, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
      draw->op.draw_rhomb_back(500, 300, level, level, level, level, tile);
      std::map<Pixel, uint16_t> got = drawn(460, 290, 540, 340);
      // With the clip at 487 the diamond, which spans columns 469 to 531, loses its left part, so
      // the full count holds only for the open clip.
      if (clip_left == 0) {
        ASSERT_EQ(got.size(), 1024u);
      }
      std::set<int> parity_of_plain_rows;
      for (auto& [p, v] : got) {
        int row = v >> 8;
        // The partner row differs in bit 32 alone: 7 pairs with 39, and 31 with 63.
        ASSERT_TRUE(row == level || row == (level ^ 32)) << row;
        // Only the number of parities is checked, not which one, because that depends on the phase
        // left by earlier draws.
        if (row == level) parity_of_plain_rows.insert((p.first + p.second) & 1);
      }
      EXPECT_EQ(parity_of_plain_rows.size(), 1u) << "one colour of the checkerboard per screen parity";
    }
  }
}

// A whole diamond toggles the phase 33 times, an odd number, so the next one starts on the other
// phase. Both x positions are even, which leaves the phase as the only reason for a different
// palette row.
TEST_F(Terrain, ConsecutiveWholeDiamondsHaveOppositePhases) {
  draw->op.draw_rhomb_back(100, 100, 3, 3, 3, 3, tile);
  draw->op.draw_rhomb_back(300, 100, 3, 3, 3, 3, tile);
  // The same pixel of each diamond, on the same screen parity.
  EXPECT_EQ((back(100, 100) >> 8) ^ (back(300, 100) >> 8), 32);
  EXPECT_EQ((back(90, 120) >> 8) ^ (back(290, 120) >> 8), 32);
}

TEST_F(Terrain, CornerLevelsAreTakenModulo32) {
  // Two diamonds one after the other start on the same phase after an even number
  // of toggles: draw each pair with a spare diamond between them.
  blank_back();
  draw->op.draw_rhomb_back(200, 100, 1, 8, 31, 31, tile);
  std::map<Pixel, uint16_t> plain = drawn(150, 90, 250, 140);
  // It works on the frame, so the background under comparison is not touched.
  draw->op.blend_rhomb(600, 100, 0);   // one toggle, so 33 + 1 in all
  blank_back();
  // The corners reduce to the first draw's levels: 33 to 1, 40 to 8, and both 63 and 95 to 31.
  // Whole pixel values are compared, so the dither must agree too.
  draw->op.draw_rhomb_back(200, 100, 33, 40, 63, 95, tile);
  EXPECT_EQ(drawn(150, 90, 250, 140), plain);
}

TEST_F(Terrain, BlendShadeAndMaskWorkOnTheFramesDiamond) {
  const uint16_t white = rgb(31, 63, 31);
  std::map<Pixel, int> shape = diamond(400, 300);
  auto reset = [&] { fill(draw->frame, [&](int, int) { return white; }); };
  // The scan leaves a margin around the diamond's 63 by 32 pixels. A failed ASSERT here ends only
  // the lambda, and the test goes on.
  auto outside_unchanged = [&] {
    for (int y = 295; y < 340; ++y) {
      for (int x = 360; x < 440; ++x) {
        if (!shape.count({x, y})) {
          ASSERT_EQ(frame(x, y), white) << x << ", " << y;
        }
      }
    }
  };

  reset();
  draw->op.blend_rhomb(400, 300, rgb(1, 2, 3));
  // Each channel is halved, then the colour is added: 31, 63, 31 become 15, 31, 15, and adding 1,
  // 2, 3 gives 16, 33, 18.
  for (auto [p, k] : shape) ASSERT_EQ(frame(p.first, p.second), rgb(16, 33, 18));
  outside_unchanged();

  const struct {
    int level;
    uint16_t expected;
  } shades[] = {{31, rgb(30, 61, 30)}, {16, rgb(15, 31, 15)}, {1, rgb(0, 1, 0)}, {0, 0}, {40, white}};
  for (const auto& s : shades) {
    SCOPED_TRACE(s.level);
    reset();
    draw->op.shade_rhomb(400, 300, s.level, s.level, s.level, s.level);
    for (auto [p, k] : shape) ASSERT_EQ(frame(p.first, p.second), s.expected);
    outside_unchanged();
  }

  reset();
  uint8_t blank[1024] = {};
  draw->op.mask_rhomb(400, 300, 0, 0, 0, 0, blank);
  outside_unchanged();
  for (auto [p, k] : shape) ASSERT_EQ(frame(p.first, p.second), white);
  for (int k = 0; k < 1024; ++k) tile[k] = uint8_t(k % 3 == 0 ? 0 : 9);
  draw->op.mask_rhomb(400, 300, 0, 0, 0, 0, tile);
  // The frame is still white from the blank mask, so no reset is needed. Zero bytes keep the
  // pixel. The others shade it at level 0 to black; palette row 0 would have given 9 for tile byte
  // 9.
  for (auto [p, k] : shape) ASSERT_EQ(frame(p.first, p.second), k % 3 == 0 ? white : 0);
}

// The first draw's 33 toggles and the blend's single one make 34, so the second draw repeats the
// first pixel exactly. Without the blend it would take the partner row.
TEST_F(Terrain, FrameOperationsToggleThePhaseOnlyBetweenHalves) {
  draw->op.draw_rhomb_back(100, 100, 3, 3, 3, 3, tile);   // leaves some phase
  uint16_t first = back(100, 100);
  draw->op.blend_rhomb(100, 200, 0);                      // one toggle
  draw->op.draw_rhomb_back(100, 100, 3, 3, 3, 3, tile);   // 33 more
  EXPECT_EQ(back(100, 100), first) << "an even number of toggles between the two draws";
}

}  // namespace
