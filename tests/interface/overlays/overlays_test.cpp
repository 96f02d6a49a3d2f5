// Overlays: the clock's text and re-show, painting into the frame layer only over
// cells about to be copied, into a panel only where it redraws and only from above,
// and the pause mark's blink.
#include <gtest/gtest.h>

#include "interface/overlays/clock_overlay.h"
#include "interface/panels/panel.h"
#include "tests/interface/toolkit_fixture.h"

namespace {

using toolkit_fixture::g_now;

TEST(ClockText, MinutesAndSecondsOfTicks) {
  const struct {
    int32_t ticks;
    const char* text;
  } cases[] = {{1499, " 0:59"}, {1500, " 1:00"}, {-10, " 0:00"}, {0, " 0:00"}, {25 * 600, "10:00"}};
  for (const auto& c : cases) {
    char text[16];
    clock_text(c.ticks, text);
    EXPECT_STREQ(text, c.text) << c.ticks;
  }
}

class Overlays : public toolkit_fixture::Toolkit {};

TEST_F(Overlays, ShowingAShownClockChangesOnlyItsValueAndMarksIt) {
  load_interface();
  mode_clock_show(100);
  ASSERT_TRUE(overlay_is_shown(&g_mode_clock));
  const int32_t rect[4] = {g_mode_clock.left, g_mode_clock.top, g_mode_clock.right, g_mode_clock.bottom};
  EXPECT_EQ(g_mode_clock.z, 30);
  EXPECT_EQ(rect[0], 0);
  EXPECT_EQ(rect[1], 40);
  dirty_grid_clear(&g_window_manager.screen_grid);
  clock_show(&g_mode_clock, 500, 500, 200, 31);
  EXPECT_EQ(g_mode_clock.value, 200);
  EXPECT_EQ(g_mode_clock.x, 10);
  EXPECT_EQ(g_mode_clock.z, 30);
  EXPECT_EQ(g_mode_clock.left, rect[0]);
  EXPECT_EQ(g_mode_clock.bottom, rect[3]);
  EXPECT_EQ(screen_cell(0, 5), SCREEN_FOGGED | SCREEN_RESTORE);
  mode_clock_hide();
  EXPECT_FALSE(overlay_is_shown(&g_mode_clock));
  EXPECT_EQ(g_mode_clock.picture, nullptr);
  EXPECT_EQ(g_mode_clock.right, -1);
}

// A 16 x 8 picture of index 1 at the top-left corner of cell (c, r).
class Box : public OVERLAY {};

TEST_F(Overlays, AnOverlayPaintsOnlyOverCellsAboutToBeCopiedAndDarkensFoggedOnesFirst) {
  load_interface();
  const std::vector<uint8_t> sprite = interface_fixture::solid_sprite(24, 8, 1);
  Box box;
  overlay_set_picture(&box, 64, 80, reinterpret_cast<const RLE_SPRITE*>(sprite.data()), g_interface_palette);
  EXPECT_EQ(box.left, 64);
  EXPECT_EQ(box.right, 95);
  overlay_show(&box, 50);
  dirty_grid_clear(&g_window_manager.screen_grid);
  constexpr uint16_t GROUND = 0xFFFF;
  draw->op.fill_rect(0, 0, toolkit_fixture::WIDTH, toolkit_fixture::HEIGHT, GROUND);
  std::memset(draw->fog_map, 0, sizeof draw->fog_map);   // unseen: fog darkens
  screen_cell(4, 10) = SCREEN_PLAIN;     // copied as it is
  screen_cell(5, 10) = SCREEN_FOGGED;    // copied through the fog: darkened first
  box.draw_screen();
  // Both painted cells are copied as painted and redrawn next frame; the field's
  // other cells are left alone.
  EXPECT_EQ(screen_cell(4, 10), 0x22);
  EXPECT_EQ(screen_cell(5, 10), 0x22);
  EXPECT_EQ(screen_cell(3, 10), 0);
  const uint16_t* frame = draw->frame + draw->ring_origin / 2;
  auto at = [&](int x, int y) { return frame[y * (draw->pitch / 2) + x]; };
  EXPECT_EQ(at(70, 81), g_interface_palette[1]);   // plain cell: painted
  EXPECT_EQ(at(82, 81), g_interface_palette[1]);   // fogged cell: painted after the fog
  EXPECT_NE(at(90, 81), GROUND);                   // the fogged cell's ground: darkened
  EXPECT_EQ(at(50, 81), GROUND);                   // not marked: untouched
  overlay_hide(&box);
  // Nothing marked: nothing painted, nothing marked.
  overlay_show(&box, 50);
  dirty_grid_clear(&g_window_manager.screen_grid);
  box.draw_screen();
  EXPECT_EQ(screen_cell(4, 10), 0);
  overlay_hide(&box);
  std::memset(draw->fog_map, 0x80, sizeof draw->fog_map);
}

class ClipPanel : public PANEL {
 public:
  void draw_background() override { panel_fill_rect(this, 0, 0, width(), height(), 0x1111); }
};

TEST_F(Overlays, AnOverlayIsPaintedIntoAPanelOnlyWhereItRedrawsAndOnlyFromAbove) {
  load_interface();
  ClipPanel panel;
  const int32_t rect[4] = {0, 0, 255, 63};
  ASSERT_EQ(panel_create(&panel, make_tag("TEST"), rect, 10, 0, 0), 1);
  const std::vector<uint8_t> sprite = interface_fixture::solid_sprite(64, 16, 1);
  Box above, below;
  overlay_set_picture(&above, 32, 16, reinterpret_cast<const RLE_SPRITE*>(sprite.data()), g_interface_palette);
  overlay_set_picture(&below, 160, 16, reinterpret_cast<const RLE_SPRITE*>(sprite.data()), g_interface_palette);
  overlay_show(&above, 11);
  overlay_show(&below, 9);
  dirty_grid_clear(&g_window_manager.window_grid);
  // Only the left half of the overlay's cells is redrawn.
  const int32_t half[4] = {32, 16, 63, 31};
  window_redraw_rect(&panel, half);
  const int32_t whole_below[4] = {160, 16, 223, 31};
  window_redraw_rect(&panel, whole_below);
  panel.redraw_dirty();
  const uint16_t painted = g_interface_palette[1];
  EXPECT_EQ(panel.surface[20 * 256 + 40], painted);
  EXPECT_EQ(panel.surface[20 * 256 + 70], 0);        // not redrawn: left as it was
  EXPECT_EQ(panel.surface[20 * 256 + 170], 0x1111);  // redrawn, but the overlay lies below
  // The panel's clip comes back whole.
  EXPECT_EQ(window_cell(2, 2), WINDOW_REDRAWN);
  overlay_hide(&above);
  overlay_hide(&below);
  panel_destroy(&panel);
}

TEST_F(Overlays, ThePauseMarkSwapsItsPictureEvery1001Ms) {
  load_interface();
  pause_mark_show();
  ASSERT_TRUE(overlay_is_shown(&g_pause_mark));
  EXPECT_EQ(g_pause_mark.z, 40);
  EXPECT_EQ(g_pause_mark.y, toolkit_fixture::HEIGHT - 192);
  EXPECT_EQ(g_pause_mark.picture, interface_picture(INTR_PAUSE_PICTURE));
  const uint32_t start = g_now;
  g_now = start + 1000;
  windows_update(0);
  EXPECT_EQ(g_pause_mark.picture, interface_picture(INTR_PAUSE_PICTURE));
  g_now = start + 1001;
  windows_update(0);
  EXPECT_EQ(g_pause_mark.picture, interface_picture(INTR_PAUSE_PICTURE + 1));
  g_now = start + 2002;
  windows_update(0);
  EXPECT_EQ(g_pause_mark.picture, interface_picture(INTR_PAUSE_PICTURE));
  pause_mark_show();   // shown already: the blink goes on
  EXPECT_EQ(g_pause_mark.phase, 0u);
  pause_mark_hide();
  EXPECT_FALSE(overlay_is_shown(&g_pause_mark));
}

}  // namespace
