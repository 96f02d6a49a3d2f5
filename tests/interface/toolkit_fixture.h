// The toolkit over the real renderer library, with the interface data of
// interface_fixture.h mounted, a test clock and the screen read back.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/vfs.h"
#include "engine/input/input.h"
#include "engine/module/error_report.h"
#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "engine/pictures/palette.h"
#include "engine/pictures/palette_test_seam.h"
#include "game/game_state.h"
#include "interface/cursor/cursor.h"
#include "interface/resources/interface_desc.h"
#include "interface/resources/user_palette.h"
#include "interface/text/message_log.h"
#include "interface/windows/compositor.h"
#include "controls/field/field_view.h"
#include "interface/windows/screen_setup.h"
#include "interface/windows/window_manager.h"
#include "platform/display/display.h"
#include "platform/system/library.h"
#include "renderer/draw_interface.h"
#include "tests/interface/interface_fixture.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/desc_collections.h"

namespace toolkit_fixture {

constexpr int WIDTH = 1024, HEIGHT = 768;

// The renderer library as the launcher loads it, with its display open on a window.
inline DRAW_INTERFACE* renderer() {
  static DRAW_INTERFACE* draw = [] {
    const char* bin = std::getenv("TOLVAR_BIN_DIR");
    if (!bin) return (DRAW_INTERFACE*)nullptr;
    plat_library library = plat_load_library((std::string(bin) + "/zrd1024.so").c_str());
    if (!library) return (DRAW_INTERFACE*)nullptr;
    auto init = reinterpret_cast<ZRDRAW_INIT_FN>(plat_find_symbol(library, "ZRDraw_Init"));
    if (!init) return (DRAW_INTERFACE*)nullptr;
    plat_window_class window_class = {};
    window_class.procedure = plat_def_window_proc;
    window_class.class_name = "ToolkitTest";
    plat_register_class(&window_class);
    static plat_hwnd window = nullptr;   // kept for the process, as the launcher keeps its own
    window = plat_create_window("ToolkitTest", "toolkit", WINDOW_STYLE_POPUP, 0, 0, 200, 200, nullptr, nullptr);
    DRAW_INTERFACE* d = init();
    if (!window || !d->op.open_display(window, 0) || !d->op.set_display_mode(WIDTH, HEIGHT))
      return (DRAW_INTERFACE*)nullptr;
    return d;
  }();
  return draw;
}

// The screen read back and filled through the primary surface's lock.
inline uint16_t screen_pixel(DRAW_INTERFACE* draw, int x, int y) {
  uint16_t pixel = 0;
  if (draw->op.lock_primary()) {
    pixel = static_cast<uint16_t*>(draw->locked_surface)[y * (draw->locked_pitch / 2) + x];
    draw->op.unlock_primary();
  }
  return pixel;
}
// The whole screen, row after row.
inline std::vector<uint16_t> screen_pixels(DRAW_INTERFACE* draw) {
  std::vector<uint16_t> pixels(size_t(WIDTH) * HEIGHT);
  if (draw->op.lock_primary()) {
    for (int y = 0; y < HEIGHT; ++y)
      std::memcpy(&pixels[size_t(y) * WIDTH], static_cast<uint8_t*>(draw->locked_surface) + size_t(y) * draw->locked_pitch,
                  WIDTH * 2);
    draw->op.unlock_primary();
  }
  return pixels;
}
inline void fill_screen_pixels(DRAW_INTERFACE* draw, uint16_t colour) {
  ASSERT_TRUE(draw->op.lock_primary());
  for (int y = 0; y < HEIGHT; ++y) {
    uint16_t* row = static_cast<uint16_t*>(draw->locked_surface) + y * (draw->locked_pitch / 2);
    for (int x = 0; x < WIDTH; ++x) row[x] = colour;
  }
  draw->op.unlock_primary();
}

// A test over the renderer library: the module's renderer and launcher globals set for the
// test and given back after it.
class RendererTest : public ::testing::Test {
 protected:
  void install_renderer() {
    draw = renderer();
    ASSERT_NE(draw, nullptr) << "the renderer library and its display";
    saved_draw_ = g_draw_interface;
    saved_app_ = g_module_app;
    g_draw_interface = draw;
    app_.active = 1;
    g_module_app = &app_;
    g_game = GAME_STATE{};
    draw->op.reset_screen_clip();
  }
  void restore_renderer() {
    g_draw_interface = saved_draw_;
    g_module_app = saved_app_;
    g_game = GAME_STATE{};
  }

  DRAW_INTERFACE* draw = nullptr;
  LAUNCH_APP app_{};
  DRAW_INTERFACE* saved_draw_ = nullptr;
  LAUNCH_APP* saved_app_ = nullptr;
};

inline uint32_t g_now = 100000;
inline uint32_t test_clock() { return g_now; }

class Toolkit : public RendererTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(install_renderer());
    g_now = 100000;
    net_set_clock(test_clock);
    g_pointer_x = g_pointer_y = 0;
    g_left_button = g_right_button = 0;
    while (input_event_pop(&scratch_, 1)) {}
    vfs_reset();
    pal_test_reset();
    error_report_trace_reset();
    interface_fixture::write_interface_data(data_, "", interface_desc(), "");
    ASSERT_EQ(vfs_mount_dir(data_.path().string().c_str()), 1);
    cursor_reset();
    ASSERT_EQ(hud_init(), 1);
    g_message_log.display_time = 10000;
  }
  void TearDown() override {
    clear_message_lines();
    hud_init();
    free_interface_pictures();
    free_animations();
    free_desc_collection(&g_animat);
    pal_test_reset();
    vfs_shutdown();
    cursor_reset();
    net_set_clock(nullptr);
    restore_renderer();
  }
  virtual std::string interface_desc() { return ""; }
  // The file layer lists a folder when it mounts it: files written later need this.
  void remount() {
    vfs_reset();
    ASSERT_EQ(vfs_mount_dir(data_.path().string().c_str()), 1);
  }

  // The pack, the interface palette and every palette loaded.
  void load_interface() {
    ASSERT_EQ(load_interface_desc(), 1) << error_report_trace().last_text;
    ASSERT_EQ(load_user_palette(), 1) << error_report_trace().last_text;
    ASSERT_EQ(pal_reload_all(PAL_RELOAD_ALL), 1);
  }

  uint16_t screen_at(int x, int y) {
    return screen_pixel(draw, x, y);
  }
  std::vector<uint16_t> screen() { return screen_pixels(draw); }
  void fill_screen(uint16_t colour) { fill_screen_pixels(draw, colour); }
  uint8_t& screen_cell(int c, int r) { return g_window_manager.screen_grid.cells[r][c]; }
  uint8_t& window_cell(int c, int r) { return g_window_manager.window_grid.cells[r][c]; }

  TempDir data_;
  INPUT_EVENT scratch_{};
};

}  // namespace toolkit_fixture
