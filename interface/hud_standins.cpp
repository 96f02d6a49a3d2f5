// Least working forms of the session's windows and services that the toolkit calls:
// a field view that draws a cleared field, empty bottom panel and hint line, the
// order mode, no screen waves and a cursor without a picture.
#include "interface/hud_standins.h"

#include <algorithm>
#include <cstring>

#include "common/heap_string.h"
#include "engine/input/input.h"
#include "engine/module/module_globals.h"
#include "engine/module/settings.h"
#include "game/game_state.h"
#include "interface/compositor.h"
#include "interface/window_manager.h"
#include "renderer/draw_interface.h"

// Answers the toolkit's calls with simple behaviour built around the screen grid and the live
// pointer. Opening the field view gives it the screen's size and a hot region; terrain marks on
// the grid then decide which cells draw_map_view fills with one flat colour. The cursor functions
// place a solid block at the pointer and clip it before filling. Command modes share
// g_game.command_mode, where at most one mode is current.
FIELD_VIEW g_field_view;
int32_t g_map_fill_area[4];
MESSAGE_LOG g_message_log;
HINT_RECORD g_hint_line_last;
ORDER_MODE g_order_mode;

namespace {

constexpr uint32_t FIELD_TAG = make_tag("FILD");
constexpr uint32_t FIELD_REGION_FLAGS = 0x1FF | REGION_OPAQUE;
constexpr uint32_t FIELD_COLOUR = 0x2945;   // the cleared field: a dark grey-blue in 565
constexpr uint32_t TEXT_MESSAGE_TIME = 59;
constexpr int32_t MESSAGE_LINE_Z_FIRST = 60, MESSAGE_LINE_Z_LAST = 299;

CURSOR_REQUEST g_cursor_request;

// Corners are inclusive, hence the minus ones: a 640 x 480 view at (0, 0) gives 0, 0, 639, 479.
void view_rect(int32_t rect[4]) {
  rect_set(rect, g_field_view.left, g_field_view.top, g_field_view.left + g_field_view.view_width - 1,
           g_field_view.top + g_field_view.view_height - 1);
}

}  // namespace

// The field view.

void FIELD_VIEW::redraw_all() {
  int32_t r[4];
  view_rect(r);
  dirty_grid_mark(&g_window_manager.screen_grid, r[0], r[1], r[2], r[3], SCREEN_TERRAIN);
}

int field_view_open() {
  DRAW_INTERFACE* draw = g_draw_interface;
  // The view's size comes from the drawing interface, so there is nothing to open without one; a
  // view already shown also answers 0 and stays as it is.
  if (!draw || window_is_shown(&g_field_view)) return 0;
  FIELD_VIEW& view = g_field_view;
  view.left = view.top = 0;
  view.right = draw->width - 1;
  view.bottom = draw->height - 1;
  view.view_width = draw->width;
  view.view_height = draw->height;
  // The region is added before window_show, so a refusal answers 0 without showing the view.
  if (!hot_region_add(0, 0, draw->width, draw->height, FIELD_REGION_FLAGS, FIELD_TAG, 32768)) return 0;
  view.region = hot_region_find(FIELD_TAG);
  // No map is loaded: the whole field counts as seen.
  std::memset(draw->fog_map, 0x80, sizeof draw->fog_map);
  window_show(&view, 0);
  return 1;
}

void field_view_close() {
  window_hide(&g_field_view);
  hot_region_remove(FIELD_TAG);
  // The pointer was looked up by tag, so it is dropped together with the region it named.
  g_field_view.region = nullptr;
}

void field_scroll_by(int dx, int dy) {
  g_field_view.target_x += dx;
  g_field_view.target_y += dy;
}

void draw_map_view() {
  DRAW_INTERFACE* draw = g_draw_interface;
  DIRTY_GRID* grid = &g_window_manager.screen_grid;
  int32_t view[4];
  view_rect(view);
  // Cells asking for terrain are repainted, then copied through the fog.
  dirty_grid_modify(grid, view, SCREEN_TERRAIN, 0xFB, SCREEN_DRAWN | SCREEN_RESTORE | SCREEN_FOGGED);
  DIRTY_SCAN scan{};
  scan.wanted = SCREEN_TERRAIN;
  scan.keep = uint8_t(~SCREEN_TERRAIN);
  // Cells are 16 pixels wide and 8 high, and right and bottom lie one past the last cell: a 640 x
  // 480 view gives (639 >> 4) + 1 = 40 and (479 >> 3) + 1 = 60.
  scan.left = view[0] >> 4;
  scan.top = view[1] >> 3;
  scan.right = (view[2] >> 4) + 1;
  scan.bottom = (view[3] >> 3) + 1;
  for (int more = dirty_grid_first_any(grid, &scan); more; more = dirty_grid_next_any(grid, &scan)) {
    // The scan's corners are inclusive, so a run from x 16 to 47 is 47 - 16 + 1 = 32 pixels wide.
    if (draw && draw->op.fill_rect)
      draw->op.fill_rect(scan.x1, scan.y1, scan.x2 - scan.x1 + 1, scan.y2 - scan.y1 + 1, FIELD_COLOUR);
  }
  dirty_grid_clear_bits(grid, SCREEN_RESTORE);
  g_field_view.last_drawn_tick = g_game.game_tick;
}

void walk_visible_cells() {}

// The message log.

void message_log_start(MESSAGE_LOG* log) {
  log->display_time = setting_get_int(str_load_format(TEXT_MESSAGE_TIME), 10000);
}

void clear_message_lines() {
  for (OVERLAY* o = g_window_manager.bottom_overlay; o;) {
    // The link is read before hiding, since overlay_hide can change the list being walked.
    OVERLAY* next = o->above;
    if (o->z >= MESSAGE_LINE_Z_FIRST && o->z <= MESSAGE_LINE_Z_LAST) overlay_hide(o);
    o = next;
  }
}

// The bottom panel and the hint line.

int bottom_panel_open() { return 1; }
void bottom_panel_close() {}
void hint_line_open() { g_hint_line_last = HINT_RECORD{}; }
void hint_line_close() {}
void hint_line_set(const HINT_RECORD* record) {
  // The record is assigned, so the caller's pointer is not kept; null leaves the last hint in
  // place.
  if (record) g_hint_line_last = *record;
}

char* panel_hint_text(int32_t, int32_t, uint32_t, int32_t, char* buffer) {
  buffer[0] = 0;
  return buffer;
}

// Command modes.

int set_command_mode(COMMAND_MODE* mode) {
  // The old mode leaves while it is still current, and the new one becomes current before its
  // enter runs, so both find themselves in g_game.command_mode.
  if (g_game.command_mode) g_game.command_mode->leave();
  g_game.command_mode = mode;
  if (!mode) return 0;
  if (mode->enter()) return 1;
  // The refusing mode gets no leave call. The answer of the order mode's own enter is ignored, so
  // the result is 0 although a mode is now current.
  g_game.command_mode = &g_order_mode;
  g_order_mode.enter();
  return 0;
}

// Screen waves.

int load_screen_waves() { return 1; }
void update_screen_waves() {}

// The mouse cursor: the platform's own cursor shows; the game's has no picture yet.

void cursor_position(int32_t* x, int32_t* y) {
  *x = g_pointer_x;
  *y = g_pointer_y;
}

void cursor_set(const CURSOR_REQUEST* request) { g_cursor_request = *request; }

namespace {
struct CURSOR_PICTURE {
  int32_t width, height;
  uint16_t colour;
};
CURSOR_PICTURE g_cursor_picture = {0, 0, 0};
}  // namespace

void cursor_standin_set_picture(int32_t width, int32_t height, uint16_t colour) {
  g_cursor_picture = {width, height, colour};
}

int cursor_rect(int32_t rect[4]) {
  if (g_cursor_picture.width <= 0 || g_cursor_picture.height <= 0) {
    rect_set(rect, 0, 0, -1, -1);
    return 0;
  }
  // Inclusive again: a 32 x 32 block with the pointer at (100, 50) covers 100 .. 131 by 50 .. 81.
  rect_set(rect, g_pointer_x, g_pointer_y, g_pointer_x + g_cursor_picture.width - 1,
           g_pointer_y + g_cursor_picture.height - 1);
  return 1;
}

void cursor_paint_frame(const int32_t clip[4]) {
  int32_t r[4];
  if (!cursor_rect(r) || !g_draw_interface) return;
  // The overlap takes the larger left and top and the smaller right and bottom. A block over x 100
  // .. 131 with a clip of 96 .. 111 leaves 100 .. 111, 12 pixels wide.
  const int32_t left = std::max(r[0], clip[0]), top = std::max(r[1], clip[1]);
  const int32_t right = std::min(r[2], clip[2]), bottom = std::min(r[3], clip[3]);
  // Rectangles that do not meet come out reversed and must stop here, or fill_rect would get a
  // size of zero or less. Equal edges are still one pixel and pass.
  if (right < left || bottom < top) return;
  g_draw_interface->op.fill_rect(left, top, right - left + 1, bottom - top + 1, g_cursor_picture.colour);
}
void cursor_paint_surface(const int32_t*, const BLIT_TARGET*, int32_t, int32_t) {}
void cursor_restore_surface(const int32_t*, const BLIT_TARGET*, int32_t, int32_t) {}

void draw_mouse_cursor() {
  int32_t x, y;
  cursor_position(&x, &y);
  CURSOR_REQUEST request;
  // The windows are asked on each call, so the request can change even while the pointer rests.
  windows_cursor(x, y, &request);
  cursor_set(&request);
}

// The base overlay: nothing to paint until overlays draw themselves.

void OVERLAY::tick(int) {}
void OVERLAY::draw_screen() {}
void OVERLAY::draw_window(WINDOW*) {}
void OVERLAY::invalidate() {
  // Screen grid and windows are both marked, because the overlay may lie over either; hiding needs
  // this as much as showing, to bring back what was underneath.
  const int32_t rect[4] = {left, top, right, bottom};
  screen_invalidate_rect(SCREEN_FOGGED | SCREEN_RESTORE, rect);
  windows_invalidate_rect(WINDOW_REDRAW, rect, z);
}
void OVERLAY::on_shown() { invalidate(); }
void OVERLAY::on_hidden() { invalidate(); }
int OVERLAY::dirty_flags() { return SCREEN_PLAIN | SCREEN_DRAWN; }
void OVERLAY::paint_screen() {}
void OVERLAY::paint_window(WINDOW*) {}
