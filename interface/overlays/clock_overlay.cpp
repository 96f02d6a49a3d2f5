// Clocks and the pause mark.
#include "interface/overlays/clock_overlay.h"

#include <cstdio>

#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "engine/pictures/font.h"
#include "interface/panels/panel.h"
#include "interface/resources/interface_desc.h"
#include "interface/windows/compositor.h"
#include "interface/windows/window_manager.h"

// Shows game time as text and a two-picture pause mark, both as overlays. Showing a clock fixes
// its font, palette and cell-aligned bounds once; later calls only replace the value, which is
// formatted anew at each paint. The pause mark is driven by tick, which compares the network clock
// with the last switch and swaps the picture when the interval is over.
CLOCK_OVERLAY g_mode_clock;
PAUSE_MARK g_pause_mark;

namespace {
constexpr int32_t TICKS_PER_SECOND = 25;
constexpr int32_t CLOCK_SPACING = 2;
constexpr uint32_t BLINK_MS = 1001;
constexpr int32_t MODE_CLOCK_X = 10, MODE_CLOCK_Y = 40, MODE_CLOCK_Z = 30;
constexpr int32_t PAUSE_X = 10, PAUSE_FROM_BOTTOM = 192, PAUSE_Z = 40;
}  // namespace

void clock_text(int32_t value, char out[16]) {
  // Division drops part seconds: 2260 ticks / 25 = 90 seconds, shown as " 1:30".
  const int32_t seconds = value < 0 ? 0 : value / TICKS_PER_SECOND;
  std::snprintf(out, 16, "%2i:%02i", int(seconds / 60), int(seconds % 60));
}

void CLOCK_OVERLAY::paint_screen() {
  char text[16];
  clock_text(value, text);
  font_draw_text(x, y, text, static_cast<const FONT*>(picture), palette, FONT_ALIGN_LEFT, CLOCK_SPACING);
}

void CLOCK_OVERLAY::paint_window(WINDOW* window) {
  PANEL* panel = static_cast<PANEL*>(window);
  char text[16];
  clock_text(value, text);
  // Panels draw from their own corner, so the screen position is shifted: x 110 on a panel at left
  // 100 becomes 10.
  panel_draw_text(panel, x - panel->left, y - panel->top, text, static_cast<const FONT*>(picture), palette,
                  FONT_ALIGN_LEFT, CLOCK_SPACING);
}

void clock_show(CLOCK_OVERLAY* clock, int32_t x, int32_t y, int32_t value, int32_t z) {
  // While the clock is shown, the x, y and z passed in are ignored.
  if (overlay_is_shown(clock)) {
    clock->value = value;
    clock->invalidate();
    return;
  }
  clock->x = x;
  clock->y = y;
  clock->value = value;
  const FONT* font = interface_font(INTR_CLOCK_FONT);
  clock->picture = font;
  clock->palette = g_interface_palette;
  int32_t box[4] = {0, 0, -1, -1};
  // Measured from a fixed text, so the bounds do not depend on the value.
  if (font) font_text_box(x, y, "00:00", font, box, FONT_ALIGN_LEFT, CLOCK_SPACING);
  int32_t cells[4];
  rect_align_cells(cells, box[0], box[1], box[2], box[3]);
  clock->left = cells[0];
  clock->top = cells[1];
  clock->right = cells[2];
  clock->bottom = cells[3];
  // Shown last, since marking the area for redraw relies on the bounds set above.
  overlay_show(clock, z);
}

void clock_hide(CLOCK_OVERLAY* clock) {
  if (!overlay_is_shown(clock)) return;
  // Hidden before the bounds are emptied, because on_hidden marks the area they still describe.
  overlay_hide(clock);
  clock->picture = nullptr;
  clock->palette = nullptr;
  clock->left = clock->top = 0;
  clock->right = clock->bottom = -1;
}

void mode_clock_show(int32_t value) { clock_show(&g_mode_clock, MODE_CLOCK_X, MODE_CLOCK_Y, value, MODE_CLOCK_Z); }
void mode_clock_hide() { clock_hide(&g_mode_clock); }

void PAUSE_MARK::on_shown() {
  invalidate();
  last_switch = net_clock();
  phase = 0;
}

void PAUSE_MARK::tick(int) {
  const uint32_t now = net_clock();
  // Unsigned subtraction survives the clock's wrap: from 0xFFFFFF00 to 0x00000300 is 0x400 = 1024
  // ms, enough to switch.
  if (now - last_switch < BLINK_MS) return;
  last_switch = now;
  // Flips between 0 and 1, which selects the first pause picture or the one after it.
  phase ^= 1;
  overlay_swap_picture(this, interface_picture(INTR_PAUSE_PICTURE + phase), g_interface_palette);
}

void pause_mark_show() {
  if (overlay_is_shown(&g_pause_mark)) return;
  // Starts on the first picture, matching the phase 0 that on_shown sets. A screen 480 high puts y
  // at 288.
  overlay_set_picture(&g_pause_mark, PAUSE_X, g_window_manager.screen_height - PAUSE_FROM_BOTTOM,
                      interface_picture(INTR_PAUSE_PICTURE), g_interface_palette);
  overlay_show(&g_pause_mark, PAUSE_Z);
}

void pause_mark_hide() {
  if (overlay_is_shown(&g_pause_mark)) overlay_hide(&g_pause_mark);
}
