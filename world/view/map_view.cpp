// The map view's frame: the terrain pass repaints dirty rectangles of the background, the
// object pass restores the frame layer and draws the row draw list over it.
#include "world/view/map_view.h"

#include <algorithm>

#include "engine/module/module_globals.h"
#include "game/game_state.h"
#include "interface/windows/compositor.h"
#include "controls/field/field_view.h"
#include "interface/resources/user_palette.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"
#include "units/display/unit_display.h"
#include "world/land/buildings/building_sites.h"
#include "world/land/terrain_tiles.h"
#include "world/map/cell_walks.h"
#include "world/map/map_state.h"
#include "world/view/fog_shade.h"
#include "world/view/row_draw_list.h"
#include "world/view/view_sprites.h"

namespace {

// Each frame applies the camera, repaints the background where cells carry SCREEN_TERRAIN, then
// copies background over what earlier drawing left and draws the moving things again. The passes
// talk through bits in the window manager's screen grid: the terrain pass turns its request into
// TERRAIN_SET, and the restores of the object pass look for those bits. Clip rectangle and depth
// live in the draw interface and carry over from step to step, so a step sets what it needs before
// drawing.
constexpr int USER_SHADOW_TINT = 31;
constexpr int USER_BAND_COLOUR = 96;
constexpr uint8_t TERRAIN_SET = SCREEN_DRAWN | SCREEN_RESTORE | SCREEN_FOGGED;
constexpr uint8_t CROSSING_MARK = SCREEN_AGAIN | SCREEN_FOGGED | SCREEN_RESTORE;   // 0x58

// Passed for interior cells without a tile and for positions outside the interior, so
// draw_rhomb_back gets a full tile buffer and no null.
const uint8_t BLANK_TILE[TERRAIN_TILE_BYTES] = {};

// The scan's rectangles of one terrain pass: taken all before any is drawn, so that what
// the pass marks itself waits for the next frame. At most one per grid cell.
int32_t g_rects[DIRTY_GRID_MAX_ROWS * DIRTY_GRID_MAX_COLUMNS][4];

DIRTY_GRID* screen_grid() { return &g_window_manager.screen_grid; }

// The height sits above the low eleven bits of the terrain value, so 0x1800 gives 3. Positions off
// the map count as 0, which lets callers ask for x + 1 and y + 1 without a check of their own.
int height_of(int x, int y) {
  return map_cell_on_map(x, y) ? g_map.cells[map_cell_index(x, y)].terrain >> 11 : 0;
}

void view_rect(int32_t r[4]) { rect_set(r, 0, 0, g_field_view.view_width - 1, g_field_view.view_height - 1); }

void set_clip(DRAW_INTERFACE* draw, int l, int t, int r, int b) {
  draw->clip_left = l;
  draw->clip_top = t;
  draw->clip_right = r;
  draw->clip_bottom = b;
}

void draw_layer(DRAW_INTERFACE* draw, int layer) {
  for (int32_t i = g_view_sprites.heads[layer]; i >= 0;) {
    const VIEW_SPRITE& s = g_view_sprites.records[i];
    // A shadow record's palette field is handed on as an integer, not used as a pointer.
    if (layer == VIEW_SHADOW_LAYER)
      draw->op.blit_shadow_back(s.x, s.y, int(reinterpret_cast<intptr_t>(s.palette)), s.picture);
    else if (layer == VIEW_OBJECT_LAYER)
      draw->op.blit_object_back(s.x, s.y, s.depth, s.palette, s.picture);
    else
      draw->op.blit_sprite_blend_back(s.x, s.y, s.palette, s.picture);
    i = s.next == VIEW_SPRITE_NONE ? -1 : s.next;
  }
}

// The four one-pixel edges of the selection band, corners ordered.
bool band_rect(int32_t r[4]) {
  const FIELD_VIEW& v = g_field_view;
  // A band_x1 of -1 means there is no band; r then stays unwritten, so callers must test the
  // result. Otherwise corners (90, 40) and (20, 70) come out as 20, 40, 90, 70.
  if (v.band_x1 == -1) return false;
  rect_set(r, std::min(v.band_x1, v.band_x2), std::min(v.band_y1, v.band_y2), std::max(v.band_x1, v.band_x2),
           std::max(v.band_y1, v.band_y2));
  return true;
}

// Marks four thin strips rather than the whole rectangle, so cells wholly inside a large band are
// not restored for its sake.
void mark_band_edges(const int32_t r[4], uint8_t bits) {
  DIRTY_GRID* grid = screen_grid();
  dirty_grid_mark(grid, r[0], r[1], r[2], r[1], bits);
  dirty_grid_mark(grid, r[0], r[3], r[2], r[3], bits);
  dirty_grid_mark(grid, r[0], r[1], r[0], r[3], bits);
  dirty_grid_mark(grid, r[2], r[1], r[2], r[3], bits);
}

// Walks the crossing sites of the view, with their view-relative top corners.
template <class F>
void each_crossing_site(F&& visit) {
  const FIELD_VIEW& v = g_field_view;
  map_walk_cells_forward(v.camera_x, v.camera_y, v.camera_x + v.view_width - 1, v.camera_y + v.view_height - 1,
                         [&](int x, int y, int sx, int sy) {
                           if (is_crossing_site(x, y)) visit(sx - v.camera_x, sy - v.camera_y);
                           return 1;
                         });
}

// Each 8-bit channel is lifted to 16 bits, shifted to its place and masked. With a shift of 5 and
// a mask of 0x07E0, green 127 becomes 0x7F00, then 0x3F8, then 0x3E0.
uint32_t display_colour(const DRAW_INTERFACE* draw, uint32_t red, uint32_t green, uint32_t blue) {
  return (((red << 8) >> draw->red_shift) & draw->red_mask[0]) | (((green << 8) >> draw->green_shift) & draw->green_mask[0]) |
         (((blue << 8) >> draw->blue_shift) & draw->blue_mask[0]);
}

// Restores from the background every rectangle of cells having all the wanted bits.
void restore_where(DRAW_INTERFACE* draw, uint8_t wanted, uint8_t keep, bool clear_depth_flags) {
  DIRTY_GRID* grid = screen_grid();
  DIRTY_SCAN scan{};
  scan.wanted = wanted;
  scan.keep = keep;
  scan.right = grid->columns;
  scan.bottom = grid->rows;
  for (int more = dirty_grid_first_all(grid, &scan); more; more = dirty_grid_next_all(grid, &scan)) {
    // The limits given to the scan count cells, but its results are inclusive pixel corners, hence
    // the + 1: 32 to 63 is 32 wide.
    const int w = scan.x2 - scan.x1 + 1, h = scan.y2 - scan.y1 + 1;
    if (clear_depth_flags) draw->op.clear_depth_flag(scan.x1, scan.y1, w, h);
    draw->op.restore_from_back(scan.x1, scan.y1, w, h);
  }
}

}  // namespace

int draw_cell_terrain(int x, int y, int screen_x, int screen_y) {
  if (!map_cell_interior(x, y)) return 1;
  const uint8_t* tile = terrain_tile_of_cell(x, y);
  // The corner heights come from this cell and its neighbours at x + 1, y + 1 and both, so a
  // change to one cell's height alters the rhombs of up to four cells.
  g_draw_interface->op.draw_rhomb_back(screen_x - g_field_view.camera_x, screen_y - g_field_view.camera_y,
                                       height_of(x, y + 1), height_of(x + 1, y), height_of(x, y),
                                       height_of(x + 1, y + 1), tile ? tile : BLANK_TILE);
  return 1;
}

int draw_border_terrain(int x, int y, int screen_x, int screen_y) {
  // Decided from the coordinates alone: no layer of a position off the map is read.
  if (map_cell_interior(x, y)) return 1;
  g_draw_interface->op.draw_rhomb_back(screen_x - g_field_view.camera_x, screen_y - g_field_view.camera_y, 0, 0, 0, 0,
                                       BLANK_TILE);
  return 1;
}

void draw_terrain_pass() {
  DRAW_INTERFACE* draw = g_draw_interface;
  DIRTY_GRID* grid = screen_grid();
  draw->shadow_tint[0] = draw->shadow_tint[1] = user_palette_colour(USER_SHADOW_TINT);
  int32_t view[4];
  view_rect(view);
  // Readies the requesting cells for the object pass: without the shadow bit and with drawn and
  // restore set, they match its second restore. SCREEN_TERRAIN has to survive this step, because
  // the scan below looks for it.
  dirty_grid_modify(grid, view, SCREEN_TERRAIN, uint8_t(~SCREEN_SHADOW), TERRAIN_SET);
  DIRTY_SCAN scan{};
  scan.wanted = SCREEN_TERRAIN;
  scan.keep = uint8_t(~SCREEN_TERRAIN);
  scan.right = grid->columns;
  scan.bottom = grid->rows;
  int n = 0;
  for (int more = dirty_grid_first_any(grid, &scan); more; more = dirty_grid_next_any(grid, &scan))
    rect_set(g_rects[n++], scan.x1, scan.y1, scan.x2, scan.y2);
  // Pending sprites are not merged on this path, which is why add_view_sprite marks the terrain
  // under what it queues.
  if (n == 0) return;

  const int32_t cx = g_field_view.camera_x, cy = g_field_view.camera_y;
  // Must precede draw_bridges: add_view_sprite turns away pictures outside this area, which is in
  // absolute screen coordinates and may still hold the values of an earlier fill.
  rect_set(g_map_fill_area, cx, cy, cx + g_field_view.view_width - 1, cy + g_field_view.view_height - 1);
  draw_bridges();
  // The loop below paints from the drawn layers alone, so the merge has to come after the last
  // picture is queued and before the first rectangle.
  merge_view_layers();
  for (int i = 0; i < n; ++i) {
    const int32_t* r = g_rects[i];
    // Every rectangle draws its layers in full, so the clip is what keeps blended pictures and
    // shadows from being laid a second time on pixels outside it.
    set_clip(draw, r[0], r[1], r[2], r[3]);
    draw->op.reset_depth();
    map_walk_cells_forward(r[0] + cx, r[1] + cy, r[2] + cx, r[3] + cy, [](int x, int y, int sx, int sy) { return draw_cell_terrain(x, y, sx, sy); });
    for (int layer = VIEW_PENDING_LAYERS; layer < VIEW_SHADOW_LAYER; ++layer) draw_layer(draw, layer);
    // Border tiles follow the blended layers and cover whatever those put beyond the interior;
    // shadows and objects then go over both.
    map_walk_cells_unchecked(r[0] + cx, r[1] + cy, r[2] + cx, r[3] + cy, [](int x, int y, int sx, int sy) { return draw_border_terrain(x, y, sx, sy); });
    draw_layer(draw, VIEW_SHADOW_LAYER);
    draw_layer(draw, VIEW_OBJECT_LAYER);
  }
}

void draw_object_pass() {
  DRAW_INTERFACE* draw = g_draw_interface;
  DIRTY_GRID* grid = screen_grid();
  update_fog_shade();
  const bool crossing = g_field_view.crossing_display != 0;
  // Blending is not repeatable: unless the background is restored under a site first, each frame's
  // blue would be laid over the last one's. The rectangle is 64 by 32 pixels, with x at the middle
  // of its top edge.
  if (crossing)
    each_crossing_site([grid](int x, int y) { dirty_grid_mark(grid, x - 32, y, x + 31, y + 31, CROSSING_MARK); });
  field_collect_draw_items();
  int32_t band[4];
  if (band_rect(band)) mark_band_edges(band, CROSSING_MARK);   // erases last frame's outline
  // Cells with the shadow bit get their depth flags cleared as well as their pixels; cells merely
  // drawn on get the pixels alone. Both scans also demand SCREEN_RESTORE, so a drawn cell nobody
  // asked to restore keeps its picture.
  restore_where(draw, SCREEN_SHADOW | SCREEN_RESTORE, 0xF1, true);
  restore_where(draw, SCREEN_DRAWN | SCREEN_RESTORE, 0xF5, false);
  // Cells that matched neither scan would otherwise carry their request into the next frame.
  dirty_grid_clear_bits(grid, SCREEN_RESTORE);
  // The terrain pass leaves the clip at its last rectangle.
  set_clip(draw, 0, 0, g_field_view.view_width - 1, g_field_view.view_height - 1);
  // Every cell presented this frame is marked by now: the units draw only over those.
  unit_blits_begin_walks();
  draw_list_pass1();
  // Placed between the passes so that the tint covers the lay pass but stays under shadows, units
  // and shots.
  if (crossing) {
    const uint32_t blue = display_colour(draw, 0, 0, 127);
    each_crossing_site([draw, grid, blue](int x, int y) {
      draw->op.blend_rhomb(x, y, blue);
      dirty_grid_mark(grid, x - 32, y, x + 31, y + 31, SCREEN_DRAWN);
    });
  }
  draw_list_pass2();
  unit_blits_end_walks();
  if (band_rect(band)) {
    draw->op.draw_rect_signed(band[0], band[1], band[2] - band[0] + 1, band[3] - band[1] + 1,
                              user_palette_colour(USER_BAND_COLOUR));
    mark_band_edges(band, SCREEN_DRAWN);
  }
}

void draw_map_view() {
  // Without a draw interface the frame is skipped whole, and last_drawn_tick keeps its old value.
  if (!g_draw_interface) return;
  field_apply_camera();
  draw_terrain_pass();
  draw_object_pass();
  g_field_view.last_drawn_tick = g_game.game_tick;
}

// Draws nothing itself; the repaint happens in the terrain pass of the next draw_map_view.
void field_redraw() {
  int32_t view[4];
  view_rect(view);
  dirty_grid_mark(screen_grid(), view[0], view[1], view[2], view[3], SCREEN_TERRAIN);
}
