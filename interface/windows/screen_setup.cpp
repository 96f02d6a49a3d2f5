// Setting up and taking down the in-game screen: the grids, the lists and the
// session's standing windows.
#include "interface/windows/screen_setup.h"

#include <algorithm>

#include "common/heap_string.h"
#include "controls/field/field_view.h"
#include "controls/modes/order_mode.h"
#include "controls/panel/bottom_panel.h"
#include "engine/module/module_globals.h"
#include "engine/module/settings.h"
#include "interface/windows/compositor.h"
#include "interface/text/message_log.h"
#include "controls/panel/chat.h"
#include "controls/panel/hint_line.h"
#include "interface/windows/window_manager.h"
#include "platform/display/window.h"
#include "renderer/draw_interface.h"
#include "world/view/screen_waves.h"
#include "world/view/view_sprites.h"

namespace {

WINDOW_MANAGER& wm = g_window_manager;

constexpr uint32_t TEXT_EDGE_SCROLL_SPEED = 65;
constexpr uint32_t TEXT_KEY_SCROLL_SPEED = 66;
constexpr int32_t DEFAULT_SCROLL_SPEED = 32;
constexpr int32_t MAX_SCROLL_SPEED = 4096;   // pixels per step; more than any screen

void size_grid(DIRTY_GRID* grid, int width, int height) {
  grid->columns = std::clamp((width + 7) / DIRTY_CELL_WIDTH, 0, DIRTY_GRID_MAX_COLUMNS);
  grid->rows = std::clamp((height + 7) / DIRTY_CELL_HEIGHT, 0, DIRTY_GRID_MAX_ROWS);
  dirty_grid_clear(grid);
}

// Empties a list, clearing the links of everything in it: a window left from an
// earlier session must not look shown.
template <typename T>
void unlink_all(T*& top, T*& bottom) {
  for (T* item = bottom; item;) {
    T* next = item->above;
    item->above = item->below = nullptr;
    item = next;
  }
  top = bottom = nullptr;
}

void mark_whole(DIRTY_GRID* grid, uint8_t bits) {
  dirty_grid_mark(grid, 0, 0, grid->columns * DIRTY_CELL_WIDTH - 1, grid->rows * DIRTY_CELL_HEIGHT - 1, bits);
}

}  // namespace

int hud_init() {
  DRAW_INTERFACE* draw = g_draw_interface;
  if (!draw) return 0;
  wm.screen_width = draw->width;
  wm.screen_height = draw->height;
  size_grid(&wm.screen_grid, draw->width, draw->height);
  size_grid(&wm.window_grid, draw->width, draw->height);
  unlink_all(wm.top_window, wm.bottom_window);
  unlink_all(wm.top_overlay, wm.bottom_overlay);
  wm.focus = nullptr;
  wm.scroll_direction = 0;
  // No window is left to release a clip counted before: a stale count would stop edge scrolling.
  if (wm.clip_nesting) plat_clip_cursor(nullptr);
  wm.clip_nesting = 0;
  wm.redraw_all_windows = 1;
  wm.field_redraw_request = 1;
  // The speeds are multiplied per frame: a setting far past any screen size would overflow.
  wm.edge_scroll_speed = std::clamp(setting_get_int(str_load_format(TEXT_EDGE_SCROLL_SPEED), DEFAULT_SCROLL_SPEED),
                                    -MAX_SCROLL_SPEED, MAX_SCROLL_SPEED);
  wm.key_scroll_speed = std::clamp(setting_get_int(str_load_format(TEXT_KEY_SCROLL_SPEED), DEFAULT_SCROLL_SPEED),
                                   -MAX_SCROLL_SPEED, MAX_SCROLL_SPEED);
  return 1;
}

int hud_open() {
  message_log_start(&g_message_log);
  bottom_panel_open();
  hint_line_open();
  set_command_mode(&g_order_mode);
  load_screen_waves();
  rect_set(g_map_fill_area, g_field_view.camera_x, g_field_view.camera_y,
           g_field_view.camera_x + g_field_view.view_width - 1, g_field_view.camera_y + g_field_view.view_height - 1);
  walk_visible_cells();
  mark_whole(&wm.screen_grid, SCREEN_TERRAIN);
  mark_whole(&wm.window_grid, WINDOW_REDRAW);
  return 1;
}

void hud_close() {
  chat_close(0);
  hint_line_close();
  clear_message_lines();
  set_command_mode(nullptr);
  bottom_panel_close();
}
