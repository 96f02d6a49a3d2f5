// The planner context the path search and its step tests read: the mover, the owner's
// masks, the start cell, the soldier's quarter, the layer switch and the record planned.
#pragma once
#include <cstdint>

#include "units/pathfind/path_state.h"

enum : uint8_t {
  PATH_MOVER_TRUCK = 0,     // wheeled vehicles and guns
  PATH_MOVER_TANK = 1,      // tracked vehicles
  PATH_MOVER_SOLDIER = 2,
};
constexpr int PATH_MOVERS = 3;

struct PATH_CONTEXT {
  uint8_t mover;              // PATH_MOVER_*
  uint8_t owner;              // player 0 .. 12 of the unit planned (truck and tank)
  int32_t start_x;            // the request's start cell: the soldier's own cell
  int32_t start_y;
  uint8_t own_quarter_bit;    // soldier: 1 << its quarter
  bool layers;                // off: the map only; on: also the planning or occupancy layer
  PATH_STATE* record;         // the search appends to its ring
  // Taken from the owner's records by path_context_set_owner.
  uint32_t mine_sides;        // the owner's side bit at the mine-knowledge bits 20 .. 23
  uint32_t occupancy_mask;    // cells whose occupancy word meets it are closed to it
  uint32_t planning_mask;     // bits 4 + s of the sides that are not its enemies
};
extern PATH_CONTEXT g_path_context;

// Owner of the unit planned: its side bit and its two masks as they stand now. An owner
// outside 0 .. 12 plans as nobody.
void path_context_set_owner(int owner);
// Mover, start cell and soldier quarter (0 .. 3) of a request; the record is not changed.
void path_context_set_start(int mover, int x, int y, int quarter);

// Step tests for the step from cell (x0, y0) to its neighbour (x1, y1) in direction d:
// 1 passable, 0 blocked. The plans versions read the planning layer, the units versions
// the occupancy layer, while the layer switch is on; with it off both read the map only.
// Cells outside the 256 x 256 grid are blocked.
int truck_test_plans(int x0, int y0, int x1, int y1, int d);
int truck_test_units(int x0, int y0, int x1, int y1, int d);
int tank_test_plans(int x0, int y0, int x1, int y1, int d);
int tank_test_units(int x0, int y0, int x1, int y1, int d);
int soldier_test_plans(int x0, int y0, int x1, int y1, int d);
int soldier_test_units(int x0, int y0, int x1, int y1, int d);

// The context mover's test of either version.
int path_test_plans(int x0, int y0, int x1, int y1, int d);
int path_test_units(int x0, int y0, int x1, int y1, int d);
