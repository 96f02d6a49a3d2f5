// Tests of the display: cooperative level and mode, the persistent primary surface,
// its pixel masks, lost surfaces, vertical-blank waits and PNG capture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "platform/display/display.h"
#include "platform/display/window.h"
#include "tests/support/png_picture.h"
#include "platform/display/display_test_seam.h"

namespace {

namespace fs = std::filesystem;

// A name no other run of this test uses at the same time.
std::string unique_name(const char* stem) { return stem + std::to_string(std::random_device()()); }

// The first call registers the class and creates the window, and later calls return the same
// handle. Nothing here destroys it, so its size carries over from one test to the next; a test
// that depends on a size must set it first.
plat_hwnd display_test_window() {
  static plat_hwnd window = [] {
    plat_window_class window_class = {};
    window_class.procedure = plat_def_window_proc;
    window_class.class_name = "DisplayTest";
    plat_register_class(&window_class);
    return plat_create_window("DisplayTest", "display test", WINDOW_STYLE_POPUP, 0, 0, 200, 200, nullptr, nullptr);
  }();
  return window;
}

// Every test gets a new display but shares the one window. A surface stored in primary belongs to
// the fixture, which releases it at the end. A test that releases it early must set the pointer
// back to null, or TearDown releases it a second time. The same holds for display.
class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment belongs to the whole process, so a value inherited from the shell would
    // change the pixel format or write pictures during tests that expect neither.
    unsetenv("TOLVAR_PIXEL_FORMAT");
    unsetenv("TOLVAR_CAPTURE");
    window = display_test_window();
    ASSERT_NE(window, nullptr);
    display = plat_display_create();
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp or in the test has failed, so each pointer is
    // checked before use. The surface goes before the display it came from.
    if (primary) plat_surface_release(primary);
    if (display) {
      // Restoring here covers a test that stops while its mode is still set; otherwise the mode
      // would reach past that test.
      plat_display_restore_mode(display);
      plat_display_release(display);
    }
    unsetenv("TOLVAR_PIXEL_FORMAT");
    unsetenv("TOLVAR_CAPTURE");
  }
  // A normal window of the given size with its primary surface.
  void open_windowed(int width, int height) {
    ASSERT_EQ(plat_display_set_cooperative(display, window, DISPLAY_COOP_NORMAL), DISPLAY_OK);
    // The size must be set before the primary is created, because the primary takes the size the
    // program last gave the window.
    ASSERT_EQ(plat_set_window_pos(window, 0, 0, width, height, WINDOW_POS_NOMOVE | WINDOW_POS_NOZORDER), 1);
    ASSERT_EQ(plat_display_create_primary(display, &primary), DISPLAY_OK);
  }
  plat_hwnd window = nullptr;
  plat_display* display = nullptr;
  plat_surface* primary = nullptr;
};

TEST_F(Display, ExclusiveModeSizesTheWindowAndThePrimary) {
  ASSERT_EQ(plat_display_set_cooperative(display, window, DISPLAY_COOP_EXCLUSIVE_FULLSCREEN), DISPLAY_OK);
  // The refused calls come before any valid one, and each has a single bad value: a depth of 15,
  // then a width of 0.
  EXPECT_EQ(plat_display_set_mode(display, 640, 480, 15), DISPLAY_ERROR) << "only 16 bits";
  EXPECT_EQ(plat_display_set_mode(display, 0, 480, 16), DISPLAY_ERROR);
  ASSERT_EQ(plat_display_set_mode(display, 640, 480, 16), DISPLAY_OK);

  int width = 0, height = 0;
  plat_get_window_size(window, &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  // The result is 1 while an exclusive mode is set, and the size is written through the pointers.
  // Without such a mode it is 0, and null pointers are accepted, as the end of this test shows.
  ASSERT_EQ(plat_display_current_mode(&width, &height), 1);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);

  ASSERT_EQ(plat_display_create_primary(display, &primary), DISPLAY_OK);
  ASSERT_EQ(plat_surface_get_size(primary, &width, &height), DISPLAY_OK);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  plat_surface* second = nullptr;
  // The first primary is still held by the fixture, so a second one is refused and the caller's
  // pointer is still null afterwards.
  EXPECT_EQ(plat_display_create_primary(display, &second), DISPLAY_ERROR) << "one primary at a time";
  EXPECT_EQ(second, nullptr);

  ASSERT_EQ(plat_display_restore_mode(display), DISPLAY_OK);
  EXPECT_EQ(plat_display_current_mode(nullptr, nullptr), 0);
}

TEST_F(Display, NormalWindowTakesTheSizeButNotTheScreen) {
  ASSERT_EQ(plat_display_set_cooperative(display, window, DISPLAY_COOP_NORMAL), DISPLAY_OK);
  // The same call that sets a screen mode at the exclusive level only resizes the window at the
  // normal level, so no current mode is reported below.
  ASSERT_EQ(plat_display_set_mode(display, 320, 240, 16), DISPLAY_OK);
  int width = 0, height = 0;
  plat_get_window_size(window, &width, &height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  EXPECT_EQ(plat_display_current_mode(nullptr, nullptr), 0);
  EXPECT_EQ(plat_display_set_cooperative(display, nullptr, DISPLAY_COOP_NORMAL), DISPLAY_ERROR);
  // The window is the one accepted at the start of the test, so the level value alone makes this
  // call fail.
  EXPECT_EQ(plat_display_set_cooperative(display, window, 0x4), DISPLAY_ERROR);
}

// A window manager may grant the window less than the program asked for; the
// primary still has the asked size, because the game writes all of it.
TEST_F(Display, WindowedPrimaryHasTheSizeTheProgramGaveTheWindow) {
  ASSERT_EQ(plat_display_set_cooperative(display, window, DISPLAY_COOP_NORMAL), DISPLAY_OK);
  ASSERT_EQ(plat_display_set_mode(display, 96, 48, 16), DISPLAY_OK);
  // The hook changes the size as the window system would, not as a request of the program. From
  // here on two sizes exist: the window reports 60 by 30, while the program asked for 96 by 48,
  // and the primary must follow the second.
  plat_window_test_system_resize(window, 60, 30);
  int width = 0, height = 0;
  plat_get_window_size(window, &width, &height);
  ASSERT_EQ(width, 60) << "the system's size is what the window reports";
  ASSERT_EQ(plat_display_create_primary(display, &primary), DISPLAY_OK);
  ASSERT_EQ(plat_surface_get_size(primary, &width, &height), DISPLAY_OK);
  EXPECT_EQ(width, 96);
  EXPECT_EQ(height, 48);
  // Only one primary may exist at a time, so this one has to go before the next is created.
  plat_surface_release(primary);
  primary = nullptr;

  // The second round asks for the size through the window call instead of the mode call. Both
  // count as the program's request: the primary is 50 by 40 although the system cut the window to
  // 20 by 10.
  ASSERT_EQ(plat_set_window_pos(window, 0, 0, 50, 40, WINDOW_POS_NOMOVE | WINDOW_POS_NOZORDER), 1);
  plat_window_test_system_resize(window, 20, 10);
  ASSERT_EQ(plat_display_create_primary(display, &primary), DISPLAY_OK);
  ASSERT_EQ(plat_surface_get_size(primary, &width, &height), DISPLAY_OK);
  EXPECT_EQ(width, 50);
  EXPECT_EQ(height, 40);
}

TEST_F(Display, PrimaryKeepsItsContentsBetweenLocks) {
  open_windowed(64, 32);
  void* pixels = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(plat_surface_lock(primary, &pixels, &pitch), DISPLAY_OK);
  // The pitch is in bytes, so a row of 64 pixels of two bytes needs at least 128. It may be
  // larger, which is why rows are found through y * pitch and not through the width.
  ASSERT_GE(pitch, 64 * 2);
  void* again = nullptr;
  int32_t again_pitch = 0;
  // The refused second lock does not end the first one: its pixels are written next and its unlock
  // succeeds.
  EXPECT_EQ(plat_surface_lock(primary, &again, &again_pitch), DISPLAY_SURFACE_BUSY);
  for (int y = 0; y < 32; ++y) {
    uint16_t* row = (uint16_t*)((uint8_t*)pixels + y * pitch);
    // Each cell gets its own value, from 1 at 0,0 to 2048 at 63,31, so a shifted row or column
    // shows up in the comparison. None is 0 or 0xFFFF, which keeps them apart from cleared memory
    // and from the later write.
    for (int x = 0; x < 64; ++x) row[x] = (uint16_t)(y * 64 + x + 1);
  }
  ASSERT_EQ(plat_surface_unlock(primary), DISPLAY_OK);
  EXPECT_EQ(plat_surface_unlock(primary), DISPLAY_ERROR) << "not locked";

  // A later frame writes only one cell; the rest must still be there.
  ASSERT_EQ(plat_surface_lock(primary, &pixels, &pitch), DISPLAY_OK);
  ((uint16_t*)pixels)[0] = 0xFFFF;
  ASSERT_EQ(plat_surface_unlock(primary), DISPLAY_OK);
  ASSERT_EQ(plat_surface_lock(primary, &pixels, &pitch), DISPLAY_OK);
  for (int y = 0; y < 32; ++y) {
    const uint16_t* row = (const uint16_t*)((const uint8_t*)pixels + y * pitch);
    for (int x = 0; x < 64; ++x) {
      uint16_t expected = (x == 0 && y == 0) ? 0xFFFF : (uint16_t)(y * 64 + x + 1);
      ASSERT_EQ(row[x], expected) << x << "," << y;
    }
  }
  ASSERT_EQ(plat_surface_unlock(primary), DISPLAY_OK);
}

// An unlock for a rectangle uploads only it: what the caller wrote elsewhere stays off
// the screen, in either pixel format.
TEST_F(Display, AnUnlockOfARectangleUploadsOnlyIt) {
  for (const char* format : {"565", "555"}) {
    SCOPED_TRACE(format);
    // The format is set before the primary is created, so each round gets a surface in the format
    // it names.
    setenv("TOLVAR_PIXEL_FORMAT", format, 1);
    open_windowed(64, 32);
    const bool rgb555 = std::strcmp(format, "555") == 0;
    // 555 has five bits for each colour and leaves the top bit clear: white is 0x7FFF and red
    // fills bits 10 to 14, 0x7C00. In 565 red fills bits 11 to 15, 0xF800.
    const uint16_t white = rgb555 ? 0x7FFF : 0xFFFF, red = rgb555 ? 0x7C00 : 0xF800;
    // It returns with the surface still locked, so the caller chooses between a full unlock and
    // one for a rectangle.
    auto fill = [&](uint16_t colour) {
      void* pixels = nullptr;
      int32_t pitch = 0;
      ASSERT_EQ(plat_surface_lock(primary, &pixels, &pitch), DISPLAY_OK);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) ((uint16_t*)((uint8_t*)pixels + y * pitch))[x] = colour;
    };
    fill(white);
    ASSERT_EQ(plat_surface_unlock(primary), DISPLAY_OK);
    fill(red);
    // The memory is red everywhere by now, but only columns 16 to 23 and rows 8 to 11 are handed
    // over. Everything else on the screen must keep the white of the earlier full unlock.
    ASSERT_EQ(plat_surface_unlock_rect(primary, 16, 8, 8, 4), DISPLAY_OK);
    EXPECT_EQ(plat_surface_unlock_rect(primary, 16, 8, 8, 4), DISPLAY_ERROR) << "not locked";
    // The expected values are 565 in both rounds, since the hook reports the shown pixel in that
    // format whatever the surface uses. The first two points are opposite corners of the
    // rectangle; the next three lie just left of it, right of it and below it.
    const struct {
      int x, y;
      uint16_t shown;
    } cases[] = {{16, 8, 0xF800}, {23, 11, 0xF800}, {15, 8, 0xFFFF}, {24, 8, 0xFFFF}, {16, 12, 0xFFFF}, {0, 0, 0xFFFF}};
    for (const auto& c : cases) {
      uint16_t pixel = 0;
      ASSERT_EQ(plat_display_test_shown_pixel(primary, c.x, c.y, &pixel), 1);
      EXPECT_EQ(pixel, c.shown) << c.x << "," << c.y;
    }
    // A rectangle reaching past the surface is clipped to it: x 60 to 63, y 0 to 3.
    fill(red);
    EXPECT_EQ(plat_surface_unlock_rect(primary, 60, -4, 100, 8), DISPLAY_OK);
    // The first two points are inside the clipped rectangle. 59,0 is the last column before it and
    // 63,4 the first row below it, so an edge that is off by one shows.
    for (const auto& c : {std::pair{63, 0}, {60, 3}, {59, 0}, {63, 4}}) {
      uint16_t pixel = 0;
      ASSERT_EQ(plat_display_test_shown_pixel(primary, c.first, c.second, &pixel), 1);
      EXPECT_EQ(pixel, c.first >= 60 && c.second < 4 ? 0xF800 : 0xFFFF) << c.first << "," << c.second;
    }
    // The next format needs a primary of its own, and a second cannot be created while this one
    // exists.
    plat_surface_release(primary);
    primary = nullptr;
  }
}

struct MaskCase {
  const char* format;  // TOLVAR_PIXEL_FORMAT, null when unset
  uint32_t red, green, blue;
};

// Only 565 and 555 select a layout of their own. An unset variable and the unsupported "888" both
// give the 565 masks.
TEST_F(Display, MasksFollowTheEnvironment) {
  const MaskCase cases[] = {
      {nullptr, 0xF800, 0x07E0, 0x001F},
      {"565", 0xF800, 0x07E0, 0x001F},
      {"555", 0x7C00, 0x03E0, 0x001F},
      {"888", 0xF800, 0x07E0, 0x001F},
  };
  ASSERT_EQ(plat_display_set_cooperative(display, window, DISPLAY_COOP_NORMAL), DISPLAY_OK);
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.format ? c.format : "unset");
    if (c.format)
      setenv("TOLVAR_PIXEL_FORMAT", c.format, 1);
    else
      unsetenv("TOLVAR_PIXEL_FORMAT");
    // A local pointer is enough here, because each surface is released within its own round.
    plat_surface* surface = nullptr;
    ASSERT_EQ(plat_display_create_primary(display, &surface), DISPLAY_OK);
    uint32_t red = 0, green = 0, blue = 0;
    ASSERT_EQ(plat_surface_get_masks(surface, &red, &green, &blue), DISPLAY_OK);
    EXPECT_EQ(red, c.red);
    EXPECT_EQ(green, c.green);
    EXPECT_EQ(blue, c.blue);
    plat_surface_release(surface);
  }
}

TEST_F(Display, LostSurfaceLocksAgainOnlyAfterARestore) {
  open_windowed(16, 8);
  void* pixels = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(plat_surface_lock(primary, &pixels, &pitch), DISPLAY_OK);
  ((uint16_t*)pixels)[3] = 0x1234;
  ASSERT_EQ(plat_surface_unlock(primary), DISPLAY_OK);

  // The second argument makes the surface lost and the third decides whether a restore fails: with
  // 1, 1 it does, with 1, 0 it succeeds.
  plat_display_test_lose_surface(primary, 1, 1);
  EXPECT_EQ(plat_surface_lock(primary, &pixels, &pitch), DISPLAY_SURFACE_LOST);
  EXPECT_EQ(plat_surface_restore(primary), DISPLAY_ERROR);
  EXPECT_EQ(plat_surface_lock(primary, &pixels, &pitch), DISPLAY_SURFACE_LOST) << "a failed restore keeps it lost";

  plat_display_test_lose_surface(primary, 1, 0);
  EXPECT_EQ(plat_surface_restore(primary), DISPLAY_OK);
  ASSERT_EQ(plat_surface_lock(primary, &pixels, &pitch), DISPLAY_OK);
  // The value written before the loss is still there, so in this display a restore brings back the
  // contents as well as the right to lock.
  EXPECT_EQ(((uint16_t*)pixels)[3], 0x1234);
  ASSERT_EQ(plat_surface_unlock(primary), DISPLAY_OK);
}

TEST_F(Display, WaitForVerticalBlankReachesTheNextRefresh) {
  open_windowed(16, 8);
  for (int i = 0; i < 3; ++i) {
    // This turns the time into a count of sixtieths of a second: 1016 ms gives 60 and 1017 ms
    // gives 61. A wait that returned at once would usually leave the count unchanged. The cast
    // comes first so that the product is computed in 64 bits.
    uint64_t before = (uint64_t)plat_time_ms() * 60 / 1000;
    ASSERT_EQ(plat_display_wait_vblank(display), DISPLAY_OK);
    uint64_t after = (uint64_t)plat_time_ms() * 60 / 1000;
    EXPECT_GT(after, before);
  }
}

TEST_F(Display, SurfaceOutlivingItsDisplayStaysSafe) {
  open_windowed(16, 8);
  // The usual order is reversed here: the display goes first, and the surface must still lock,
  // unlock and later be released by TearDown. The null keeps TearDown from using the released
  // display.
  plat_display_release(display);
  display = nullptr;
  void* pixels = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(plat_surface_lock(primary, &pixels, &pitch), DISPLAY_OK);
  ((uint16_t*)pixels)[0] = 1;
  EXPECT_EQ(plat_surface_unlock(primary), DISPLAY_OK);
}

struct CaptureCase {
  const char* format;
  uint16_t red, green, blue, white, mid_grey;  // in that format
};

TEST_F(Display, UnlockCapturesThePrimaryAsPng) {
  const CaptureCase cases[] = {
      {"565", 0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8410},
      {"555", 0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x4210},
  };
  // A folder of its own keeps parallel runs apart and lets the file count at the end see only what
  // this test wrote.
  fs::path folder = fs::temp_directory_path() / unique_name("display_test_");
  fs::create_directories(folder);
  std::string path = (folder / "frame.png").string();
  setenv("TOLVAR_CAPTURE", path.c_str(), 1);
  ASSERT_EQ(plat_display_set_cooperative(display, window, DISPLAY_COOP_NORMAL), DISPLAY_OK);
  ASSERT_EQ(plat_set_window_pos(window, 0, 0, 40, 20, WINDOW_POS_NOMOVE | WINDOW_POS_NOZORDER), 1);

  for (const CaptureCase& c : cases) {
    SCOPED_TRACE(c.format);
    setenv("TOLVAR_PIXEL_FORMAT", c.format, 1);
    ASSERT_EQ(plat_display_create_primary(display, &primary), DISPLAY_OK);
    void* pixels = nullptr;
    int32_t pitch = 0;
    // Four bands of 10 columns, red, green, blue, white; black and grey spots.
    ASSERT_EQ(plat_surface_lock(primary, &pixels, &pitch), DISPLAY_OK);
    const uint16_t bands[4] = {c.red, c.green, c.blue, c.white};
    for (int y = 0; y < 20; ++y) {
      uint16_t* row = (uint16_t*)((uint8_t*)pixels + y * pitch);
      for (int x = 0; x < 40; ++x) row[x] = bands[x / 10];
    }
    ((uint16_t*)((uint8_t*)pixels + 19 * pitch))[39] = 0;
    ((uint16_t*)((uint8_t*)pixels + 5 * pitch))[2] = c.mid_grey;
    // The picture is read straight after this call, so the file has to be complete by the time the
    // unlock returns.
    ASSERT_EQ(plat_surface_unlock(primary), DISPLAY_OK);

    PngPicture picture;
    ASSERT_TRUE(read_png(path, &picture));
    ASSERT_EQ(picture.width, 40);
    ASSERT_EQ(picture.height, 20);
    const uint8_t expected_bands[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int band = 0; band < 4; ++band) {
      // The samples are columns 4, 14, 24 and 34 of row 10, well inside their bands and away from
      // the two spots. A full five or six bit channel must come out as 255, not as 248 or 252.
      const uint8_t* pixel = picture.pixel(band * 10 + 4, 10);
      EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 3),
                std::vector<uint8_t>(expected_bands[band], expected_bands[band] + 3))
          << "band " << band;
    }
    // This spot is in the last column of the last row, so it is missing if the picture is flipped
    // or cut short.
    const uint8_t* black = picture.pixel(39, 19);
    EXPECT_EQ(black[0] + black[1] + black[2], 0);
    const uint8_t* grey = picture.pixel(2, 5);
    // The grey has red at 16 of 31, which scales to about 132. Green in 565 is 32 of 63, about
    // 130, so the tolerance covers the different channel widths and ways of rounding.
    for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(grey[channel], 132, 4) << channel;

    // Each unlock writes the picture anew.
    ASSERT_EQ(plat_surface_lock(primary, &pixels, &pitch), DISPLAY_OK);
    ((uint16_t*)pixels)[0] = c.blue;
    ASSERT_EQ(plat_surface_unlock(primary), DISPLAY_OK);
    ASSERT_TRUE(read_png(path, &picture));
    // This corner was red in the first picture; blue here proves that the file was replaced.
    EXPECT_EQ(picture.pixel(0, 0)[0], 0);
    EXPECT_EQ(picture.pixel(0, 0)[2], 255);

    plat_surface_release(primary);
    primary = nullptr;
  }
  // Only the finished picture is left: no temporary files beside it.
  int files = 0;
  // The name check finds stray files and the count finds a missing picture.
  for (const auto& entry : fs::directory_iterator(folder)) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "frame.png");
  }
  EXPECT_EQ(files, 1);
  fs::remove_all(folder);
}

TEST_F(Display, WritePngRejectsBadArguments) {
  uint16_t pixels[4] = {};
  fs::path path = fs::temp_directory_path() / (unique_name("display_test_bad_") + ".png");
  EXPECT_EQ(plat_write_png16(path.c_str(), pixels, 0, 1, 2, 0xF800, 0x07E0, 0x001F), 0);
  // Two pixels of two bytes make a row of 4 bytes, so a pitch of 2 is too small.
  EXPECT_EQ(plat_write_png16(path.c_str(), pixels, 2, 2, 2, 0xF800, 0x07E0, 0x001F), 0) << "pitch below a row";
  // Size and pitch are valid here; the call fails because the folder in the path does not exist.
  EXPECT_EQ(plat_write_png16((path.string() + "/missing/folder.png").c_str(), pixels, 2, 2, 4, 0xF800, 0x07E0,
                             0x001F),
            0);
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
