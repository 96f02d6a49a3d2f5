// Scrolling the ring origin and the depth layer's upkeep.
#include <string>

#include "tests/renderer/draw_fixture.h"

namespace {

class Ring : public DrawTest {
 protected:
  // Frame and background: a pattern per screen pixel; depth: ground (row x 32) with
  // the column's low three bits as flags, so that misplaced words show.
  static uint16_t frame_pattern(int x, int y) { return uint16_t(x * 0x9E37 + y * 0x3B1 + 1); }
  static uint16_t back_pattern(int x, int y) { return uint16_t(x * 0x51 + y * 0x7F4B + 2); }
  static uint16_t depth_flags(int x) { return uint16_t(x & 7); }

  void paint_screen() {
    fill(draw->frame, frame_pattern);
    fill(draw->background, back_pattern);
    fill(draw->depth, [](int x, int y) { return uint16_t(y * 32 + depth_flags(x)); });
  }

  // After scroll_screen(dx, dy) what was at (x + dx, y + dy) is at (x, y) in every
  // layer, and a ground word that stayed on the screen holds its new row.
  void expect_scrolled(int dx, int dy) {
    int wrong = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      int from_y = y + dy;
      if (from_y < 0 || from_y >= SCREEN_HEIGHT) continue;
      for (int x = 0; x < SCREEN_WIDTH; ++x) {
        int from_x = x + dx;
        if (from_x < 0 || from_x >= SCREEN_WIDTH) continue;
        bool ok = frame(x, y) == frame_pattern(from_x, from_y) && back(x, y) == back_pattern(from_x, from_y) &&
                  depth(x, y) == uint16_t(y * 32 + depth_flags(from_x));
        if (!ok && ++wrong <= 3) {
          ADD_FAILURE() << "(" << x << ", " << y << "): frame " << frame(x, y) << " back " << back(x, y) << " depth "
                        << depth(x, y);
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  // After scroll_screen(dx, dy) and scroll_screen(-dx, -dy) every pixel whose
  // content stayed on the screen in between holds what it held before.
  void expect_round_trip(int dx, int dy) {
    int wrong = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      if (y - dy < 0 || y - dy >= SCREEN_HEIGHT) continue;
      for (int x = 0; x < SCREEN_WIDTH; ++x) {
        if (x - dx < 0 || x - dx >= SCREEN_WIDTH) continue;
        bool ok = frame(x, y) == frame_pattern(x, y) && back(x, y) == back_pattern(x, y) &&
                  depth(x, y) == uint16_t(y * 32 + depth_flags(x));
        if (!ok && ++wrong <= 3) {
          ADD_FAILURE() << "back at (" << x << ", " << y << "): frame " << frame(x, y) << " back " << back(x, y)
                        << " depth " << depth(x, y);
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(Ring, ScrollKeepsThePictureInEveryLayerAcrossTheSeamAndTheRingsEnd) {
  const int W = SCREEN_WIDTH, H = SCREEN_HEIGHT;
  const struct {
    const char* name;
    int32_t origin;
    int dx, dy;
  } cases[] = {
      {"nothing", origin_at(10, 32), 0, 0},
      {"right and down", 0, 16, 8},
      {"left and up from 0", 0, -16, -8},
      {"across only: no depth change", origin_at(20, 64), 48, 0},
      {"column passes the row's end", origin_at(5, W - 16), 32, 8},
      {"column passes 0", origin_at(5, 16), -32, -16},
      {"column exactly to 0", origin_at(5, 16), -16, 0},
      {"column exactly to the width", origin_at(5, W - 16), 16, 0},
      {"down across the ring's end", origin_at(H - 4, 80), 16, 8},
      {"up across the ring's start", origin_at(3, 80), -16, -8},
      {"seam and ring's end together", origin_at(H - 1, W - 16), 32, 16},
      {"almost a screen across", origin_at(40, 128), W - 16, 0},
      {"almost a screen down", origin_at(40, 128), 0, H - 8},
      {"almost a screen back", origin_at(40, 128), -(W - 16), -(H - 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_origin(c.origin);
    paint_screen();
    draw->op.scroll_screen(c.dx, c.dy);
    int64_t expected = (int64_t(c.origin) + (int64_t(c.dy) * W + c.dx) * 2) % RING_SIZE;
    if (expected < 0) expected += RING_SIZE;
    EXPECT_EQ(draw->ring_origin, expected);
    EXPECT_EQ(draw->ring_rows, H - (draw->ring_origin / 2) / W);
    expect_scrolled(c.dx, c.dy);

    // And back: the origin returns, and what stayed on the screen both ways is
    // where it was, across the seam and the ring's end the other way round.
    draw->op.scroll_screen(-c.dx, -c.dy);
    EXPECT_EQ(draw->ring_origin, c.origin);
    expect_round_trip(c.dx, c.dy);
  }
}

TEST_F(Ring, ARunOfScrollsKeepsThePictureEachTime) {
  uint32_t seed = 7;
  for (int step = 0; step < 12; ++step) {
    seed = seed * 1664525u + 1013904223u;
    int dx = (int(seed >> 8) % 9 - 4) * 16;
    int dy = (int(seed >> 16) % 9 - 4) * 8;
    SCOPED_TRACE("step " + std::to_string(step) + ": " + std::to_string(dx) + ", " + std::to_string(dy));
    paint_screen();
    draw->op.scroll_screen(dx, dy);
    ASSERT_GE(draw->ring_origin, 0);
    ASSERT_LT(draw->ring_origin, RING_SIZE);
    expect_scrolled(dx, dy);
  }
}

TEST_F(Ring, ResetDepthWritesGroundInsideTheClipOnly) {
  set_origin(origin_at(SCREEN_HEIGHT - 30, 100));
  fill(draw->depth, [](int, int) { return uint16_t(0xABCD); });
  set_clip(16, 20, 215, SCREEN_HEIGHT - 2);
  draw->op.reset_depth();
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      bool inside = x >= 16 && x <= 215 && y >= 20 && y <= SCREEN_HEIGHT - 2;
      ASSERT_EQ(depth(x, y), inside ? uint16_t(y * 32) : 0xABCD) << x << ", " << y;
    }
  }
}

TEST_F(Ring, ClearDepthFlagClearsBit2OfTheRectangleOnly) {
  set_origin(origin_at(SCREEN_HEIGHT - 2, 6));
  fill(draw->depth, [](int, int) { return uint16_t(0xFFFF); });
  draw->op.clear_depth_flag(10, 0, 6, 5);   // straddles the wrap
  for (int y = 0; y < 8; ++y) {
    for (int x = 8; x < 18; ++x) {
      bool inside = x >= 10 && x < 16 && y < 5;
      EXPECT_EQ(depth(x, y), inside ? 0xFFFB : 0xFFFF) << x << ", " << y;
    }
  }
}

}  // namespace
