// Rectangle copies between the layers, memory images and a locked primary surface
// (a test buffer standing in for the display's).
#include <string>

#include "draw_fixture.h"

namespace {

// Checks that rectangle copies move the right pixels and leave their surroundings alone. The
// fixture fills the frame and background layers with known patterns and shifts the origin so that
// rectangles cross the point where the layers wrap. Tests that present first put an ordinary
// buffer in place of the locked display surface. Buffers written to are filled with this guard
// value beforehand, so a pixel outside the target that no longer holds it was overwritten.
constexpr uint16_t GUARD = 0xDEAD;

class Copies : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    set_origin(origin_at(SCREEN_HEIGHT - 6, 24));   // rectangles below row 5 lie past the wrap
    fill(draw->frame, pattern);
    // The inverted pattern differs from the frame's in every pixel, so a copy from the wrong layer
    // cannot pass unnoticed.
    fill(draw->background, [](int x, int y) { return uint16_t(~pattern(x, y)); });
  }
  // Each column adds 131 and each row 1031, cut to 16 bits, so a copy that is off by one column or
  // row gives other values.
  static uint16_t pattern(int x, int y) { return uint16_t(x * 131 + y * 1031 + 5); }

  // A fake locked primary of the screen's size with a pitch wider than its rows.
  void lock_fake_surface() {
    surface_pitch = SCREEN_WIDTH + 16;
    surface.assign(size_t(surface_pitch) * SCREEN_HEIGHT, GUARD);
    draw->locked_surface = surface.data();
    // surface_pitch counts 16-bit pixels, while locked_pitch is in bytes, hence the factor of two.
    draw->locked_pitch = surface_pitch * 2;
  }
  uint16_t shown(int x, int y) const { return surface[size_t(y) * surface_pitch + x]; }
  // Every surface word outside the rectangle still holds the guard.
  void expect_rest_untouched(int x0, int y0, int w, int h) {
    size_t changed = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      // Runs over the full pitch, so the 16 extra words behind each row are checked as well.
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

TEST_F(Copies, RestoreFromBackCopiesTheRectangleAcrossTheWrap) {
  // Rows 2 to 8 are copied and the wrap lies between rows 5 and 6, so the copy has to go on in the
  // other part of the layer. The loops also look at a margin around the rectangle.
  draw->op.restore_from_back(16, 2, 8, 7);
  for (int y = 0; y < 12; ++y) {
    for (int x = 12; x < 28; ++x) {
      bool inside = x >= 16 && x < 24 && y >= 2 && y < 9;
      EXPECT_EQ(frame(x, y), inside ? back(x, y) : pattern(x, y)) << x << ", " << y;
    }
  }
}

TEST_F(Copies, GrabAndCopyImageRectMoveExactPixels) {
  const int pitch = 40;
  std::vector<uint16_t> image(size_t(pitch) * 20, GUARD);
  // Takes 5 by 6 pixels from the right edge of the screen, starting at row 3, and puts them at
  // column 7, row 2 of the image.
  draw->op.grab_rect(SCREEN_WIDTH - 5, 3, 5, 6, 7, 2, pitch, image.data());
  std::vector<uint16_t> copy(size_t(pitch) * 20, GUARD);
  draw->op.copy_image_rect(7, 2, pitch, image.data(), 30, 10, pitch, copy.data(), 5, 6);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < pitch; ++x) {
      bool grabbed = x >= 7 && x < 12 && y >= 2 && y < 8;
      EXPECT_EQ(image[size_t(y) * pitch + x], grabbed ? pattern(SCREEN_WIDTH - 5 + x - 7, 3 + y - 2) : GUARD);
      bool copied = x >= 30 && x < 35 && y >= 10 && y < 16;
      // The copy went from (7, 2) to (30, 10), so the source pixel lies 23 columns to the left and
      // 8 rows up.
      EXPECT_EQ(copy[size_t(y) * pitch + x], copied ? image[size_t(y - 8) * pitch + x - 23] : GUARD);
    }
  }
}

TEST_F(Copies, PresentRectWritesTheLockedSurfaceAtTheSamePlace) {
  lock_fake_surface();
  // The rectangle touches the right edge, where a row written too long would run into the guarded
  // padding, and its rows 1 to 9 cross the wrap.
  draw->op.present_rect(SCREEN_WIDTH - 32, 1, 32, 9);
  for (int y = 1; y < 10; ++y) {
    for (int x = SCREEN_WIDTH - 32; x < SCREEN_WIDTH; ++x) ASSERT_EQ(shown(x, y), pattern(x, y)) << x << ", " << y;
  }
  expect_rest_untouched(SCREEN_WIDTH - 32, 1, 32, 9);
  EXPECT_EQ(draw->locked_surface, surface.data()) << "a surface locked by the caller stays locked";
}

TEST_F(Copies, PresentImageCopiesAnImageRectangleToTheSurface) {
  lock_fake_surface();
  const int pitch = 24;
  std::vector<uint16_t> image(size_t(pitch) * 10);
  // The 240 values run from 1 to 718, so they are distinct and none equals the guard.
  for (size_t i = 0; i < image.size(); ++i) image[i] = uint16_t(i * 3 + 1);
  draw->op.present_image(4, 2, 8, 5, 100, 200, pitch, image.data());
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(shown(100 + x, 200 + y), image[size_t(2 + y) * pitch + 4 + x]);
  }
  expect_rest_untouched(100, 200, 8, 5);
}

TEST_F(Copies, PresentsWithoutAPrimaryToLockDrawNothing) {
  // The test relies on the fixture having no primary surface; with lock_fake_surface not called
  // either, the three calls have no target and must return without locking one.
  ASSERT_EQ(draw->primary, nullptr);
  draw->op.present_rect(0, 0, 8, 1);
  draw->op.present_image(0, 0, 4, 1, 0, 0, 4, draw->frame);
  draw->op.present_fogged(0, 0, 15, 7);
  EXPECT_EQ(draw->locked_surface, nullptr);
}

}  // namespace
