// Stand-in bodies of the unit services until the units are built: the table lookup, and
// a death that only marks the unit dead.
#include "units/unit_services.h"

#include "world/map/map_state.h"
#include "world/players/sides.h"

UNIT_TABLE g_unit_table = {};

UNIT* unit_by_id(UNIT_ID id) {
  if (id == 0 || id >= UNIT_TABLE_SIZE) return nullptr;
  return g_unit_table.units[id];
}

void kill_units_on_cell(int x, int y, int, int, int) {
  if (!map_cell_on_map(x, y)) return;
  for (UNIT* u = unit_by_id(g_map.unit_ids[map_cell_index(x, y)]); u; u = u->next_on_cell) u->flags |= UNIT_FLAG_DEAD;
}

namespace {
// The player's side bit; none for a player outside the table.
uint32_t side_bit_of(int player) { return player >= 0 && player <= 12 ? g_side_bits[player] : 0; }
bool believed_mine(uint32_t flags, int player) { return ((flags >> CELL_MINE_KNOWN_SHIFT) & side_bit_of(player)) != 0; }
}  // namespace

int cell_passable_for(int x, int y, int player) {
  if (!map_cell_on_map(x, y)) return 0;
  uint32_t f = g_map.flags[map_cell_index(x, y)];
  return !(f & (CELL_BLOCKED_QUARTERS | CELL_IMPASSABLE)) && !believed_mine(f, player);
}

int cell_passable_in_mode(int x, int y, int player, int mode) {
  if (!map_cell_on_map(x, y)) return 0;
  uint32_t f = g_map.flags[map_cell_index(x, y)];
  if ((f & CELL_BLOCKED_QUARTERS) || believed_mine(f, player)) return 0;
  return mode == 1 ? !(f & CELL_IMPASSABLE) : 1;
}

int cell_not_walled(int x, int y) {
  if (!map_cell_on_map(x, y)) return 0;
  uint32_t f = g_map.flags[map_cell_index(x, y)];
  return !(f & CELL_IMPASSABLE) && (f & CELL_BLOCKED_QUARTERS) != CELL_BLOCKED_QUARTERS;
}
