// The fog shade: cell centres get 0, 0x40 or 0x80, the points between them the means.
#include "world/view/fog_shade.h"

#include <algorithm>
#include <cstring>

#include "engine/module/module_globals.h"
#include "game/game_state.h"
#include "interface/windows/compositor.h"
#include "controls/field/field_view.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"
#include "world/map/map_state.h"

uint8_t g_fog_shade[FOG_SHADE_ROWS][FOG_SHADE_COLUMNS];

namespace {

constexpr int FIRST_CELL_ROW = 5;
constexpr int GRID_ORIGIN = 8;   // grid point (8, 8) is the view's top-left corner

bool seen(int x, int y, uint32_t side) { return (g_map.fog[map_cell_index(x, y)] & side) != 0; }

// The shade of a cell centre; positions off the map or in its border are unseen.
uint8_t cell_shade(int x, int y, uint32_t side) {
  if (x < MAP_BORDER_RINGS || y < MAP_BORDER_RINGS || x >= g_map.width - MAP_BORDER_RINGS ||
      y >= g_map.height - MAP_BORDER_RINGS || !seen(x, y, side))
    return FOG_SHADE_UNSEEN;
  if (!seen(x, y + 1, side) || !seen(x + 1, y, side) || !seen(x, y - 1, side) || !seen(x - 1, y, side))
    return FOG_SHADE_EDGE;
  return FOG_SHADE_SEEN;
}

}  // namespace

void update_fog_shade() {
  const FIELD_VIEW& view = g_field_view;
  // The grid has room for a view of at most 64 by 96 cells.
  const int W = std::min(view.view_width >> 4, FOG_SHADE_COLUMNS - 12);
  const int H = std::min(view.view_height >> 3, FOG_SHADE_ROWS - 12);
  const int cam_c = view.camera_x >> 4, cam_r = view.camera_y >> 3;
  const uint32_t side = g_game.local_side_bit & 0x0F;
  uint8_t (*g)[FOG_SHADE_COLUMNS] = g_fog_shade;
  std::memset(g_fog_shade, FOG_SHADE_SEEN, sizeof g_fog_shade);

  // A cell centre lies at r = 2 (x + y) + 10 - cam_r and c = 2 (x - y) + 8 - cam_c: every
  // second row (by the camera's y) and, within it, every fourth column.
  const int first_row = FIRST_CELL_ROW + ((FIRST_CELL_ROW - 10 + cam_r) & 1);
  auto is_centre = [&](int r, int c) {
    const int a = c - GRID_ORIGIN + cam_c, b = r - 10 + cam_r;
    return (a & 1) == 0 && (((a >> 1) + (b >> 1)) & 1) == 0;
  };
  for (int r = first_row; r <= H + 11; r += 2) {
    const int s = (r - 10 + cam_r) / 2;   // x + y (exact: the row's parity matches)
    for (int c = 5; c <= W + 11; ++c) {
      if (!is_centre(r, c)) continue;
      const int d = (c - GRID_ORIGIN + cam_c) / 2;   // x - y
      g[r][c] = cell_shade((s + d) / 2, (s - d) / 2, side);
    }
  }
  // Corners between four centres.
  for (int r = first_row + 2; r < H + 10; r += 2)
    for (int c = 7; c < W + 10; ++c)
      if (((c - GRID_ORIGIN + cam_c) & 1) == 0 && !is_centre(r, c))
        g[r][c] = uint8_t((unsigned(g[r - 2][c]) + g[r + 2][c] + g[r][c - 2] + g[r][c + 2]) >> 2);
  // Between those along the rows, then between the rows. The column midpoints of rows 8
  // and H + 8 read the centre rows just outside them, so those are filled too.
  for (int r = GRID_ORIGIN - 1; r <= H + GRID_ORIGIN + 1; ++r) {
    const bool centre_row = ((r - first_row) & 1) == 0;
    for (int c = GRID_ORIGIN; c <= W + GRID_ORIGIN; ++c) {
      if (centre_row && ((c - GRID_ORIGIN + cam_c) & 1))
        g[r][c] = uint8_t((unsigned(g[r][c - 1]) + g[r][c + 1]) >> 1);
    }
  }
  for (int r = GRID_ORIGIN; r <= H + GRID_ORIGIN; ++r) {
    if (((r - first_row) & 1) == 0) continue;
    for (int c = GRID_ORIGIN; c <= W + GRID_ORIGIN; ++c) g[r][c] = uint8_t((unsigned(g[r - 1][c]) + g[r + 1][c]) >> 1);
  }

  DRAW_INTERFACE* draw = g_draw_interface;
  if (!draw) return;
  DIRTY_GRID* grid = &g_window_manager.screen_grid;
  for (int r = 0; r <= H + GRID_ORIGIN; ++r) {
    for (int c = 0; c <= W + GRID_ORIGIN; ++c) {
      if (draw->fog_map[r][c] == g[r][c]) continue;
      draw->fog_map[r][c] = g[r][c];
      const int x = 16 * (c - 9), y = 8 * (r - 9);
      dirty_grid_mark(grid, x, y, x + 31, y + 15, SCREEN_FOGGED | SCREEN_RESTORE);
    }
  }
}
