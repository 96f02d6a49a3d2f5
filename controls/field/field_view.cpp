// The field view's camera: starting and stopping the field, moving the target, and
// bringing the camera to it with the least repaint.
#include "controls/field/field_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/input/input.h"
#include "engine/module/module_globals.h"
#include "game/game_state.h"
#include "interface/windows/compositor.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"
#include "world/map/map_state.h"
#include "world/view/map_view.h"
#include "world/view/row_draw_list.h"
#include "world/view/view_sprites.h"

// Keeps the field's camera and repaints as little as a move allows. Scrolling changes just the
// target; field_apply_camera later moves the camera to the target's aligned position, shifts what
// is already drawn and fills the uncovered strips. field_start has to come first, since it
// allocates the draw list and sets the view size and bounds that clamping uses.
FIELD_VIEW g_field_view;

namespace {

constexpr uint32_t FIELD_TAG = make_tag("FILD");
constexpr uint32_t FIELD_REGION_FLAGS = 0x1FF | REGION_OPAQUE;

}  // namespace

// The field view.

void FIELD_VIEW::redraw_all() { field_redraw(); }

namespace {

// Camera limits: the view inside the bounds, the lower limit applied first.
void clamp_target(FIELD_VIEW& v) {
  // If the map is narrower than the view, the upper limit wins: bounds 0 to 500 with a 640 view
  // give -140.
  v.target_x = std::min(std::max(v.target_x, v.bound_left), v.bound_right - v.view_width);
  v.target_y = std::min(std::max(v.target_y, v.bound_top), v.bound_bottom - v.view_height);
}

// Marks a view rectangle 0x01 and lets its land objects add their pictures.
void fill_strip(int32_t l, int32_t t, int32_t r, int32_t b) {
  FIELD_VIEW& v = g_field_view;
  dirty_grid_mark(&g_window_manager.screen_grid, l, t, r, b, SCREEN_TERRAIN);
  // Adding the camera turns view pixels into plane pixels, so the camera must already have moved.
  rect_set(g_map_fill_area, l + v.camera_x, t + v.camera_y, r + v.camera_x, b + v.camera_y);
  walk_visible_cells();
}

}  // namespace

int field_start() {
  DRAW_INTERFACE* draw = g_draw_interface;
  if (!draw || window_is_shown(&g_field_view)) return 0;
  FIELD_VIEW& view = g_field_view;
  view.view_width = draw->width;
  view.view_height = draw->height;
  const int32_t mw = g_map.width * 32, mh = g_map.height * 32;
  // Projects the map's centre and steps back half a view. A 128 by 64 map in a 640 by 480 view
  // gives (704, 1296).
  view.target_x = -mh / 2 - view.view_width / 2 + mw / 2;
  view.target_y = ((mh / 2 + mw / 2) >> 1) - view.view_height / 2;
  view.camera_x = view.target_x & ~15;
  view.camera_y = view.target_y & ~7;
  // The bounds are the projected map corners: (0, mh) is leftmost, (mw, 0) rightmost, (0, 0)
  // highest and (mw, mh) lowest.
  view.bound_left = -mh;
  view.bound_right = mw;
  view.bound_top = 0;
  view.bound_bottom = (mw + mh) / 2;
  for (auto& mark : view.bookmarks) mark[0] = mark[1] = FIELD_POINT_NONE;
  view.last_alert_x = view.last_alert_y = FIELD_POINT_NONE;
  view.band_x1 = -1;
  view.crossing_display = 0;
  reset_view_sprites();
  if (!alloc_draw_list(DRAW_LIST_NODES)) return 0;
  view.left = view.top = 0;
  view.right = draw->width - 1;
  view.bottom = draw->height - 1;
  if (!hot_region_add(0, 0, draw->width, draw->height, FIELD_REGION_FLAGS, FIELD_TAG, 32768)) return 0;
  view.region = hot_region_find(FIELD_TAG);
  window_show(&view, 0);
  return 1;
}

void field_stop() {
  if (g_field_view.band_x1 != -1) field_end_band();
  window_hide(&g_field_view);
  free_draw_list();
  hot_region_remove(FIELD_TAG);
  g_field_view.region = nullptr;
}

void field_set_camera(int x, int y) {
  g_field_view.target_x = x;
  g_field_view.target_y = y;
  clamp_target(g_field_view);
}

// Adds to the target, not the aligned camera, so small steps build up: from 0, three steps of 5
// leave the camera at 0 and the fourth, at 20, moves it to 16.
void field_scroll_by(int dx, int dy) { field_set_camera(g_field_view.target_x + dx, g_field_view.target_y + dy); }

void field_apply_camera() {
  FIELD_VIEW& v = g_field_view;
  const int32_t dx = (v.target_x & ~15) - v.camera_x, dy = (v.target_y & ~7) - v.camera_y;
  if (dx == 0 && dy == 0) return;
  windows_broadcast(dx, dy);
  v.camera_x += dx;
  v.camera_y += dy;
  const int32_t w = v.view_width, h = v.view_height;
  if (std::abs(dx) >= w || std::abs(dy) >= h) {
    reset_view_sprites();
    fill_strip(0, 0, w - 1, h - 1);
    return;
  }
  DIRTY_GRID* grid = &g_window_manager.screen_grid;
  dirty_grid_scroll(grid, -dx, -dy);
  scroll_view_sprites(-dx, -dy);
  if (g_draw_interface && g_draw_interface->op.scroll_screen) g_draw_interface->op.scroll_screen(dx, dy);
  dirty_grid_mark(grid, 0, 0, w - 1, h - 1, SCREEN_FOGGED | SCREEN_RESTORE);
  cull_view_sprites();
  // Strips use inclusive edges: in a view 480 high, dy 24 fills rows 456 to 479. A diagonal move
  // fills one strip for each axis, and the two overlap in a corner.
  if (dy > 0) fill_strip(0, h - dy, w - 1, h - 1);
  if (dy < 0) fill_strip(0, 0, w - 1, -dy - 1);
  if (dx > 0) fill_strip(w - dx, 0, w - 1, h - 1);
  if (dx < 0) fill_strip(0, 0, -dx - 1, h - 1);
}


