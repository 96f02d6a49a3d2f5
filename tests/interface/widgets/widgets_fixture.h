// A panel that keeps a menu.dat picture pack, built from a few solid pictures, with the
// helpers that drive it through the window manager and read its '/CTL' events back.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interface/panels/panel.h"
#include "interface/widgets/widget_pack.h"
#include "tests/interface/toolkit_fixture.h"

namespace widgets_fixture {

constexpr uint32_t TAG = make_tag("WIDG");
enum : uint32_t { MOVE = 1, ENTER = 2, LEAVE = 4, LEFT_DOWN = 8, LEFT_UP = 0x10 };

// Colour indexes of the pictures: slider ends 2 and 3, middle 4, knob 5; arrows 7 to 10;
// the scroller's knob 6. Glyphs are index 1.
inline std::vector<std::vector<uint8_t>> menu_records() {
  using interface_fixture::solid_sprite;
  std::vector<std::vector<uint8_t>> pack(48);
  pack[0] = interface_fixture::test_palette();
  pack[25] = solid_sprite(8, 16, 2);
  pack[26] = solid_sprite(8, 16, 3);
  pack[27] = solid_sprite(256, 16, 4);
  pack[28] = solid_sprite(10, 24, 5);
  for (int i = 0; i < 4; ++i) pack[29 + size_t(i)] = solid_sprite(16, 16, uint8_t(7 + i));
  pack[33] = solid_sprite(16, 24, 6);
  pack[45] = interface_fixture::block_font();
  pack[46] = interface_fixture::test_palette();
  pack[47] = interface_fixture::test_palette();
  return pack;
}

class WIDGET_PANEL : public PANEL {
 public:
  const WIDGET_PACK* picture_pack() const override { return &pack; }
  WIDGET_PACK pack{};
};

class Widgets : public toolkit_fixture::Toolkit {
 protected:
  void SetUp() override {
    Toolkit::SetUp();
    data_.write("menu.dat", interface_fixture::rs2(menu_records()));
    remount();
    load_interface();
    ASSERT_EQ(widget_pack_load(&panel.pack, "menu.dat"), 1) << error_report_trace().last_text;
    const int32_t rect[4] = {96, 160, 96 + 511, 160 + 319};
    ASSERT_EQ(panel_create(&panel, TAG, rect, 10, 0, 0), 1);
    panel_set_rect_table(&panel, rects.data(), uint32_t(rects.size() / 4));
  }
  void TearDown() override {
    panel_destroy(&panel);
    widget_pack_free(&panel.pack);
    Toolkit::TearDown();
  }
  // Rectangle-table entry i (panel pixels), growing the table.
  void set_rect(uint32_t i, int32_t l, int32_t t, int32_t r, int32_t b) {
    if (rects.size() < 4 * (size_t(i) + 1)) rects.resize(4 * (size_t(i) + 1), 0);
    rects[4 * i] = l;
    rects[4 * i + 1] = t;
    rects[4 * i + 2] = r;
    rects[4 * i + 3] = b;
    panel_set_rect_table(&panel, rects.data(), uint32_t(rects.size() / 4));
  }
  void mouse(uint32_t code, int32_t x, int32_t y) {
    if (code == LEFT_DOWN) g_left_button = 1;
    if (code == LEFT_UP) g_left_button = 0;
    const INPUT_EVENT event{TAG, code, x, y};
    windows_mouse_event(&event);
  }
  void click(int32_t x, int32_t y) {
    mouse(LEFT_DOWN, x, y);
    mouse(LEFT_UP, x, y);
  }
  int key(uint32_t code) {
    const INPUT_EVENT event{INPUT_ID_KEYBOARD, code, 0, 0};
    return windows_key(&event);
  }
  // The events waiting in the ring, taken, as "tag-id:notification:value" with the
  // tag left out for the panel's own.
  std::vector<std::string> posted() {
    std::vector<std::string> out;
    INPUT_EVENT e;
    while (input_event_pop(&e, 1)) out.push_back(describe(e));
    return out;
  }
  static std::string describe(const INPUT_EVENT& e) {
    std::string s;
    if (e.id != INPUT_ID_CONTROL) return "not a control event";
    if (e.code != TAG)
      for (int shift = 24; shift >= 0; shift -= 8) s += char(e.code >> shift);
    if (!s.empty()) s += "-";
    return s + std::to_string(e.x & 255) + ":" + std::to_string(e.x >> 8) + ":" + std::to_string(e.y);
  }
  // One frame of the pump: the events waiting now go to the windows; events posted
  // meanwhile wait for the next frame. The ones no window took are returned.
  std::vector<std::string> frame() {
    std::vector<INPUT_EVENT> waiting;
    INPUT_EVENT e;
    while (input_event_pop(&e, 1)) waiting.push_back(e);
    std::vector<std::string> untaken;
    for (const INPUT_EVENT& event : waiting)
      if (event.id == INPUT_ID_CONTROL && !windows_control_event(event.code, event.x & 255, event.x >> 8, event.y))
        untaken.push_back(describe(event));
    return untaken;
  }
  void draw_all() {
    panel_set_clip(&panel, panel.left, panel.top, panel.right, panel.bottom);
    panel.draw();
  }
  uint16_t pixel(int32_t x, int32_t y) const { return panel.surface[size_t(y) * size_t(panel.width()) + size_t(x)]; }
  uint16_t colour(int index) const { return panel.pack.palette[index]; }

  WIDGET_PANEL panel;
  std::vector<int32_t> rects = std::vector<int32_t>(4, 0);
};

}  // namespace widgets_fixture
