// Whether a vehicle or gun may take one step from a cell into its neighbour now: the
// target cell and, for a diagonal, the corner quarters of both side cells.
#include "units/unit_movement.h"

#include "units/movement/move_geometry.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/sides.h"

namespace {
struct OWNER_BITS {
  uint32_t mine_sides;       // the owner's side at bits 20 .. 23
  uint32_t occupancy_mask;
};
OWNER_BITS owner_bits(int owner) {
  if (owner < 0 || owner >= PLAYER_RECORDS) owner = PLAYER_NEUTRAL;
  return {uint32_t(g_side_bits[owner] & 15) << CELL_MINE_KNOWN_SHIFT, g_players[owner].vehicle_mask};
}

// A side cell's corner quarter: not blocked, and not counted by the rule of the unit.
bool corner_open(int x, int y, uint32_t corner, bool whole_cell, uint32_t mask) {
  const int i = map_cell_index(x, y);
  if (g_map.flags[i] & corner) return false;
  const uint32_t occupancy = g_map.occupancy[i];
  if (whole_cell || (occupancy & mask)) return quarter_counters(occupancy, corner) == 0;
  return true;
}
}  // namespace

int unit_can_step(LARGE_UNIT* unit, int from_x, int from_y, int to_x, int to_y, int direction) {
  if (!map_cell_on_map(from_x, from_y) || !map_cell_on_map(to_x, to_y)) return 0;
  const bool whole_cell = unit->description && unit->description->whole_cell_flag();
  const OWNER_BITS bits = owner_bits(unit->owner);
  const int t = map_cell_index(to_x, to_y);
  const uint32_t f = g_map.flags[t], occupancy = g_map.occupancy[t];
  if ((f & CELL_BLOCKED_QUARTERS) || (f & bits.mine_sides)) return 0;
  if (whole_cell) {
    if ((occupancy & 0xFFFFu) || (f & CELL_IMPASSABLE)) return 0;
  } else if (occupancy & bits.occupancy_mask) {
    return 0;
  }
  if (direction & 1) {
    const int d = direction & 7;
    if (!corner_open(to_x, from_y, CORNER_A[d], whole_cell, bits.occupancy_mask)) return 0;
    if (!corner_open(from_x, to_y, CORNER_B[d], whole_cell, bits.occupancy_mask)) return 0;
  }
  return 1;
}
