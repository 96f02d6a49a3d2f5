// Tests of the renderer's record, layer layout, pixel format and display device,
// for whichever screen size this program was built with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/window.h"
#include "renderer/build_constants.h"
#include "renderer/device/display_device.h"
#include "renderer/device/draw_ops.h"
#include "tests/common/test_files.h"
#include "tests/support/png_picture.h"
#include "platform/display/display_test_seam.h"

namespace {

// One window for every device test, created under the dummy video driver.
plat_hwnd device_test_window() {
  // The window is made by a static's initialiser, so the class is registered and the window
  // created at the first call; later calls return the same handle. No test destroys it.
  static plat_hwnd window = [] {
    plat_window_class window_class = {};
    window_class.procedure = plat_def_window_proc;
    window_class.class_name = "ZrdDeviceTest";
    plat_register_class(&window_class);
    return plat_create_window("ZrdDeviceTest", "device test", WINDOW_STYLE_POPUP, 0, 0, 200, 200, nullptr,
                              nullptr);
  }();
  return window;
}

// The record that ZRDraw_Init returns outlives each test, so pixel format, open display and layer
// contents would carry over from one test to the next. SetUp and TearDown bring back the parts
// that other tests depend on: 565 masks, no display, the desktop's mode and an unset environment.
class RendererDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // A format set in the shell that starts the tests would otherwise decide the masks wherever
    // set_display_mode runs.
    unsetenv("TOLVAR_PIXEL_FORMAT");
    draw = ZRDraw_Init();
    window = device_test_window();
    // A fatal failure here skips the test body, but TearDown still runs, so its calls must cope
    // with a display that was never opened.
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    // Leave the screen as the next test expects it: no display, desktop mode (an
    // exclusive display restores the mode as it closes).
    if (plat_display_current_mode(nullptr, nullptr)) draw->op.open_display(window, 1);
    // Closing works with no display open as well, so this needs no check of how far the test got.
    draw->op.close_display();
    // Tests that convert to 555 leave those masks in the shared record, and closing the display is
    // not relied on to change them back.
    draw->op.set_pixel_masks(0xF800, 0x07E0, 0x001F);  // the format the other tests expect
    unsetenv("TOLVAR_PIXEL_FORMAT");
    unsetenv("TOLVAR_CAPTURE");
  }
  DRAW_INTERFACE* draw = nullptr;
  plat_hwnd window = nullptr;
};

// One set of channel masks and the values to be derived from it. A shift is the number of places
// that bring a channel's top bit to bit 15: green 0x07E0 has its top bit at 10, so 5. The low and
// top bits join one bit per channel, for 565 0x0800 + 0x0020 + 0x0001 = 0x0821 and 0x8000 + 0x0400
// + 0x0010 = 0x8410, and the two "not" fields are their 16-bit complements.
struct MaskCase {
  const char* name;
  uint32_t red, green, blue;
  uint16_t red_shift, green_shift, blue_shift;
  uint16_t low_bits, top_bits, not_low_bits, not_top_bits;
  uint32_t spread_mask, spread_top_bits;
  uint16_t shadow_tint;
};

// The spread mask puts the channel that lies between the other two into the upper half of a 32-bit
// word, which leaves gaps beside each channel. For 565 that is 0x07E0 above and 0xF800 | 0x001F
// below, giving 0x07E0F81F. The last two rows of the table show that the position of a mask
// decides this, not which colour it belongs to.
TEST_F(RendererDevice, PixelMasksDeriveEveryField) {
  const MaskCase cases[] = {
      {"565", 0xF800, 0x07E0, 0x001F, 0, 5, 11, 0x0821, 0x8410, 0xF7DE, 0x7BEF, 0x07E0F81F, 0x04008010, 0x0085},
      {"555", 0x7C00, 0x03E0, 0x001F, 1, 6, 11, 0x0421, 0x4210, 0xFBDE, 0xBDEF, 0x03E07C1F, 0x02004010, 0x0045},
      // Blue on top: green still lies between the other two.
      {"bgr565", 0x001F, 0x07E0, 0xF800, 11, 5, 0, 0x0821, 0x8410, 0xF7DE, 0x7BEF, 0x07E0F81F, 0x04008010, 0x2880},
      // Red between green and blue: red goes to the upper half, not green.
      {"red middle", 0x07E0, 0xF800, 0x001F, 5, 0, 11, 0x0821, 0x8410, 0xF7DE, 0x7BEF, 0x07E0F81F, 0x04008010,
       0x1005},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The call also returns the spread mask, which must agree with the field checked further down.
    EXPECT_EQ(draw->op.set_pixel_masks(c.red, c.green, c.blue), c.spread_mask);
    // Each of these fields is a pair of equal 16-bit words, so the pointers let one loop check
    // both words of every pair. The order must match that of the expected values below.
    const uint16_t* pairs[] = {draw->red_mask, draw->green_mask,   draw->blue_mask,    draw->low_bits,
                               draw->top_bits, draw->not_low_bits, draw->not_top_bits, draw->shadow_tint};
    const uint16_t expected[] = {(uint16_t)c.red, (uint16_t)c.green, (uint16_t)c.blue, c.low_bits,
                                 c.top_bits,      c.not_low_bits,    c.not_top_bits,   c.shadow_tint};
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(pairs[i][0], expected[i]);
      EXPECT_EQ(pairs[i][1], expected[i]) << "both halves hold the value";
    }
    EXPECT_EQ(draw->red_shift, c.red_shift);
    EXPECT_EQ(draw->green_shift, c.green_shift);
    EXPECT_EQ(draw->blue_shift, c.blue_shift);
    EXPECT_EQ(draw->spread_mask, c.spread_mask);
    EXPECT_EQ(draw->spread_top_bits, c.spread_top_bits);
  }
}

// A 565 pixel and what it becomes on a 555 display.
struct KeyedCase {
  uint16_t source, expected;
};

// Converting to 555 moves red and green down one bit and leaves blue in place, so 0xF81E becomes
// 0x7C00 | 0x001E = 0x7C1E. The key 0xF81F would become 0x7C1F by the same rule and no longer
// match a comparison with the key, so it is passed through whole.
TEST_F(RendererDevice, KeyedConversionTo555KeepsTheKey) {
  draw->op.set_pixel_masks(0x7C00, 0x03E0, 0x001F);
  const KeyedCase cases[] = {
      {0xF81F, 0xF81F},  // the colour key stays as it is
      {0xFFFF, 0x7FFF},
      {0xF800, 0x7C00},  // red moves down a bit
      {0x07E0, 0x03E0},
      {0x0020, 0x0000},  // green loses its lowest bit
      {0x001F, 0x001F},
      {0xF81E, 0x7C1E},  // next to the key but not it
  };
  // The array sizes, the counts passed to the conversion and the loop bounds all have to follow
  // the number of cases.
  uint16_t source[7], converted[7], in_place[7];
  for (int i = 0; i < 7; ++i) source[i] = in_place[i] = cases[i].source;
  draw->op.convert_pixels_keyed(source, converted, 7);
  // Source and destination may be the same buffer, and the result must equal that of the copy into
  // a separate one.
  draw->op.convert_pixels_keyed(in_place, in_place, 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(converted[i], cases[i].expected);
    EXPECT_EQ(in_place[i], cases[i].expected);
  }
}

// With 565 masks the source is already in the display's format, so the conversion is a plain copy,
// key included.
TEST_F(RendererDevice, ConversionTo565ChangesNothingAndEmptyCountsWriteNothing) {
  draw->op.set_pixel_masks(0xF800, 0x07E0, 0x001F);
  const uint16_t source[4] = {0x1234, 0xFFFF, 0x0821, 0xF81F};
  uint16_t converted[4] = {};
  draw->op.convert_pixels_keyed(source, converted, 4);
  EXPECT_EQ(0, std::memcmp(source, converted, sizeof source));

  uint16_t untouched[2] = {0xAAAA, 0xAAAA};
  uint32_t untouched_entries[2] = {0xAAAAAAAA, 0xAAAAAAAA};
  // A negative count must behave like zero. Taken as unsigned it would be a huge length and run
  // far past these two-element buffers.
  for (int count : {0, -1}) {
    draw->op.convert_pixels_keyed(source, untouched, count);
    draw->op.convert_pixels_strided(untouched_entries, untouched_entries, count);
  }
  EXPECT_EQ(untouched[0], 0xAAAA);
  EXPECT_EQ(untouched_entries[0], 0xAAAAAAAAu);
}

// The strided form works on 32-bit entries whose lower half is the pixel: 0x00F8F800 becomes
// 0x00F87C00, with the upper 0x00F8 carried over. It has no colour key, so 0xF81F turns into
// 0x7C1F here, unlike in the keyed form.
TEST_F(RendererDevice, StridedConversionTo555KeepsUpperHalvesAndHasNoKey) {
  draw->op.set_pixel_masks(0x7C00, 0x03E0, 0x001F);
  const uint32_t source[3] = {0x00F8F800, 0xFFFFFFFF, 0x0000F81F};
  const uint32_t expected[3] = {0x00F87C00, 0xFFFF7FFF, 0x00007C1F};
  uint32_t converted[3] = {};
  draw->op.convert_pixels_strided(source, converted, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(converted[i], expected[i]) << i;
}

// A second init must return the same record with the same function slots and leave the pixels
// alone, while the clip and the ring go back to their starting values. Pointers to the record held
// elsewhere therefore stay good.
TEST_F(RendererDevice, InitTwiceKeepsRecordSlotsAndLayers) {
  DRAW_OPERATIONS first = draw->op;
  draw->frame[5] = 0x1234;
  draw->background[SCREEN_WIDTH * 3] = 0x4321;
  // RING_SIZE counts bytes and the layer holds 16-bit words, so this is the last word of the depth
  // ring.
  draw->depth[RING_SIZE / 2 - 1] = 0x7777;
  // These three are moved off their defaults so that the reset below can be told from values that
  // never changed.
  draw->clip_left = 7;
  draw->ring_origin = 64;
  draw->ring_rows = 3;

  DRAW_INTERFACE* again = ZRDraw_Init();
  EXPECT_EQ(again, draw);
  EXPECT_EQ(0, std::memcmp(&first, &again->op, sizeof first));
  EXPECT_EQ(again->frame[5], 0x1234);
  EXPECT_EQ(again->background[SCREEN_WIDTH * 3], 0x4321);
  EXPECT_EQ(again->depth[RING_SIZE / 2 - 1], 0x7777);
  EXPECT_EQ(again->clip_left, 0);
  EXPECT_EQ(again->ring_origin, 0);
  EXPECT_EQ(again->ring_rows, SCREEN_HEIGHT);
  // The layers are shared with the tests that follow, so the marks are taken out again.
  draw->frame[5] = draw->background[SCREEN_WIDTH * 3] = draw->depth[RING_SIZE / 2 - 1] = 0;

  void* device_slots[] = {(void*)again->op.reset_screen_clip, (void*)again->op.open_display,
                          (void*)again->op.close_display,     (void*)again->op.set_display_mode,
                          (void*)again->op.set_pixel_masks,   (void*)again->op.release_primary,
                          (void*)again->op.lock_primary,      (void*)again->op.unlock_primary,
                          (void*)again->op.convert_pixels_keyed, (void*)again->op.convert_pixels_strided,
                          (void*)again->op.drop_display};
  for (void* slot : device_slots) EXPECT_NE(slot, nullptr);
}

// The sizes for one screen size. The pitch is two bytes per pixel, the ring is pitch times height,
// and a layer adds one more row and 36 bytes: 2048 * 768 = 0x180000, plus 2048 + 36 = 0x824, gives
// 0x180824. Cells are 16 pixels wide and 8 high, so 1024x768 has 64 by 96.
struct BuildCase {
  int32_t width, height, pitch, ring_size, layer_bytes, cell_columns, cell_rows;
};

// The expected numbers are written out instead of computed from the constants, so a wrong formula
// in the constants can't confirm itself.
TEST_F(RendererDevice, BuildConstantsAndLayerLayout) {
  const BuildCase builds[] = {
      {1024, 768, 2048, 0x180000, 0x180824, 64, 96},
      {800, 600, 1600, 0xEA600, 0xEAC64, 50, 75},
  };
  const BuildCase* build = nullptr;
  for (const BuildCase& b : builds)
    if (b.width == SCREEN_WIDTH) build = &b;
  // A screen size without a row in the table stops here, before the null pointer is used. A new
  // size needs its own row.
  ASSERT_NE(build, nullptr);
  EXPECT_EQ(SCREEN_HEIGHT, build->height);
  EXPECT_EQ(SCREEN_PITCH, build->pitch);
  EXPECT_EQ(RING_SIZE, build->ring_size);
  EXPECT_EQ(LAYER_BYTES, build->layer_bytes);
  EXPECT_EQ(SCREEN_CELL_COLUMNS, build->cell_columns);
  EXPECT_EQ(SCREEN_CELL_ROWS, build->cell_rows);
  EXPECT_EQ(TARGET_MAX_ROWS, build->height);

  EXPECT_EQ(draw->width, build->width);
  EXPECT_EQ(draw->height, build->height);
  EXPECT_EQ(draw->pitch, build->pitch);
  EXPECT_EQ(draw->clip_right, build->width - 1);
  EXPECT_EQ(draw->clip_bottom, build->height - 1);

  // Frame, background, depth: one after the other, each a ring, a spare row and 36 zero bytes.
  EXPECT_EQ(sizeof g_layers, (size_t)3 * (size_t)build->layer_bytes);
  const uint8_t* layers[] = {(const uint8_t*)draw->frame, (const uint8_t*)draw->background,
                             (const uint8_t*)draw->depth};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layers[i], g_layers + (size_t)i * (size_t)build->layer_bytes);
    // Layers start on a 4-byte boundary, which holds for all three because both layer sizes in the
    // table are multiples of 4.
    EXPECT_EQ((uintptr_t)layers[i] % 4, 0u);
    const uint8_t* tail = layers[i] + build->ring_size + build->pitch;
    for (int b = 0; b < 36; ++b) EXPECT_EQ(tail[b], 0) << "tail byte " << b;
  }
  // The depth test reads the word before the first depth word: the background's last bytes.
  EXPECT_EQ(draw->depth[-1], 0);
}

// Opening a display while another is open first closes the old one, with the same effects as
// close_display: the exclusive mode is undone and the primary, which belonged to the old display,
// is gone.
TEST_F(RendererDevice, OpenDisplayClosesAnOpenOneAndRestoresItsMode) {
  ASSERT_EQ(draw->op.open_display(window, 1), 1);
  EXPECT_NE(draw->display, nullptr);
  EXPECT_EQ(draw->window, window);
  EXPECT_EQ(draw->exclusive, 1);
  ASSERT_EQ(draw->op.set_display_mode(SCREEN_WIDTH, SCREEN_HEIGHT), 1);
  int width = 0, height = 0;
  // Returns 1 while a display mode is set and 0 on the desktop's own. Either size pointer may be
  // null when just the answer matters.
  ASSERT_EQ(plat_display_current_mode(&width, &height), 1);
  EXPECT_EQ(width, SCREEN_WIDTH);
  EXPECT_EQ(height, SCREEN_HEIGHT);

  ASSERT_EQ(draw->op.open_display(window, 0), 1);
  EXPECT_EQ(plat_display_current_mode(nullptr, nullptr), 0) << "the exclusive display's mode was restored";
  EXPECT_EQ(draw->primary, nullptr);
  EXPECT_NE(draw->display, nullptr);
  EXPECT_EQ(draw->exclusive, 0);

  // Reopening a normal display has no mode to restore; the new one works.
  ASSERT_EQ(draw->op.open_display(window, 0), 1);
  // A normal display accepts the size for its primary but leaves the screen's mode alone, so the
  // query below still answers 0.
  EXPECT_EQ(draw->op.set_display_mode(SCREEN_WIDTH, SCREEN_HEIGHT), 1);
  EXPECT_EQ(plat_display_current_mode(nullptr, nullptr), 0);
}

// Dropping forgets the display and its primary but keeps the screen's mode, whereas closing an
// exclusive display restores it. The mode thus survives a change of renderer without a switch to
// the desktop in between.
TEST_F(RendererDevice, DropDisplayLeavesTheModeAndCloseRestoresIt) {
  ASSERT_EQ(draw->op.open_display(window, 1), 1);
  ASSERT_EQ(draw->op.set_display_mode(SCREEN_WIDTH, SCREEN_HEIGHT), 1);
  draw->op.drop_display();
  EXPECT_EQ(draw->display, nullptr);
  EXPECT_EQ(draw->primary, nullptr);
  EXPECT_EQ(plat_display_current_mode(nullptr, nullptr), 1);

  // The next renderer's exclusive display takes the screen over and restores it at shutdown.
  ASSERT_EQ(draw->op.open_display(window, 1), 1);
  ASSERT_EQ(draw->op.set_display_mode(SCREEN_WIDTH, SCREEN_HEIGHT), 1);
  // This display was opened while the mode was already set, yet closing it must still lead back to
  // the desktop's mode and not to the one it found.
  draw->op.close_display();
  EXPECT_EQ(draw->display, nullptr);
  EXPECT_EQ(plat_display_current_mode(nullptr, nullptr), 0);
  draw->op.close_display();  // closing twice is harmless
}

// A mode to ask for and the clip edges it should give. Edges are inclusive, and each axis takes
// the smaller of mode and layer less one: 16 columns more and 8 rows fewer than the layers give
// SCREEN_WIDTH - 1 and SCREEN_HEIGHT - 9.
struct ModeCase {
  int exclusive;
  int width, height;
  int clip_right, clip_bottom;
};

// The layers have a fixed size, so width, height, pitch and ring rows stay the same whatever mode
// is set. Only the clip shrinks for a smaller mode, and for a larger one it must stop at the
// layers' edges or drawing would leave their rows.
TEST_F(RendererDevice, SetDisplayModeKeepsGeometryAndClipsTheClipToTheLayers) {
  const ModeCase cases[] = {
      {0, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1},
      {0, SCREEN_WIDTH - 64, SCREEN_HEIGHT - 40, SCREEN_WIDTH - 65, SCREEN_HEIGHT - 41},
      {1, SCREEN_WIDTH - 64, SCREEN_HEIGHT - 40, SCREEN_WIDTH - 65, SCREEN_HEIGHT - 41},
      {0, SCREEN_WIDTH + 256, SCREEN_HEIGHT + 128, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1},
      {1, SCREEN_WIDTH + 256, SCREEN_HEIGHT + 128, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1},
      {0, SCREEN_WIDTH + 16, SCREEN_HEIGHT - 8, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 9},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "exclusive " << c.exclusive << " " << c.width << "x" << c.height);
    ASSERT_EQ(draw->op.open_display(window, c.exclusive), 1);
    // Nonzero values, set after opening, show that it is set_display_mode that resets clip and
    // ring.
    draw->clip_left = 5;
    draw->ring_origin = 128;
    ASSERT_EQ(draw->op.set_display_mode(c.width, c.height), 1);
    EXPECT_EQ(draw->width, SCREEN_WIDTH);
    EXPECT_EQ(draw->height, SCREEN_HEIGHT);
    EXPECT_EQ(draw->pitch, SCREEN_PITCH);
    EXPECT_EQ(draw->ring_origin, 0);
    EXPECT_EQ(draw->ring_rows, SCREEN_HEIGHT);
    EXPECT_EQ(draw->clip_left, 0);
    EXPECT_EQ(draw->clip_top, 0);
    EXPECT_EQ(draw->clip_right, c.clip_right);
    EXPECT_EQ(draw->clip_bottom, c.clip_bottom);
    ASSERT_NE(draw->primary, nullptr);
    int width = 0, height = 0;
    // The primary has the size asked for, even where that differs from the layers.
    plat_surface_get_size(draw->primary, &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    draw->op.close_display();
  }
}

// The environment is read at each set_display_mode and not once at start, so the format can change
// between two modes of the same display. Without a display the call answers 0 and makes no
// primary.
TEST_F(RendererDevice, SetDisplayModeReadsThePixelFormatAndNeedsADisplay) {
  EXPECT_EQ(draw->op.set_display_mode(SCREEN_WIDTH, SCREEN_HEIGHT), 0) << "no display is open";
  EXPECT_EQ(draw->primary, nullptr);

  setenv("TOLVAR_PIXEL_FORMAT", "555", 1);
  ASSERT_EQ(draw->op.open_display(window, 0), 1);
  ASSERT_EQ(draw->op.set_display_mode(SCREEN_WIDTH, SCREEN_HEIGHT), 1);
  EXPECT_EQ(draw->red_mask[0], 0x7C00);
  EXPECT_EQ(draw->green_shift, 6);
  EXPECT_EQ(draw->spread_mask, 0x03E07C1Fu);

  // A second mode replaces the primary instead of failing on the old one.
  unsetenv("TOLVAR_PIXEL_FORMAT");
  ASSERT_EQ(draw->op.set_display_mode(SCREEN_WIDTH, SCREEN_HEIGHT), 1);
  EXPECT_NE(draw->primary, nullptr);
  EXPECT_EQ(draw->red_mask[0], 0xF800);
}

// Walks lock_primary through its states in order: no primary, lost and not restorable, lost and
// restored, already locked, unlocked and released. The locked pointer must be null whenever no
// lock is held, since callers and presents take it as the sign of a lock.
TEST_F(RendererDevice, LockPrimaryOutcomes) {
  EXPECT_EQ(draw->op.lock_primary(), 0) << "no primary";
  EXPECT_EQ(draw->locked_surface, nullptr);

  ASSERT_EQ(draw->op.open_display(window, 0), 1);
  ASSERT_EQ(draw->op.set_display_mode(SCREEN_WIDTH, SCREEN_HEIGHT), 1);

  // The second argument marks the surface as lost, the third makes the attempt to restore it fail.
  plat_display_test_lose_surface(draw->primary, 1, 1);
  EXPECT_EQ(draw->op.lock_primary(), 0) << "lost, and the restore fails";
  EXPECT_EQ(draw->locked_surface, nullptr);

  plat_display_test_lose_surface(draw->primary, 1, 0);
  ASSERT_EQ(draw->op.lock_primary(), 1) << "lost, restored, locked";
  EXPECT_NE(draw->locked_surface, nullptr);
  // The locked pitch counts bytes, two per pixel, and may be wider than a row.
  EXPECT_GE(draw->locked_pitch, SCREEN_WIDTH * 2);

  // Locked already: the lock stays busy, and the answer is 0 instead of a hang.
  void* locked = draw->locked_surface;
  EXPECT_EQ(draw->op.lock_primary(), 0);
  EXPECT_EQ(draw->locked_surface, locked);

  draw->op.unlock_primary();
  EXPECT_EQ(draw->locked_surface, nullptr);
  ASSERT_EQ(draw->op.lock_primary(), 1);
  // Released while still locked, on purpose: the release has to clear the lock's pointer as well
  // as the primary.
  draw->op.release_primary();
  EXPECT_EQ(draw->primary, nullptr);
  EXPECT_EQ(draw->locked_surface, nullptr) << "no pointer into a released surface";
  EXPECT_EQ(draw->op.lock_primary(), 0);
}

// A scope takes the lock if nobody holds it and gives back only a lock it took. Nested scopes can
// therefore sit under a caller's lock without ending it early.
TEST_F(RendererDevice, LockScopeUnlocksOnlyWhatItLocked) {
  ASSERT_EQ(draw->op.open_display(window, 0), 1);
  ASSERT_EQ(draw->op.set_display_mode(SCREEN_WIDTH, SCREEN_HEIGHT), 1);
  {
    PrimaryLockScope scope;
    EXPECT_TRUE(scope.locked());
    EXPECT_NE(draw->locked_surface, nullptr);
  }
  EXPECT_EQ(draw->locked_surface, nullptr);

  ASSERT_EQ(draw->op.lock_primary(), 1);
  {
    PrimaryLockScope inner;
    // True although this scope took no lock: locked() says that the surface can be written, not
    // who locked it.
    EXPECT_TRUE(inner.locked());
  }
  EXPECT_NE(draw->locked_surface, nullptr) << "the outer lock is still held";
  draw->op.unlock_primary();

  draw->op.release_primary();
  // With the primary released the lock fails, and the scope reports false for its user to check
  // before drawing.
  PrimaryLockScope without_primary;
  EXPECT_FALSE(without_primary.locked());
}

// A present that takes the lock itself uploads only its own rectangle; one under the
// caller's lock leaves the upload to the caller's unlock, which sends everything.
TEST_F(RendererDevice, APresentOfItsOwnUploadsOnlyItsRectangle) {
  ASSERT_EQ(draw->op.open_display(window, 0), 1);
  ASSERT_EQ(draw->op.set_display_mode(SCREEN_WIDTH, SCREEN_HEIGHT), 1);
  draw->op.fill_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0xFFFF);
  // Puts white on the whole screen, so a later change at (0, 0) can be traced to a particular
  // upload.
  draw->op.present_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  ASSERT_EQ(draw->op.lock_primary(), 1);
  uint16_t* pixels = static_cast<uint16_t*>(draw->locked_surface);
  draw->op.unlock_primary();
  // Reads what has been uploaded to the screen, which can differ from the surface's memory until
  // an unlock or present sends it.
  auto shown = [&](int x, int y) {
    uint16_t pixel = 0;
    EXPECT_EQ(plat_display_test_shown_pixel(draw->primary, x, y, &pixel), 1);
    return pixel;
  };
  // Written behind the renderer's back: no present of a rectangle elsewhere shows it.
  pixels[0] = 0x001F;
  draw->op.fill_rect(16, 8, 8, 4, 0xF800);
  // No lock is held here, so the present locks and unlocks by itself and uploads 8 by 4 pixels.
  // The blue word at (0, 0) stays in the surface's memory, and the screen still shows white there.
  draw->op.present_rect(16, 8, 8, 4);
  EXPECT_EQ(shown(16, 8), 0xF800);
  EXPECT_EQ(shown(0, 0), 0xFFFF);
  ASSERT_EQ(draw->op.lock_primary(), 1);
  draw->op.present_rect(16, 8, 8, 4);
  draw->op.unlock_primary();
  EXPECT_EQ(shown(0, 0), 0x001F) << "the caller's unlock sends the whole surface";
}

// What the player sees: palette colours (565) converted to the display's format,
// filled into the frame layer and presented during one lock reach the captured
// picture at the build's size, in both pixel formats. Half-strength channels tell
// the formats apart: unconverted 565 grey on a 555 display shows as purple.
TEST_F(RendererDevice, CapturedPrimaryShowsThePresentedFrame) {
  TempFolder folder("zrd_capture");
  const std::string path = folder.file("frame.png");
  setenv("TOLVAR_CAPTURE", path.c_str(), 1);
  const uint16_t palette[4] = {0xF800, 0x07E0, 0x001F, 0x8410};   // red, green, blue, grey
  // Grey 0x8410 has red 16 of 31, green 32 of 63 and blue 16 of 31, which scale to 132, 130 and
  // 132. In 555 it becomes 0x4210, with green 16 of 31 or 132, inside the tolerance of 3 used
  // below.
  const std::vector<int> expected[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {132, 130, 132}};
  const int half_w = SCREEN_WIDTH / 2, half_h = SCREEN_HEIGHT / 2;
  for (const char* format : {"565", "555"}) {
    SCOPED_TRACE(format);
    // Must be set before set_display_mode, which picks the masks that convert_pixels_keyed then
    // uses.
    setenv("TOLVAR_PIXEL_FORMAT", format, 1);
    ASSERT_EQ(draw->op.open_display(window, 0), 1);
    ASSERT_EQ(draw->op.set_display_mode(SCREEN_WIDTH, SCREEN_HEIGHT), 1);
    uint16_t colours[4];
    draw->op.convert_pixels_keyed(palette, colours, 4);
    draw->op.fill_rect(0, 0, half_w, half_h, colours[0]);
    // The right and lower quarters take what the halves leave over, so the four fills cover the
    // frame without a gap even for an odd size.
    draw->op.fill_rect(half_w, 0, SCREEN_WIDTH - half_w, half_h, colours[1]);
    draw->op.fill_rect(0, half_h, half_w, SCREEN_HEIGHT - half_h, colours[2]);
    draw->op.fill_rect(half_w, half_h, SCREEN_WIDTH - half_w, SCREEN_HEIGHT - half_h, colours[3]);
    // A single black pixel in the last corner shows that the picture reaches the final row and
    // column and isn't shifted by one.
    draw->op.fill_rect(SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, 1, 1, 0);
    // Holding the lock across the present makes the unlock send the whole surface, and the picture
    // is read from the file straight after it.
    ASSERT_EQ(draw->op.lock_primary(), 1);
    draw->op.present_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    draw->op.unlock_primary();

    PngPicture picture;
    ASSERT_TRUE(read_png(path, &picture));
    ASSERT_EQ(picture.width, SCREEN_WIDTH);
    ASSERT_EQ(picture.height, SCREEN_HEIGHT);
    // One point inside each quarter, in the order of the fills. The fourth avoids the black pixel
    // in the corner.
    const int corners[4][2] = {{0, 0}, {SCREEN_WIDTH - 2, 0}, {0, SCREEN_HEIGHT - 1}, {half_w, half_h}};
    for (int i = 0; i < 4; ++i) {
      const std::vector<int> seen = picture.at(corners[i][0], corners[i][1]);
      for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(seen[channel], expected[i][channel], 3) << "quarter " << i << " channel " << channel;
    }
    EXPECT_EQ(picture.at(SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1), (std::vector<int>{0, 0, 0}));
    draw->op.close_display();
  }
}

}  // namespace
