// Stand-in bodies of the unit services until the units are built: the table lookup, a
// death that only marks the unit dead, and session services over an empty table.
#include "units/unit_services.h"

#include "world/map/map_state.h"
#include "world/players/players.h"

UNIT_TABLE g_unit_table = {};

UNIT* unit_by_id(UNIT_ID id) {
  if (id == 0 || id >= UNIT_TABLE_SIZE) return nullptr;
  return g_unit_table.units[id];
}

void kill_units_on_cell(int x, int y, int, int, int) {
  if (!map_cell_on_map(x, y)) return;
  for (UNIT* u = unit_by_id(g_map.unit_ids[map_cell_index(x, y)]); u; u = u->next_on_cell) u->flags |= UNIT_FLAG_DEAD;
}

int reset_unit_table() {
  g_unit_table = UNIT_TABLE{};
  return load_mission_units();
}

// The stand-in table never holds units of its own making.
int load_mission_units() { return 1; }
void put_on_map(UNIT*) {}
void free_units() { g_unit_table = UNIT_TABLE{}; }
void update_units() {}
int load_move_curves() { return 1; }
void free_move_curves() {}
int reset_air_wings() { return 1; }
void air_wings_tick() {}
void free_air_wings() {}
