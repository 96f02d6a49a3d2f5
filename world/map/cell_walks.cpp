// The screen-rectangle cell walks: half-row by half-row from one corner of the rectangle.
#include "world/map/cell_walks.h"

#include "world/map/map_state.h"

namespace {

// A rejected position is only skipped; the walk goes on, since just the visitor's 0 ends it.
bool accepted(MAP_CELL_FILTER filter, int x, int y) {
  switch (filter) {
    case MAP_CELL_FILTER::ON_MAP: return map_cell_on_map(x, y);
    case MAP_CELL_FILTER::INTERIOR: return map_cell_interior(x, y);
    case MAP_CELL_FILTER::ANY: return true;
  }
  return false;
}

// The cell under a screen point and its position within the cell.
struct CELL_POINT {
  int cx, cy, fx, fy;
};

// Inverts screen x = 32 * (cx - cy), screen y = 16 * (cx + cy), with 32 units to a cell side.
// Point (64, 32) gives h 32, x 64, y 0, so cell (2, 0) at its top corner. The shifts round down,
// so points left of or above the map get negative cells with fx and fy still in 0 .. 31.
CELL_POINT cell_under(int screen_x, int screen_y) {
  int h = screen_x >> 1;
  int x = screen_y + h, y = screen_y - h;
  return CELL_POINT{x >> 5, y >> 5, x & 31, y & 31};
}

}  // namespace

int map_walk_cells_reverse_where(MAP_CELL_FILTER filter, int left, int top, int right, int bottom,
                                 MAP_CELL_VISITOR visitor, void* context) {
  CELL_POINT p = cell_under(right, bottom);
  int cx = p.cx, cy = p.cy, phase;
  // In the lower half of the diamond the next half-row already starts at or above bottom, so the
  // walk must begin there, on the side nearer the corner. Point (0, 20) has fx and fy 20 in cell
  // (0, 0), so it starts at cell (1, 0) with row_y 16.
  if (p.fx + p.fy < 32) {
    phase = p.fx >= p.fy ? 2 : 1;
  } else if (p.fx < p.fy) {
    cy += 1;
    phase = 2;
  } else {
    cx += 1;
    phase = 1;
  }
  int row_y = 16 * (cx + cy), row_x = 32 * (cx - cy);
  while (row_y >= top - 31) {
    // A diamond reaches 31 pixels right of and below its top corner, hence the margins at left and
    // top.
    for (int k = 0, sx = row_x; sx >= left - 31; ++k, sx -= 64) {
      int x = cx - k, y = cy + k;
      if (accepted(filter, x, y) && !visitor(context, x, y, sx, row_y)) return 0;
    }
    // Alternating the two steps moves the row's start 32 pixels left, then right, so it stays by
    // the right edge while row_y climbs 16 each time.
    if (phase == 1) {
      cx -= 1;
      row_x -= 32;
      phase = 2;
    } else {
      cy -= 1;
      row_x += 32;
      phase = 1;
    }
    row_y -= 16;
  }
  return 1;
}

int map_walk_cells_forward_where(MAP_CELL_FILTER filter, int left, int top, int right, int bottom,
                                 MAP_CELL_VISITOR visitor, void* context) {
  CELL_POINT p = cell_under(left, top);
  int cx = p.cx, cy = p.cy, phase;
  // Mirrors the reverse start: in the upper half, the half-row above still reaches down past top,
  // so the walk begins one half-row earlier.
  if (p.fx + p.fy >= 32) {
    phase = p.fx < p.fy ? 2 : 1;
  } else if (p.fx < p.fy) {
    cx -= 1;
    phase = 1;
  } else {
    cy -= 1;
    phase = 2;
  }
  int row_y = 16 * (cx + cy), row_x = 32 * (cx - cy);
  while (row_y <= bottom) {
    for (int k = 0, sx = row_x; sx <= right + 31; ++k, sx += 64) {
      int x = cx + k, y = cy - k;
      if (accepted(filter, x, y) && !visitor(context, x, y, sx, row_y)) return 0;
    }
    if (phase == 1) {
      cx += 1;
      row_x += 32;
      phase = 2;
    } else {
      cy += 1;
      row_x -= 32;
      phase = 1;
    }
    row_y += 16;
  }
  return 1;
}

int map_walk_cells_reverse(int left, int top, int right, int bottom, MAP_CELL_VISITOR visitor, void* context) {
  return map_walk_cells_reverse_where(MAP_CELL_FILTER::ON_MAP, left, top, right, bottom, visitor, context);
}

int map_walk_cells_forward(int left, int top, int right, int bottom, MAP_CELL_VISITOR visitor, void* context) {
  return map_walk_cells_forward_where(MAP_CELL_FILTER::ON_MAP, left, top, right, bottom, visitor, context);
}

// The visitor may get negative or too large cells and must check them before indexing the map.
int map_walk_cells_unchecked(int left, int top, int right, int bottom, MAP_CELL_VISITOR visitor, void* context) {
  return map_walk_cells_forward_where(MAP_CELL_FILTER::ANY, left, top, right, bottom, visitor, context);
}
