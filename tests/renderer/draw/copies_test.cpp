// Rectangle copies between the layers, memory images and a locked primary surface
// (a test buffer standing in for the display's).
#include <functional>
#include <string>

#include "tests/renderer/draw_fixture.h"

namespace {

// Fills destinations before a copy, so that a word written outside the rectangle shows up.
constexpr uint16_t GUARD = 0xDEAD;

// Frame and background hold different known pictures, and the ring's origin is placed so that the
// screen wraps after its sixth row. Rectangles that span rows 5 and 6 therefore test both sides of
// the wrap in one call.
class Copies : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    set_origin(origin_at(SCREEN_HEIGHT - 6, 24));   // rectangles below row 5 lie past the wrap
    fill(draw->frame, pattern);
    // The complement differs from the frame's pattern at every pixel, so a copy that didn't happen
    // can't pass for one that did.
    fill(draw->background, [](int x, int y) { return uint16_t(~pattern(x, y)); });
  }
  // Both factors are odd, so neighbours differ and no two pixels of a row are alike, even after
  // the cut to 16 bits. Pixel (16, 2) is 2096 + 2062 + 5 = 4163.
  static uint16_t pattern(int x, int y) { return uint16_t(x * 131 + y * 1031 + 5); }

  // A fake locked primary of the screen's size with a pitch wider than its rows.
  void lock_fake_surface() {
    // Counted in pixels, while locked_pitch is in bytes: a width of 1024 gives 1040 and 2080. The
    // 16 spare columns expose code that steps by the screen's width instead of the pitch.
    surface_pitch = SCREEN_WIDTH + 16;
    surface.assign(size_t(surface_pitch) * SCREEN_HEIGHT, GUARD);
    // Points into the vector, so the vector must not be resized while the surface counts as
    // locked.
    draw->locked_surface = surface.data();
    draw->locked_pitch = surface_pitch * 2;
  }
  uint16_t shown(int x, int y) const { return surface[size_t(y) * surface_pitch + x]; }
  // Every surface word outside the rectangle still holds the guard.
  void expect_rest_untouched(int x0, int y0, int w, int h) {
    // Mismatches are counted and checked once, since an expectation per word would mean hundreds
    // of thousands of them.
    size_t changed = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      // Runs to the pitch and not the screen's width, so writes into the spare columns are caught
      // too.
      for (int x = 0; x < surface_pitch; ++x) {
        bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
        changed += !inside && surface[size_t(y) * surface_pitch + x] != GUARD;
      }
    }
    EXPECT_EQ(changed, 0u);
  }

  std::vector<uint16_t> surface;
  int surface_pitch = 0;
};

// Rows 2 to 5 lie before the wrap and 6 to 8 after it. The loops go past the rectangle on all
// sides to catch a copy that is too large.
TEST_F(Copies, RestoreFromBackCopiesTheRectangleAcrossTheWrap) {
  draw->op.restore_from_back(16, 2, 8, 7);
  for (int y = 0; y < 12; ++y) {
    for (int x = 12; x < 28; ++x) {
      bool inside = x >= 16 && x < 24 && y >= 2 && y < 9;
      EXPECT_EQ(frame(x, y), inside ? back(x, y) : pattern(x, y)) << x << ", " << y;
    }
  }
}

// The grab takes an odd width at the screen's right edge and crosses the wrap. The second copy
// moves the result by 23 columns and 8 rows, so copy (30, 10) comes from image (7, 2), which came
// from frame (SCREEN_WIDTH - 5, 3). Image pitches count pixels here, not bytes.
TEST_F(Copies, GrabAndCopyImageRectMoveExactPixels) {
  const int pitch = 40;
  std::vector<uint16_t> image(size_t(pitch) * 20, GUARD);
  draw->op.grab_rect(SCREEN_WIDTH - 5, 3, 5, 6, 7, 2, pitch, image.data());
  std::vector<uint16_t> copy(size_t(pitch) * 20, GUARD);
  draw->op.copy_image_rect(7, 2, pitch, image.data(), 30, 10, pitch, copy.data(), 5, 6);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < pitch; ++x) {
      bool grabbed = x >= 7 && x < 12 && y >= 2 && y < 8;
      EXPECT_EQ(image[size_t(y) * pitch + x], grabbed ? pattern(SCREEN_WIDTH - 5 + x - 7, 3 + y - 2) : GUARD);
      bool copied = x >= 30 && x < 35 && y >= 10 && y < 16;
      EXPECT_EQ(copy[size_t(y) * pitch + x], copied ? image[size_t(y - 8) * pitch + x - 23] : GUARD);
    }
  }
}

TEST_F(Copies, PresentRectWritesTheLockedSurfaceAtTheSamePlace) {
  lock_fake_surface();
  draw->op.present_rect(SCREEN_WIDTH - 32, 1, 32, 9);
  for (int y = 1; y < 10; ++y) {
    for (int x = SCREEN_WIDTH - 32; x < SCREEN_WIDTH; ++x) ASSERT_EQ(shown(x, y), pattern(x, y)) << x << ", " << y;
  }
  expect_rest_untouched(SCREEN_WIDTH - 32, 1, 32, 9);
  EXPECT_EQ(draw->locked_surface, surface.data()) << "a surface locked by the caller stays locked";
}

// The image's values run from 1 to 718 without repeats, so a wrong row or column shows. Surface
// pixel (100, 200) must be image word 2 * 24 + 4 = 52, which holds 157.
TEST_F(Copies, PresentImageCopiesAnImageRectangleToTheSurface) {
  lock_fake_surface();
  const int pitch = 24;
  std::vector<uint16_t> image(size_t(pitch) * 10);
  for (size_t i = 0; i < image.size(); ++i) image[i] = uint16_t(i * 3 + 1);
  draw->op.present_image(4, 2, 8, 5, 100, 200, pitch, image.data());
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(shown(100 + x, 200 + y), image[size_t(2 + y) * pitch + 4 + x]);
  }
  expect_rest_untouched(100, 200, 8, 5);
}

// With neither a locked surface nor a primary, a present has to return quietly. The fogged present
// takes inclusive edges, so 0 to 15 and 0 to 7 is exactly one cell.
TEST_F(Copies, PresentsWithoutAPrimaryToLockDrawNothing) {
  ASSERT_EQ(draw->primary, nullptr);
  draw->op.present_rect(0, 0, 8, 1);
  draw->op.present_image(0, 0, 4, 1, 0, 0, 4, draw->frame);
  draw->op.present_fogged(0, 0, 15, 7);
  EXPECT_EQ(draw->locked_surface, nullptr);
}

// The copies and fills that do not clip trust their callers' rectangles; a debug
// build stops at one that leaves the screen or an image's rows, or that is not
// whole fog cells, before it writes anything.
TEST_F(Copies, UnclippedRectanglesOffTheScreenStopADebugBuild) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are compiled out";
#else
  // With a surface locked, the presents have somewhere to write, so it is the rectangle check that
  // stops them and not a missing primary.
  lock_fake_surface();
  const int pitch = 64;
  std::vector<uint16_t> image(size_t(pitch) * 16);
  BLIT_TARGET wide{image.data(), pitch, 0, 0, pitch, 15};   // clip one column past the rows
  std::vector<uint8_t> dot = {0, 0, 0, 0, 0, 0, 1, 0, RLE_OPAQUE, 2, 0, 0x01, 0x01};
  const RLE_SPRITE* sprite = reinterpret_cast<const RLE_SPRITE*>(dot.data());
  const uint16_t palette[2] = {0, 0x1234};
  // Each case pairs a call with the text expected in the failed assertion's message, so a death
  // for some other reason doesn't count. The restore at SCREEN_WIDTH - 4 is 8 wide and would end
  // four columns past the edge.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* check;
  } cases[] = {
      {"restore past the right edge", [&] { draw->op.restore_from_back(SCREEN_WIDTH - 4, 0, 8, 1); }, "rect_on_screen"},
      {"restore above the top", [&] { draw->op.restore_from_back(0, -1, 4, 2); }, "rect_on_screen"},
      {"present past the bottom", [&] { draw->op.present_rect(0, SCREEN_HEIGHT - 1, 8, 2); }, "rect_on_screen"},
      {"present image past the screen",
       [&] { draw->op.present_image(0, 0, 8, 1, SCREEN_WIDTH - 4, 0, pitch, image.data()); }, "rect_on_screen"},
      {"present image past its source rows",
       [&] { draw->op.present_image(60, 0, 8, 1, 0, 0, pitch, image.data()); }, "rect_in_image"},
      {"grab past the image's rows",
       [&] { draw->op.grab_rect(0, 0, 8, 1, pitch - 4, 0, pitch, image.data()); }, "rect_in_image"},
      {"grab left of the screen", [&] { draw->op.grab_rect(-1, 0, 8, 1, 0, 0, pitch, image.data()); }, "rect_on_screen"},
      {"image copy at a negative column",
       [&] { draw->op.copy_image_rect(0, 0, pitch, image.data(), -2, 0, pitch, image.data(), 4, 1); },
       "rect_in_image"},
      {"depth flags past the bottom", [&] { draw->op.clear_depth_flag(0, SCREEN_HEIGHT - 2, 4, 4); }, "rect_on_screen"},
      {"fog not starting on a cell", [&] { draw->op.apply_fog(8, 0, 23, 7); }, "whole_cells_on_screen"},
      {"fog past the screen", [&] { draw->op.apply_fog(0, 0, SCREEN_WIDTH + 15, 7); }, "whole_cells_on_screen"},
      {"fogged present of part of a cell", [&] { draw->op.present_fogged(0, 0, 15, 3); }, "whole_cells_on_screen"},
      {"target clip past the image's rows", [&] { draw->op.blit_sprite_to(0, 0, sprite, palette, &wide); },
       "clip_inside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The call runs in a child process, so its abort leaves this one alive for the remaining
    // cases.
    EXPECT_DEATH(c.call(), c.check);
  }
#endif
}

}  // namespace
