// Group moves: the formation's set-up and the placing of each unit, in its shape or by
// the spiral search around the target.
#include "controls/commands/formation.h"

#include <cstring>

#include "controls/commands/order_executors.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"

namespace {
// Chooses a destination cell for each unit of a group move. formation_setup measures the group
// once and picks a mode; formation_place is then called per unit with the same FORMATION, whose
// grid remembers how much load each cell near the target has taken. In shape mode a unit keeps its
// offset from the group's mean cell if that spot is usable. Otherwise rings around the target are
// searched outward for a cell with room.
constexpr int32_t SPREAD_KEEPS_SHAPE = 20;
// The target lies at grid cell 15, 15, and ring k reaches k cells to each side of it.
constexpr int GRID_CENTRE = 15;

int32_t larger(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t smaller(int32_t a, int32_t b) { return a < b ? a : b; }

void marker_at_cell(int marker, int32_t x, int32_t y) {
  // Cell to pixel near the cell's middle: cell 3 gives 111. A negative marker shows nothing.
  if (marker >= 0) show_order_marker(marker, x * 32 + 15, y * 32 + 15);
}
}  // namespace

// Yields 8k + 7 entries, so 7 for ring 0 and 15 for ring 1. A cell can be listed under more than
// one side.
int formation_ring(int k, RING_CELL cells[FORMATION_RING_MAX]) {
  if (k < 0 || k >= FORMATION_RINGS) return 0;
  const int b = GRID_CENTRE - k, a = GRID_CENTRE + k, s = 1 + 2 * k;
  int n = 0;
  auto add = [&](int x, int y, int side) { cells[n++] = RING_CELL{int8_t(x), int8_t(y), int8_t(side)}; };
  for (int i = 0; i < s + 1; ++i) add(b + i, b, 0);
  for (int i = 0; i < s; ++i) add(b, b + i, 1);
  for (int i = 0; i < s + 1; ++i) add(a - i, a, 2);
  for (int i = 0; i < s + 1; ++i) add(a, a - i, 3);
  return n;
}

void formation_setup(FORMATION* f, UNIT* first, int32_t target_x, int32_t target_y, uint32_t modifiers) {
  std::memset(f, 0, sizeof *f);
  f->target_x = target_x;
  f->target_y = target_y;
  f->min_x = f->min_y = 1000000;
  f->max_x = f->max_y = -10000000;
  for (UNIT* u = first; u; u = u->collection_link) {
    int32_t x = 0, y = 0;
    u->cell_position(&x, &y);
    f->sum_x += x;
    f->sum_y += y;
    ++f->count;
    f->min_x = smaller(f->min_x, x);
    f->max_x = larger(f->max_x, x);
    f->min_y = smaller(f->min_y, y);
    f->max_y = larger(f->max_y, y);
  }
  // An empty group would divide by zero.
  if (f->count) {
    f->mean_x = f->sum_x / f->count;
    f->mean_y = f->sum_y / f->count;
  }
  // Alt counts only together with Ctrl; without Ctrl the group's spread decides.
  if (modifiers & MOD_CTRL) {
    f->mode = (modifiers & MOD_ALT) ? FORMATION_DENSE : FORMATION_SPACED;
  } else {
    const int32_t dx = f->max_x - f->min_x, dy = f->max_y - f->min_y;
    // An estimate of the diagonal without a root: 12 by 8 cells gives 16 and keeps the shape, 16
    // by 10 gives 21 and does not.
    const int32_t spread = larger(dx, dy) + smaller(dx, dy) / 2;
    f->mode = spread <= SPREAD_KEEPS_SHAPE ? FORMATION_SHAPE : FORMATION_SPACED;
  }
  // Filling every cell with an odd x or y leaves only those with both even, so units end up with a
  // cell between them.
  if (f->mode == FORMATION_SPACED)
    for (int y = 0; y < FORMATION_GRID; ++y)
      for (int x = 0; x < FORMATION_GRID; ++x)
        if ((x | y) & 1) f->grid[y][x] = uint8_t((f->grid[y][x] & FORMATION_MARKED) | FORMATION_CELL_LOAD);
}

int formation_place(FORMATION* f, UNIT* unit, int marker, int32_t* cell_x, int32_t* cell_y) {
  const UNIT_DESC* desc = unit->description;
  const int weight = (unit->class_bits() & TURN_DESC_CLASS_BIT) ? 4 : 1;
  const int player = unit->owner;
  if (f->mode == FORMATION_SHAPE) {
    int32_t ux = 0, uy = 0;
    unit->cell_position(&ux, &uy);
    // With the mean at 10 and the target at 50, a unit at 12 goes to 52.
    const int32_t x = ux + f->target_x - f->mean_x, y = uy + f->target_y - f->mean_y;
    if (x >= 4 && y >= 4 && x < g_map.width - 4 && y < g_map.height - 4 && can_stand_on_cell(x, y, player, desc)) {
      marker_at_cell(marker, x, y);
      *cell_x = x;
      *cell_y = y;
      return 1;
    }
  }
  RING_CELL ring[FORMATION_RING_MAX];
  for (int k = 0; k < FORMATION_RINGS; ++k) {
    const int n = formation_ring(k, ring);
    // Once a cell cannot be stood on, the rest of its side is skipped in this ring; a cell that is
    // merely full does not close the side.
    int closed_side = -1;
    for (int i = 0; i < n; ++i) {
      const RING_CELL& c = ring[i];
      if (c.side == closed_side) continue;
      const int32_t x = c.x + f->target_x - GRID_CENTRE, y = c.y + f->target_y - GRID_CENTRE;
      if (!can_stand_on_cell(x, y, player, desc)) {
        closed_side = c.side;
        continue;
      }
      uint8_t& g = f->grid[c.y][c.x];
      if ((g & FORMATION_LOAD) + weight > FORMATION_CELL_LOAD) continue;
      g = uint8_t(g + weight);
      // Several light units can share a cell, but its marker is shown once.
      if (!(g & FORMATION_MARKED)) {
        g |= FORMATION_MARKED;
        marker_at_cell(marker, x, y);
      }
      *cell_x = x;
      *cell_y = y;
      return 1;
    }
  }
  // No room: the target cell itself, where a conforming command only ever points.
  if (!map_cell_interior(f->target_x, f->target_y)) return 0;
  // No load is recorded here, so any number of units may be sent to this cell.
  marker_at_cell(marker, f->target_x, f->target_y);
  *cell_x = f->target_x;
  *cell_y = f->target_y;
  return 1;
}
