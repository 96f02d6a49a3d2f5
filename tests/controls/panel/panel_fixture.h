// The bottom panel's tests: the controls' small world over the real renderer library, the
// interface data with a 400 x 160 panel whose minimap's top corner lies at x 200, a map of
// the test's size with a colour per minimap cell, ping animations of four frames, and the
// panel's surface read back.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "controls/panel/bottom_panel.h"
#include "controls/panel/chat.h"
#include "controls/panel/hint_line.h"
#include "controls/panel/minimap.h"
#include "engine/files/vfs.h"
#include "engine/module/error_report.h"
#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "engine/pictures/palette.h"
#include "engine/pictures/palette_test_seam.h"
#include "interface/cursor/cursor.h"
#include "interface/resources/interface_desc.h"
#include "interface/resources/user_palette.h"
#include "interface/text/message_log.h"
#include "interface/windows/screen_setup.h"
#include "interface/windows/window_manager.h"
#include "tests/controls/controls_fixture.h"
#include "tests/interface/toolkit_fixture.h"
#include "world/descriptions/animat_desc.h"
#include "world/players/fog.h"

namespace panel_test {

using namespace controls_test;

// A recording command mode: the map points the minimap orders at.
struct RECORDING_MODE_ORDERS : COMMAND_MODE {
  std::vector<std::pair<int32_t, int32_t>> orders;
  int order_at(int32_t x, int32_t y) override {
    orders.push_back({x, y});
    return 1;
  }
};

class PanelTest : public ControlsTest {
 protected:
  static constexpr int PANEL_W = 400, PANEL_H = 160, MINIMAP_X = 200;
  static constexpr int PING_FRAMES = 4;

  void SetUp() override {
    ControlsTest::SetUp();
    draw = toolkit_fixture::renderer();
    ASSERT_NE(draw, nullptr) << "the renderer library and its display";
    saved_draw_ = g_draw_interface;
    saved_app_ = g_module_app;
    g_draw_interface = draw;
    app_.active = 1;
    g_module_app = &app_;
    draw->op.reset_screen_clip();
    toolkit_fixture::g_now = 100000;
    net_set_clock(toolkit_fixture::test_clock);
    vfs_reset();
    pal_test_reset();
    error_report_trace_reset();
    interface_fixture::write_interface_data(data_, "", "", "");
    std::vector<std::vector<uint8_t>> records = interface_fixture::interface_records();
    records[0].clear();
    for (int32_t v : {0, 0, PANEL_W - 1, PANEL_H - 1, 16, 8, 47, 23}) interface_fixture::put_i32(records[0], v);
    for (int i = 2; i < 41; ++i)
      for (int32_t v : {i == 10 ? MINIMAP_X : 0, 0, 0, 0}) interface_fixture::put_i32(records[0], v);
    records[1] = interface_fixture::solid_sprite(PANEL_W, PANEL_H, 2);
    data_.write("intrpic.dat", interface_fixture::rs2(records));
    ASSERT_EQ(vfs_mount_dir(data_.path().string().c_str()), 1);
    cursor_reset();
    ASSERT_EQ(hud_init(), 1);
    ASSERT_EQ(load_interface_desc(), 1) << error_report_trace().last_text;
    ASSERT_EQ(load_user_palette(), 1) << error_report_trace().last_text;
    ASSERT_EQ(pal_reload_all(PAL_RELOAD_ALL), 1);
    g_message_log.display_time = 10000;
    make_pings();
    use_map(64);
    g_field_view.camera_y = -(1 << 20);   // the view's outline off the panel unless a test moves it
  }
  void TearDown() override {
    chat_close(0);
    hint_line_close();
    bottom_panel_close();
    clear_message_lines();
    g_miniani = nullptr;
    g_fog_aging_stopped = 0;
    hud_init();
    free_interface_pictures();
    pal_test_reset();
    vfs_shutdown();
    cursor_reset();
    net_set_clock(nullptr);
    g_draw_interface = saved_draw_;
    g_module_app = saved_app_;
    ControlsTest::TearDown();
  }

  static uint32_t& now() { return toolkit_fixture::g_now; }

  // The minimap picture's colour of scaled cell (i, j): distinct, never 0.
  static uint16_t cell_colour(int i, int j) { return uint16_t(((i * 131 + j * 7919) ^ 0xA5A5) | 0x0821); }

  // A map of n x n cells, every cell seen by the local side, no pontoon sites.
  void use_map(int n) {
    bottom_panel_close();
    g_map.width = g_map.height = n;
    std::memset(g_map.flags, 0, sizeof g_map.flags);
    std::memset(g_map.fog, 0x0F, sizeof g_map.fog);
    std::memset(g_map.area_alert_times, 0, sizeof g_map.area_alert_times);
    for (int j = 0; j < MINIMAP_SIDE; ++j)
      for (int i = 0; i < MINIMAP_SIDE; ++i) g_map.minimap[i + MINIMAP_SIDE * j] = cell_colour(i, j);
  }
  void open_panel() {
    ASSERT_EQ(bottom_panel_open(), 1) << error_report_trace().last_text;
    ASSERT_EQ(g_minimap.panel, &g_bottom_panel);
  }
  // Redraws the whole minimap into the panel's surface.
  void draw_minimap() {
    PANEL& p = g_bottom_panel;
    panel_set_clip(&p, p.left, p.top, p.right, p.bottom);
    g_minimap.draw();
  }
  static uint16_t pixel(int x, int y) { return g_bottom_panel.surface[size_t(y) * size_t(g_bottom_panel.width()) + size_t(x)]; }
  static uint8_t mask(int x, int y) { return g_bottom_panel.mask[size_t(y) * size_t(g_bottom_panel.width()) + size_t(x)]; }
  // The panel pixel of scaled cell (i, j).
  static void cell_pixel(int i, int j, int* x, int* y) {
    *x = g_minimap.origin_x + i - j;
    *y = g_minimap.origin_y + ((i + j) >> 1);
  }
  static int ping_count() {
    int n = 0;
    for (const MINIMAP_PING* p = g_minimap.pings; p; p = p->next) ++n;
    return n;
  }
  static uint8_t& window_cell_at_panel(int x, int y) {
    return g_window_manager.window_grid.cells[(g_bottom_panel.top + y) >> 3][(g_bottom_panel.left + x) >> 4];
  }
  static void clear_window_grid() { std::memset(&g_window_manager.window_grid.cells, 0, sizeof g_window_manager.window_grid.cells); }

  // Ping kinds 0 and 1 with four 3 x 3 frames (one per 32 ms) of colours 20 .. 23; kind 2 none.
  void make_pings() {
    for (int f = 0; f < PING_FRAMES; ++f) ping_sprites_[size_t(f)] = interface_fixture::solid_sprite(3, 3, uint8_t(20 + f), -1, -1);
    for (int f = 0; f < PING_FRAMES; ++f) ping_frames_[f] = reinterpret_cast<RLE_SPRITE*>(ping_sprites_[size_t(f)].data());
    for (int i = 0; i < 256; ++i) ping_palette_[i] = interface_fixture::test_colour(i);
    for (ANI_FILE& file : ping_files_) {
      file = ANI_FILE{};
      file.frames = ping_frames_;
      file.frame_count = PING_FRAMES;
      file.speed = ANI_SPEED_ONE;
      file.palette = ping_palette_;
      file.header_read = 1;
    }
    miniani_.file_count = 2;
    miniani_.files[0] = &ping_files_[0];
    miniani_.files[1] = &ping_files_[1];
    g_miniani = &miniani_;
  }

  DRAW_INTERFACE* draw = nullptr;
  LAUNCH_APP app_{};
  DRAW_INTERFACE* saved_draw_ = nullptr;
  LAUNCH_APP* saved_app_ = nullptr;
  TempDir data_;
  std::vector<uint8_t> ping_sprites_[PING_FRAMES];
  RLE_SPRITE* ping_frames_[PING_FRAMES] = {};
  uint16_t ping_palette_[256] = {};
  ANI_FILE ping_files_[2] = {};
  ANIMAT_DESC miniani_{"miniping"};
};

}  // namespace panel_test
