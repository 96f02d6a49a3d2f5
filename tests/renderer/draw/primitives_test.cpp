// Clipped primitives: which pixels each one paints, their wrap across the ring and
// the dotted circle.
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "tests/renderer/draw_fixture.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The screen is compared as a set of coordinates: painted() collects the pixels of one colour,
// while rect, outline and join build the expected set. This works only if the tested colour occurs
// nowhere else, so the tests that call painted() use colours other than the 0 the layers are
// cleared to.
class Primitives : public DrawTest {
 protected:
  // The screen pixels of the frame layer holding the colour.
  Pixels painted(uint16_t colour) {
    Pixels out;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      for (int x = 0; x < SCREEN_WIDTH; ++x) {
        if (frame(x, y) == colour) out.insert({x, y});
      }
    }
    return out;
  }
  // Both corners belong to the rectangle, unlike the drawing calls, which take a position and an
  // extent: draw_hline(-5, 20, 200) covers columns -5 to 194 and is cut to rect(10, 20, 99, 20).
  static Pixels rect(int x0, int y0, int x1, int y1) {
    Pixels out;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) out.insert({x, y});
    }
    return out;
  }
  static Pixels outline(int x0, int y0, int x1, int y1) {
    Pixels out;
    for (auto p : rect(x0, y0, x1, y1)) {
      if (p.first == x0 || p.first == x1 || p.second == y0 || p.second == y1) out.insert(p);
    }
    return out;
  }
  static Pixels join(Pixels a, const Pixels& b) {
    a.insert(b.begin(), b.end());
    return a;
  }
};

TEST_F(Primitives, EachPaintsItsShapeCutToTheClip) {
  const uint16_t c = 0x1234;
  // Clip 10..99 x 20..69 in every case.
  const struct {
    const char* name;
    std::function<void(DRAW_INTERFACE*)> draw;
    // An edge outside the clip disappears and is not moved onto the border: a signed rectangle
    // from 95 with width 6 ends at column 100, so no right side is expected at 99. A negative
    // extent runs back from the start pixel and includes it: 40 with -5 gives columns 36 to 40.
    Pixels expected;
  } cases[] = {
      {"put_pixel inside", [&](DRAW_INTERFACE* d) { d->op.put_pixel(10, 69, c); }, {{10, 69}}},
      {"put_pixel outside", [&](DRAW_INTERFACE* d) { d->op.put_pixel(9, 30, c); }, {}},
      {"hline cut on both sides", [&](DRAW_INTERFACE* d) { d->op.draw_hline(-5, 20, 200, c); }, rect(10, 20, 99, 20)},
      {"hline of length 0", [&](DRAW_INTERFACE* d) { d->op.draw_hline(30, 30, 0, c); }, {}},
      {"hline on a row outside", [&](DRAW_INTERFACE* d) { d->op.draw_hline(30, 19, 10, c); }, {}},
      {"hline ending left of the clip", [&](DRAW_INTERFACE* d) { d->op.draw_hline(0, 30, 10, c); }, {}},
      {"vline cut at the bottom", [&](DRAW_INTERFACE* d) { d->op.draw_vline(50, 60, 30, c); }, rect(50, 60, 50, 69)},
      {"vline in a column outside", [&](DRAW_INTERFACE* d) { d->op.draw_vline(100, 30, 10, c); }, {}},
      {"rect of 1 x 1", [&](DRAW_INTERFACE* d) { d->op.draw_rect(40, 40, 1, 1, c); }, {{40, 40}}},
      {"rect outline", [&](DRAW_INTERFACE* d) { d->op.draw_rect(30, 30, 5, 4, c); }, outline(30, 30, 34, 33)},
      {"rect outline over the clip's corner", [&](DRAW_INTERFACE* d) { d->op.draw_rect(90, 60, 20, 20, c); },
       join(rect(90, 60, 99, 60), rect(90, 60, 90, 69))},
      {"fill cut on four sides", [&](DRAW_INTERFACE* d) { d->op.fill_rect(0, 0, 300, 300, c); }, rect(10, 20, 99, 69)},
      {"fill of width 0", [&](DRAW_INTERFACE* d) { d->op.fill_rect(30, 30, 0, 5, c); }, {}},
      {"fill wholly right", [&](DRAW_INTERFACE* d) { d->op.fill_rect(100, 30, 5, 5, c); }, {}},
      {"signed 1 x 1", [&](DRAW_INTERFACE* d) { d->op.draw_rect_signed(40, 40, 1, 1, c); }, {{40, 40}}},
      {"signed, negative extents", [&](DRAW_INTERFACE* d) { d->op.draw_rect_signed(40, 40, -5, -4, c); },
       outline(36, 37, 40, 40)},
      {"signed, left edge on the clip's left column",
       [&](DRAW_INTERFACE* d) { d->op.draw_rect_signed(10, 30, 5, 5, c); }, outline(10, 30, 14, 34)},
      {"signed, right edge one column right of the clip",
       [&](DRAW_INTERFACE* d) { d->op.draw_rect_signed(95, 30, 6, 5, c); },
       join(join(rect(95, 30, 99, 30), rect(95, 34, 99, 34)), rect(95, 30, 95, 34))},
      {"signed, top and bottom outside", [&](DRAW_INTERFACE* d) { d->op.draw_rect_signed(30, 0, 5, 100, c); },
       join(rect(30, 20, 30, 69), rect(34, 20, 34, 69))},
      {"signed, one row", [&](DRAW_INTERFACE* d) { d->op.draw_rect_signed(30, 30, -3, 1, c); }, rect(28, 30, 30, 30)},
      {"signed, wholly outside", [&](DRAW_INTERFACE* d) { d->op.draw_rect_signed(0, 0, 5, 5, c); }, {}},
  };
  // The second origin puts the wrap at screen row 40, so it cuts through the clip's rows 20 to 69.
  for (int32_t origin : {0, origin_at(SCREEN_HEIGHT - 40, 50)}) {
    for (const auto& t : cases) {
      SCOPED_TRACE(std::string(t.name) + ", origin " + std::to_string(origin));
      // Without clearing, pixels of the previous case would still hold the colour and be counted.
      std::memset(g_layers, 0, LAYER_BYTES);
      set_origin(origin);
      set_clip(10, 20, 99, 69);
      t.draw(draw);
      EXPECT_EQ(painted(c), t.expected);
    }
  }
}

TEST_F(Primitives, BlendRectAveragesWithTheColourAndColour0HalvesEachChannel) {
  fill(draw->frame, [](int, int) { return rgb(31, 63, 31); });
  draw->op.blend_rect(5, 5, 3, 2, 0);
  EXPECT_EQ(frame(5, 5), rgb(15, 31, 15));
  EXPECT_EQ(frame(7, 6), rgb(15, 31, 15));
  EXPECT_EQ(frame(8, 6), rgb(31, 63, 31));
  // Each side is halved before the sum. Over the 15, 31, 15 left above, red becomes 7 + 15 = 22
  // and green 15 + 0 = 15, where halving the sums would give 23 and 16.
  draw->op.blend_rect(5, 5, 1, 1, rgb(31, 1, 16));
  EXPECT_EQ(frame(5, 5), rgb(7 + 15, 15 + 0, 7 + 8));
}

TEST_F(Primitives, ARectangleAcrossTheWrapIsUnbrokenAndTouchesNothingElse) {
  set_origin(origin_at(SCREEN_HEIGHT - 3, SCREEN_WIDTH - 10));
  draw->op.fill_rect(SCREEN_WIDTH - 30, 0, 30, 7, 0x7777);
  EXPECT_EQ(painted(0x7777), rect(SCREEN_WIDTH - 30, 0, SCREEN_WIDTH - 1, 6));
  size_t words = 0;
  // This counts raw buffer words and not screen pixels, so a stray write into the spare row shows
  // as well.
  for (size_t i = 0; i < LAYER_BYTES / 2; ++i) words += draw->frame[i] == 0x7777;
  EXPECT_EQ(words, 30u * 7u);
  // Row 2 straddles: from column 10 on it runs in the spare row after the ring,
  // whose last ten words stay unused.
  EXPECT_EQ(draw->frame[SCREEN_WIDTH * SCREEN_HEIGHT + SCREEN_WIDTH - 11], 0x7777);
  EXPECT_EQ(draw->frame[SCREEN_WIDTH * SCREEN_HEIGHT + SCREEN_WIDTH - 10], 0);
}

TEST_F(Primitives, CircleIsAClosedDottedEllipseStartingWhereItEnds) {
  const int cx = 200, cy = 150, r = 40;
  draw->op.draw_circle(cx, cy, r, 0x0F0F, 0);
  Pixels all = painted(0x0F0F);
  // Every step of the path puts a pixel, the start only when the path returns to it.
  for (std::pair<int, int> p : {std::pair{cx + r, cy}, {cx - r, cy}, {cx, cy + r / 2}, {cx, cy - r / 2}}) {
    EXPECT_TRUE(all.count(p)) << p.first << ", " << p.second;
  }
  // Near the ellipse, and a closed 8-connected ring: every pixel has two neighbours.
  for (auto [x, y] : all) {
    // A radius of 40 means 40 columns to each side but only 20 rows up and down, so the vertical
    // distance is divided by r / 2.
    double u = double(x - cx) / r, v = double(y - cy) / (r / 2);
    EXPECT_NEAR(u * u + v * v, 1.0, 0.12) << x << ", " << y;
    int neighbours = 0;
    for (int ny = -1; ny <= 1; ++ny) {
      // The term (nx || ny) keeps the pixel from counting itself.
      for (int nx = -1; nx <= 1; ++nx) neighbours += (nx || ny) && all.count({x + nx, y + ny});
    }
    EXPECT_GE(neighbours, 2) << x << ", " << y;
  }

  // Spacing of four steps leaves dots about four steps apart.
  std::memset(g_layers, 0, LAYER_BYTES);
  // The spacing is given in 65536ths of a step. About a quarter of the closed ring's pixels should
  // remain, and the bounds of a sixth and a half leave slack around that.
  draw->op.draw_circle(cx, cy, r, 0x0F0F, 4 * 65536);
  size_t dots = painted(0x0F0F).size();
  EXPECT_GT(dots, all.size() / 6);
  EXPECT_LT(dots, all.size() / 2);
}

TEST_F(Primitives, CircleIsClippedLikePutPixel) {
  // The clip ends one column left of the centre, so part of the left half must remain and the
  // rightmost point (240, 150) must be missing. The check for an empty set keeps the loop from
  // passing without testing a pixel.
  set_clip(0, 0, 199, SCREEN_HEIGHT - 1);
  draw->op.draw_circle(200, 150, 40, 0x0F0F, 0);
  Pixels all = painted(0x0F0F);
  EXPECT_FALSE(all.empty());
  for (auto [x, y] : all) EXPECT_LE(x, 199);
  EXPECT_FALSE(all.count({240, 150}));
}

}  // namespace
