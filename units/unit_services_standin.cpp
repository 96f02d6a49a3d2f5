// Stand-in bodies of the unit services until the units are built: the table lookup, and
// a death that only marks the unit dead.
#include "units/unit_services.h"

#include "world/map/map_state.h"

UNIT_TABLE g_unit_table = {};

UNIT* unit_by_id(UNIT_ID id) {
  if (id == 0 || id >= UNIT_TABLE_SIZE) return nullptr;
  return g_unit_table.units[id];
}

void kill_units_on_cell(int x, int y, int, int, int) {
  if (!map_cell_on_map(x, y)) return;
  for (UNIT* u = unit_by_id(g_map.unit_ids[map_cell_index(x, y)]); u; u = u->next_on_cell) u->flags |= UNIT_FLAG_DEAD;
}
