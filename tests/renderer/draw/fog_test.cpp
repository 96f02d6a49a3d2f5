// Fog of war: per-cell darkening by the fog map, in the frame layer and on the way
// to a locked primary surface (a test buffer standing in for the display's).
#include <string>

#include "tests/renderer/draw_fixture.h"

namespace {

// The fog is checked against a second computation of the same result. A test writes corner values
// into draw->fog_map, paints the frame layer and runs an operation on an inclusive screen
// rectangle. modelled() can then predict a pixel from a copy of the screen, which has to be taken
// beforehand because apply_fog darkens the frame in place.
class Fog : public DrawTest {
 protected:
  // Fog value of the corner at the top-left of cell (cx, cy).
  uint8_t& corner(int cx, int cy) { return draw->fog_map[8 + cy][8 + cx]; }
  void cell_corners(int cx, int cy, uint8_t tl, uint8_t tr, uint8_t bl, uint8_t br) {
    corner(cx, cy) = tl;
    corner(cx + 1, cy) = tr;
    corner(cx, cy + 1) = bl;
    corner(cx + 1, cy + 1) = br;
  }

  // The darkening worked out per channel: the bilinear level, each channel times the
  // level over 32 with the dropped fraction carried to the next pixel of the cell,
  // restarting after the wrap row.
  uint16_t modelled(int cx, int cy, int x, int y, const std::vector<uint16_t>& before, int pitch) {
    int tl = corner(cx, cy), tr = corner(cx + 1, cy), bl = corner(cx, cy + 1), br = corner(cx + 1, cy + 1);
    auto src = [&](int px, int py) { return before[size_t(py) * pitch + px]; };
    // Four zero corners give a plain half without a carry, 31 to 15 and 63 to 31. The
    // interpolation below would start at 32 * 127 = 4064, level 15, and turn a first 31 into 14.
    if ((tl | tr | bl | br) == 0) return rgb(red(src(x, y)) / 2, green(src(x, y)) / 2, blue(src(x, y)) / 2);
    // A uniform 0x80 keeps the colour as it is, whereas the general path would only reach level 31
    // of 32.
    if (tl == 0x80 && tr == 0x80 && bl == 0x80 && br == 0x80) return src(x, y);
    int carry[3] = {0, 0, 0};
    // Levels have 8 fraction bits: a corner of 0x40 gives 32 * 191 = 6112, and 6112 >> 8 = 23.
    // Sixteen steps of the slope cover the 32 * (tr - tl) between the top corners.
    int start = 32 * (tl + 127), slope = 2 * (tr - tl);
    int slope_step = (br + tl - tr - bl) >> 2;   // floor
    for (int j = 0; j < 8; ++j, start += 4 * (bl - tl), slope += slope_step) {
      int py = cy * 8 + j;
      if (j > 0 && py == draw->ring_rows) carry[0] = carry[1] = carry[2] = 0;
      int level = start;
      for (int k = 0; k < 16; ++k, level += slope) {
        int px = cx * 16 + k, n = level >> 8;
        uint16_t p = src(px, py);
        int ch[3] = {red(p), green(p), blue(p)};
        for (int c = 0; c < 3; ++c) {
          // A 31 at level 23 is 713, which is 22 with 9 carried; the next ones give 722, 731 and
          // 740, so the fourth pixel comes out as 23. A zero channel passes the carry on
          // unchanged, since the carry is below 32.
          int q = ch[c] * n + carry[c];
          ch[c] = q >> 5;
          carry[c] = q & 31;
        }
        if (px == x && py == y) return rgb(ch[0], ch[1], ch[2]);
      }
    }
    return 0;
  }

  static uint16_t pattern(int x, int y) { return uint16_t((x * 2654435761u + y * 40503u) >> 7); }

  void paint_frame() {
    fill(draw->frame, pattern);
  }
  std::vector<uint16_t> screen_copy() {
    std::vector<uint16_t> out(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      for (int x = 0; x < SCREEN_WIDTH; ++x) out[size_t(y) * SCREEN_WIDTH + x] = frame(x, y);
    }
    return out;
  }
  void mixed_fog_map() {
    // The game's values and their means, and odd ones whose slope steps round down.
    const uint8_t values[] = {0, 0x40, 0x80, 0x60, 0x20, 0x80, 0x80, 0, 0x33, 0x07};
    // Ten by eight corners complete nine by seven cells, so a rectangle tested on this map has to
    // stay within columns 0 to 143 and rows 0 to 55.
    for (int cy = 0; cy < 8; ++cy) {
      for (int cx = 0; cx < 10; ++cx) corner(cx, cy) = values[(cx * 3 + cy * 7) % 10];
    }
  }
};

TEST_F(Fog, UnseenCellsHalveSeenCellsStay) {
  fill(draw->frame, [](int, int) { return uint16_t(0xFFFF); });
  cell_corners(0, 0, 0, 0, 0, 0);
  cell_corners(2, 0, 0x80, 0x80, 0x80, 0x80);
  draw->op.apply_fog(0, 0, 15, 7);
  draw->op.apply_fog(32, 0, 47, 7);
  EXPECT_EQ(frame(0, 0), rgb(15, 31, 15));
  EXPECT_EQ(frame(15, 7), rgb(15, 31, 15));
  EXPECT_EQ(frame(32, 0), 0xFFFF);
  EXPECT_EQ(frame(47, 7), 0xFFFF);
  EXPECT_EQ(frame(16, 0), 0xFFFF) << "a cell outside the rectangle";
}

TEST_F(Fog, ASeenCornerFadesAcrossTheCellAndBlackStaysBlack) {
  // Only the top-left and bottom-right pixels are white; the carry runs through
  // the black pixels between them and must not light them.
  frame(0, 0) = 0xFFFF;
  frame(15, 7) = 0xFFFF;
  cell_corners(0, 0, 0x80, 0, 0, 0);
  draw->op.apply_fog(0, 0, 15, 7);
  EXPECT_EQ(frame(0, 0), rgb(31 * 31 / 32, 63 * 31 / 32, 31 * 31 / 32));
  // Row 7 starts at 8160 - 7 * 512 = 4576 with slope -256 + 7 * 32 = -32, so column 15 has 4096 >>
  // 8 = 16. The 1 carried over from the white first pixel is too small to change the result.
  EXPECT_EQ(frame(15, 7), rgb(31 * 16 / 32, 63 * 16 / 32, 31 * 16 / 32));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      if ((x == 0 && y == 0) || (x == 15 && y == 7)) continue;
      EXPECT_EQ(frame(x, y), 0) << x << ", " << y;
    }
  }
}

TEST_F(Fog, SinglePixelLevelsFollowTheBilinearInterpolation) {
  const struct {
    uint8_t tl, tr, bl, br;
    int x, y, level;
  } cases[] = {
      {0x80, 0, 0, 0, 15, 0, 16}, {0x80, 0, 0, 0, 0, 7, 17},  {0x40, 0x40, 0x40, 0x40, 9, 5, 23},
      {0, 0x80, 0, 0, 15, 0, 30}, {0, 0, 0x80, 0, 0, 7, 29},  {0, 0, 0x80, 0, 15, 7, 16},
      {0, 0, 0, 0x80, 0, 0, 15},  {0, 0, 0, 0x80, 15, 7, 29}, {0x40, 0, 0x80, 0x20, 3, 4, 26},
  };
  // In the last case row 4 starts at 6112 + 4 * 256 = 7136 with slope -128 - 4 * 8 = -160; three
  // steps on, that is 6656, exactly level 26.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tl) + " " + std::to_string(c.tr) + " " + std::to_string(c.bl) + " " +
                 std::to_string(c.br) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
    fill(draw->frame, [](int, int) { return uint16_t(0); });
    frame(c.x, c.y) = 0xFFFF;
    cell_corners(0, 0, c.tl, c.tr, c.bl, c.br);
    draw->op.apply_fog(0, 0, 15, 7);
    EXPECT_EQ(frame(c.x, c.y), rgb(31 * c.level / 32, 63 * c.level / 32, 31 * c.level / 32));
  }
}

TEST_F(Fog, TheCarryKeepsAUniformCellsTotalExact) {
  // 128 white pixels at level 23: each channel's total is exactly 128 x max x 23 / 32.
  fill(draw->frame, [](int, int) { return uint16_t(0xFFFF); });
  // 128 is a multiple of 32, so the last carry is 0 and nothing is lost: red sums to 2852, where
  // truncating each pixel by itself would give 128 * 22 = 2816.
  cell_corners(0, 0, 0x40, 0x40, 0x40, 0x40);
  draw->op.apply_fog(0, 0, 15, 7);
  int sums[3] = {0, 0, 0};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      sums[0] += red(frame(x, y));
      sums[1] += green(frame(x, y));
      sums[2] += blue(frame(x, y));
    }
  }
  EXPECT_EQ(sums[0], 128 * 31 * 23 / 32);
  EXPECT_EQ(sums[1], 128 * 63 * 23 / 32);
  EXPECT_EQ(sums[2], 128 * 31 * 23 / 32);
}

TEST_F(Fog, MixedCellsMatchThePerChannelWorkingAlsoAcrossTheWrap) {
  // The second and third origins put the wrap at screen rows 12 and 4, both in the middle of a row
  // of cells, so the carry has to restart inside a cell.
  for (int32_t origin : {0, origin_at(SCREEN_HEIGHT - 12, 48), origin_at(SCREEN_HEIGHT - 4, 0)}) {
    SCOPED_TRACE(origin);
    set_origin(origin);
    paint_frame();
    mixed_fog_map();
    std::vector<uint16_t> before = screen_copy();
    draw->op.apply_fog(16, 0, 16 * 9 - 1, 8 * 7 - 1);
    int wrong = 0;
    for (int y = 0; y < 8 * 8; ++y) {
      for (int x = 0; x < 16 * 10; ++x) {
        bool inside = x >= 16 && x < 16 * 9 && y < 8 * 7;
        uint16_t want = inside ? modelled(x / 16, y / 8, x, y, before, SCREEN_WIDTH) : pattern(x, y);
        if (frame(x, y) != want && ++wrong <= 5) ADD_FAILURE() << x << ", " << y;
      }
    }
  }
}

TEST_F(Fog, PresentFoggedShowsWhatApplyFogWouldLeaveAndKeepsTheFrame) {
  set_origin(origin_at(SCREEN_HEIGHT - 20, 32));
  paint_frame();
  mixed_fog_map();
  std::vector<uint16_t> before = screen_copy();

  const int pitch = SCREEN_WIDTH + 8;
  std::vector<uint16_t> surface(size_t(pitch) * SCREEN_HEIGHT, 0xDEAD);
  draw->locked_surface = surface.data();
  draw->locked_pitch = pitch * 2;
  draw->op.present_fogged(32, 8, 16 * 8 - 1, 8 * 6 - 1);
  EXPECT_EQ(screen_copy(), before) << "the frame layer is not changed";

  // This has to come after present_fogged: the frame it darkens now serves as the expected content
  // of the surface.
  draw->op.apply_fog(32, 8, 16 * 8 - 1, 8 * 6 - 1);
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    for (int x = 0; x < pitch; ++x) {
      bool inside = x >= 32 && x < 16 * 8 && y >= 8 && y < 8 * 6;
      ASSERT_EQ(surface[size_t(y) * pitch + x], inside ? frame(x, y) : 0xDEAD) << x << ", " << y;
    }
  }
}

}  // namespace
