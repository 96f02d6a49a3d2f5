// The screen frame: invalidation through the two grids, the field when it is due,
// and the copy of marked cells, windows and cursor to the display.
#include "interface/windows/compositor.h"

#include <algorithm>

#include "engine/module/error_report.h"
#include "engine/module/module_globals.h"
#include "game/game_state.h"
#include "interface/cursor/cursor.h"
#include "controls/field/field_view.h"
#include "interface/windows/window.h"
#include "interface/windows/window_manager.h"
#include "platform/display/display.h"
#include "renderer/draw_interface.h"
#include "world/view/map_view.h"

namespace {

WINDOW_MANAGER& wm = g_window_manager;

const char kTag[] = "SCREEN";
bool g_lock_failure_reported = false;

constexpr uint32_t FIELD_DUE_SINGLE = 2;    // ticks between field drawings while ticks run
constexpr uint32_t FIELD_DUE_NETWORK = 30;

bool launcher_active() { return !g_module_app || g_module_app->active; }

// Calls op on every window from the top down; the next link is taken first, so a
// window may hide itself inside the walk.
template <typename OP>
void each_window(OP op) {
  for (WINDOW* w = wm.top_window; w;) {
    WINDOW* next = w->below;
    op(w);
    w = next;
  }
}

// The whole grid as a pixel rectangle.
void whole_grid(const DIRTY_GRID* grid, int32_t rect[4]) {
  rect_set(rect, 0, 0, grid->columns * DIRTY_CELL_WIDTH - 1, grid->rows * DIRTY_CELL_HEIGHT - 1);
}

// flags where the rectangle is not covered by the windows from first upwards.
void invalidate_uncovered(DIRTY_GRID* grid, uint8_t flags, const int32_t rect[4], WINDOW* first) {
  dirty_grid_mark(grid, rect[0], rect[1], rect[2], rect[3], SCREEN_SCRATCH);
  for (WINDOW* w = first; w; w = w->above)
    dirty_grid_clear_rect(grid, w->left, w->top, w->right, w->bottom, SCREEN_SCRATCH);
  dirty_grid_modify(grid, rect, SCREEN_SCRATCH, uint8_t(~SCREEN_SCRATCH), flags);
}

// The cursor is painted into the frame layer where it overlaps cells about to be
// copied; fogged cells are darkened first so the cursor never is. The cells are
// copied as they are now and their objects redrawn next frame.
void cursor_paint_copied_cells() {
  DRAW_INTERFACE* draw = g_draw_interface;
  int32_t r[4];
  if (!cursor_rect(r)) return;
  rect_align_cells(r, r[0], r[1], r[2], r[3]);
  r[0] = std::max(r[0], 0);
  r[1] = std::max(r[1], 0);
  r[2] = std::min(r[2], wm.screen_width - 1);
  r[3] = std::min(r[3], wm.screen_height - 1);
  if (r[2] < r[0] || r[3] < r[1]) return;
  DIRTY_GRID* grid = &wm.screen_grid;
  DIRTY_SCAN_PAIR scan = screen_copy_scan(r[0] >> 4, r[1] >> 3, (r[2] >> 4) + 1, (r[3] >> 3) + 1);
  for (int more = dirty_grid_first_either(grid, &scan); more; more = dirty_grid_next_either(grid, &scan)) {
    const int32_t cells[4] = {scan.x1, scan.y1, scan.x2, scan.y2};
    if (scan.found == SCREEN_FOGGED) draw->op.apply_fog(scan.x1, scan.y1, scan.x2, scan.y2);
    cursor_paint_frame(cells);
    dirty_grid_mark(grid, scan.x1, scan.y1, scan.x2, scan.y2, SCREEN_SCRATCH);
  }
  dirty_grid_modify(grid, r, SCREEN_SCRATCH, uint8_t(~(SCREEN_SCRATCH | SCREEN_AGAIN)), SCREEN_PLAIN | SCREEN_DRAWN);
}

}  // namespace

void rect_set(int32_t rect[4], int32_t left, int32_t top, int32_t right, int32_t bottom) {
  rect[0] = left;
  rect[1] = top;
  rect[2] = right;
  rect[3] = bottom;
}

void rect_copy(int32_t destination[4], const int32_t source[4]) {
  for (int i = 0; i < 4; ++i) destination[i] = source[i];
}

void rect_align_cells(int32_t rect[4], int32_t left, int32_t top, int32_t right, int32_t bottom) {
  rect_set(rect, left & ~15, top & ~7, (right & ~15) + 15, (bottom & ~7) + 7);
}

DIRTY_SCAN_PAIR screen_copy_scan(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  DIRTY_SCAN_PAIR scan{};
  scan.mask_a = SCREEN_FOGGED;
  scan.mask_b = SCREEN_PLAIN;
  scan.left = left;
  scan.top = top;
  scan.right = right;
  scan.bottom = bottom;
  return scan;
}

DIRTY_SCAN window_cells_scan(const WINDOW* window, uint8_t bits) {
  DIRTY_SCAN scan{};
  scan.wanted = bits;
  scan.keep = uint8_t(~bits);
  scan.left = window->left >> 4;
  scan.top = window->top >> 3;
  scan.right = (window->right >> 4) + 1;
  scan.bottom = (window->bottom >> 3) + 1;
  return scan;
}

void dirty_grid_modify(DIRTY_GRID* grid, const int32_t rect[4], uint8_t mask, uint8_t keep, uint8_t set) {
  const int c1 = std::max(rect[0] >> 4, 0), c2 = std::min(rect[2] >> 4, grid->columns - 1);
  const int r1 = std::max(rect[1] >> 3, 0), r2 = std::min(rect[3] >> 3, grid->rows - 1);
  for (int r = r1; r <= r2; ++r) {
    for (int c = c1; c <= c2; ++c) {
      uint8_t& flags = grid->cells[r][c];
      if (flags & mask) flags = uint8_t((flags & keep) | set);
    }
  }
}

void screen_invalidate_rect(uint8_t flags, const int32_t rect[4]) {
  invalidate_uncovered(&wm.screen_grid, flags, rect, window_find_above(g_field_view.z));
}

void windows_invalidate_rect(uint8_t flags, const int32_t rect[4], int32_t z) {
  invalidate_uncovered(&wm.window_grid, flags, rect, window_find_above(z));
}

void window_redraw_rect(WINDOW* window, const int32_t rect[4]) {
  windows_invalidate_rect(WINDOW_REDRAW, rect, window->z);
}

void screen_frame(int ticked) {
  DRAW_INTERFACE* draw = g_draw_interface;
  if (!draw) return;
  if (wm.restore_pending && launcher_active()) {
    wm.restore_pending = 0;
    each_window([](WINDOW* w) { w->redraw_all(); });
    wm.redraw_all_windows = 0;
    ticked = 0;
  } else if (wm.redraw_all_windows) {
    each_window([](WINDOW* w) { w->redraw_all(); });
    wm.redraw_all_windows = 0;
    wm.field_redraw_request = 1;
  }

  const uint32_t due = g_game.network_play ? FIELD_DUE_NETWORK : FIELD_DUE_SINGLE;
  bool field = !ticked;
  if (!field && (g_game.game_tick - g_field_view.last_drawn_tick > due || wm.field_redraw_request)) {
    // Only a tick frame that draws the field serves the request; a frame without a
    // tick draws it anyway and leaves the request for the next tick frame.
    wm.field_redraw_request = 0;
    field = true;
  }
  if (field) {
    draw_map_view();
    each_window([](WINDOW* w) { w->field_drawn(); });
  }
  each_window([](WINDOW* w) { w->redraw_dirty(); });

  if (!launcher_active()) {
    wm.restore_pending = 1;
    return;
  }
  if (!draw->op.lock_primary || !draw->op.lock_primary()) {
    // The marks stay in the grids for the next frame; say so once, not every frame.
    if (!g_lock_failure_reported) report_error(kTag, "Can't lock the screen surface.\n");
    g_lock_failure_reported = true;
    return;
  }
  g_lock_failure_reported = false;
  if (draw->display) plat_display_wait_vblank(draw->display);
  if (field) screen_copy_cells();
  each_window([](WINDOW* w) { w->blit(); });
  draw_mouse_cursor();
  draw->op.unlock_primary();
}

void screen_copy_cells() {
  DRAW_INTERFACE* draw = g_draw_interface;
  for (OVERLAY* o = wm.bottom_overlay; o;) {
    OVERLAY* next = o->above;
    o->draw_screen();
    o = next;
  }
  cursor_paint_copied_cells();
  DIRTY_GRID* grid = &wm.screen_grid;
  DIRTY_SCAN_PAIR scan = screen_copy_scan(0, 0, grid->columns, grid->rows);
  for (int more = dirty_grid_first_either(grid, &scan); more; more = dirty_grid_next_either(grid, &scan)) {
    if (scan.found == SCREEN_FOGGED)
      draw->op.present_fogged(scan.x1, scan.y1, scan.x2, scan.y2);
    else
      draw->op.present_rect(scan.x1, scan.y1, scan.x2 - scan.x1 + 1, scan.y2 - scan.y1 + 1);
  }
  int32_t whole[4];
  whole_grid(grid, whole);
  dirty_grid_modify(grid, whole, SCREEN_AGAIN, uint8_t(~SCREEN_AGAIN), SCREEN_FOGGED | SCREEN_RESTORE);
}

void screen_blit_clipped(int x, int y, int width, int height, int window_left, int window_top,
                         const BLIT_TARGET* surface) {
  DRAW_INTERFACE* draw = g_draw_interface;
  int dest_x = window_left + x, dest_y = window_top + y;
  if (dest_x < 0) { x -= dest_x; width += dest_x; dest_x = 0; }
  if (dest_y < 0) { y -= dest_y; height += dest_y; dest_y = 0; }
  width = std::min(width, wm.screen_width - dest_x);
  height = std::min(height, wm.screen_height - dest_y);
  if (width <= 0 || height <= 0) return;
  const int32_t area[4] = {dest_x, dest_y, dest_x + width - 1, dest_y + height - 1};
  int32_t cursor[4];
  const bool under_cursor = cursor_rect(cursor) && cursor[0] <= area[2] && area[0] <= cursor[2] &&
                            cursor[1] <= area[3] && area[1] <= cursor[3];
  if (under_cursor) cursor_paint_surface(area, surface, window_left, window_top);
  draw->op.present_image(x, y, width, height, dest_x, dest_y, surface->pitch, surface->base);
  if (under_cursor) cursor_restore_surface(area, surface, window_left, window_top);
}
