// Least working forms of the session's windows and services that the toolkit calls:
// a field view that draws a cleared field, an empty hint line, the order mode, no
// screen waves and no minimap.
#include "interface/windows/hud_standins.h"

#include <algorithm>
#include <cstring>

#include "common/heap_string.h"
#include "engine/input/input.h"
#include "engine/module/module_globals.h"
#include "engine/module/settings.h"
#include "game/game_state.h"
#include "interface/windows/compositor.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"

FIELD_VIEW g_field_view;
int32_t g_map_fill_area[4];
HINT_RECORD g_hint_line_last;
ORDER_MODE g_order_mode;

namespace {

constexpr uint32_t FIELD_TAG = make_tag("FILD");
constexpr uint32_t FIELD_REGION_FLAGS = 0x1FF | REGION_OPAQUE;
constexpr uint32_t FIELD_COLOUR = 0x2945;   // the cleared field: a dark grey-blue in 565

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

int field_start() {
  DRAW_INTERFACE* draw = g_draw_interface;
  if (!draw || window_is_shown(&g_field_view)) return 0;
  FIELD_VIEW& view = g_field_view;
  view.left = view.top = 0;
  view.right = draw->width - 1;
  view.bottom = draw->height - 1;
  view.view_width = draw->width;
  view.view_height = draw->height;
  if (!hot_region_add(0, 0, draw->width, draw->height, FIELD_REGION_FLAGS, FIELD_TAG, 32768)) return 0;
  view.region = hot_region_find(FIELD_TAG);
  // No map is loaded: the whole field counts as seen.
  std::memset(draw->fog_map, 0x80, sizeof draw->fog_map);
  window_show(&view, 0);
  return 1;
}

void field_stop() {
  window_hide(&g_field_view);
  hot_region_remove(FIELD_TAG);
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
  scan.left = view[0] >> 4;
  scan.top = view[1] >> 3;
  scan.right = (view[2] >> 4) + 1;
  scan.bottom = (view[3] >> 3) + 1;
  for (int more = dirty_grid_first_any(grid, &scan); more; more = dirty_grid_next_any(grid, &scan)) {
    if (draw && draw->op.fill_rect)
      draw->op.fill_rect(scan.x1, scan.y1, scan.x2 - scan.x1 + 1, scan.y2 - scan.y1 + 1, FIELD_COLOUR);
  }
  dirty_grid_clear_bits(grid, SCREEN_RESTORE);
  g_field_view.last_drawn_tick = g_game.game_tick;
}

void walk_visible_cells() {}

// The bottom panel and the hint line.

void hint_line_open() { g_hint_line_last = HINT_RECORD{}; }
void hint_line_close() {}
void hint_line_set(const HINT_RECORD* record) {
  if (record) g_hint_line_last = *record;
}

char* panel_hint_text(int32_t, int32_t, uint32_t, int32_t, char* buffer) {
  buffer[0] = 0;
  return buffer;
}

// Command modes.

int set_command_mode(COMMAND_MODE* mode) {
  if (g_game.command_mode) g_game.command_mode->leave();
  g_game.command_mode = mode;
  if (!mode) return 0;
  if (mode->enter()) return 1;
  g_game.command_mode = &g_order_mode;
  g_order_mode.enter();
  return 0;
}

// Screen waves.

int load_screen_waves() { return 1; }
void update_screen_waves() {}

// The minimap.

MINIMAP* g_minimap = nullptr;
MINIMAP_PINGS g_minimap_pings;
void minimap_add_ping(MINIMAP*, int32_t map_x, int32_t map_y, int32_t) {
  ++g_minimap_pings.count;
  g_minimap_pings.last_x = map_x;
  g_minimap_pings.last_y = map_y;
}
