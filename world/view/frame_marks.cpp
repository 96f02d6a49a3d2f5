// Counting the cells a frame marked, leaving out the bridges' own.
#include "world/view/frame_marks.h"

#include "engine/maths/dirty_grid.h"
#include "world/land/buildings/building_sites.h"
#include "world/view/view_sprites.h"

namespace {

bool is_bridge(uint32_t owner) { return owner - BRIDGE_SPRITE_OWNER < uint32_t(BRIDGE_SITES); }

}  // namespace

int marked_cells_beside_bridges(const DIRTY_GRID* grid, uint8_t bits) {
  // The bridges' cells, marked the way their pictures mark the screen grid.
  DIRTY_GRID bridges{};
  bridges.columns = grid->columns;
  bridges.rows = grid->rows;
  for (int layer = 0; layer < VIEW_LAYERS; ++layer)
    for (int32_t index = g_view_sprites.heads[layer]; index >= 0 && index < VIEW_SPRITE_COUNT;) {
      const VIEW_SPRITE& sprite = g_view_sprites.records[index];
      if (is_bridge(sprite.owner)) {
        int32_t r[4];
        view_sprite_rect(&sprite, r);
        dirty_grid_mark(&bridges, r[0], r[1], r[2], r[3], 1);
      }
      index = sprite.next == VIEW_SPRITE_NONE ? -1 : int32_t(sprite.next);
    }
  int n = 0;
  for (int r = 0; r < grid->rows && r < DIRTY_GRID_MAX_ROWS; ++r)
    for (int c = 0; c < grid->columns && c < DIRTY_GRID_MAX_COLUMNS; ++c)
      n += (grid->cells[r][c] & bits) && !bridges.cells[r][c];
  return n;
}
