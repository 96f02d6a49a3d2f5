// The movers' entries: the unit's own cell is lifted out of the layers for the planning,
// so that a unit never blocks its own way, and written back unchanged afterwards.
#include "units/pathfind/path_plan.h"
#include "units/pathfind/path_search.h"
#include "units/unit.h"
#include "world/map/map_state.h"

namespace {
struct SAVED_CELL {
  int index;   // -1 off the grid: nothing lifted
  uint32_t occupancy;
  uint8_t planning;
  uint32_t flags;
};

SAVED_CELL save_cell(int x, int y) {
  if (unsigned(x) >= unsigned(MAP_SIDE) || unsigned(y) >= unsigned(MAP_SIDE)) return {-1, 0, 0, 0};
  const int i = map_cell_index(x, y);
  return {i, g_map.occupancy[i], g_map.planning[i], g_map.flags[i]};
}

void restore_cell(const SAVED_CELL& s) {
  if (s.index < 0) return;
  g_map.occupancy[s.index] = s.occupancy;
  g_map.planning[s.index] = s.planning;
  g_map.flags[s.index] = s.flags;
}

// Whole cell lifted; the tank keeps the impassable bit, which does not stop it.
int vehicle_entry(LARGE_UNIT* unit, int mover, int x0, int y0, int x1, int y1) {
  path_search_first_use();
  path_context_set_start(mover, x0, y0, 0);
  path_context_set_owner(unit->owner);
  const SAVED_CELL saved = save_cell(x0, y0);
  if (saved.index >= 0) {
    g_map.occupancy[saved.index] = 0;
    g_map.planning[saved.index] = 0;
    uint32_t lifted = CELL_BLOCKED_QUARTERS | (mover == PATH_MOVER_TRUCK ? uint32_t(CELL_IMPASSABLE) : 0u);
    g_map.flags[saved.index] &= ~lifted;
  }
  const int result = path_plan(&unit->path, mover, x0, y0, x1, y1);
  restore_cell(saved);
  return result;
}
}  // namespace

int path_step_truck(LARGE_UNIT* unit, int x0, int y0, int x1, int y1) {
  return vehicle_entry(unit, PATH_MOVER_TRUCK, x0, y0, x1, y1);
}

int path_step_tank(LARGE_UNIT* unit, int x0, int y0, int x1, int y1) {
  return vehicle_entry(unit, PATH_MOVER_TANK, x0, y0, x1, y1);
}

int path_step_soldier(GUNER_UNIT* unit, int x0, int y0, int x1, int y1) {
  path_search_first_use();
  const int q = unit->quarter & 3;
  path_context_set_start(PATH_MOVER_SOLDIER, x0, y0, q);
  const SAVED_CELL saved = save_cell(x0, y0);
  if (saved.index >= 0) {
    // Its quarter's counter and counter 4 + quarter, and the same bits of the other layers.
    g_map.occupancy[saved.index] &= ~((0xFu << (4 * q)) | (0xFu << (4 * (4 + q))));
    g_map.planning[saved.index] = uint8_t(g_map.planning[saved.index] & ~((1u << q) | (1u << (4 + q))));
    g_map.flags[saved.index] &= ~((1u << q) | uint32_t(CELL_IMPASSABLE));
  }
  const int result = path_plan(&unit->path, PATH_MOVER_SOLDIER, x0, y0, x1, y1);
  restore_cell(saved);
  return result;
}
