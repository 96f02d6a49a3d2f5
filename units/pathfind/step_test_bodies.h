// The bodies of the movers' step tests, one template per mover and layer, so that the
// search runs its mover's test without a call through a table. Internal to pathfind/.
#pragma once
#include <cstdint>

#include "units/movement/move_geometry.h"
#include "units/pathfind/path_context.h"
#include "world/map/map_state.h"

namespace path_detail {

constexpr int DX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int DY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Quarters of a cell on its side toward direction d (bit q: q = east + 2 south).
constexpr uint8_t SIDE_QUARTERS[8] = {0xA, 0x8, 0xC, 0x4, 0x5, 0x1, 0x3, 0x2};

enum Layer { PLANS, UNITS };

inline bool in_grid(int x, int y) { return unsigned(x) < unsigned(MAP_SIDE) && unsigned(y) < unsigned(MAP_SIDE); }

// Taken quarters of one cell of a vehicle's diagonal corner, by the layer in use.
template <int MOVER, Layer LAYER>
inline bool corner_taken(int i, uint32_t corner) {
  if (g_map.flags[i] & corner) return true;
  if (!g_path_context.layers) return false;
  if constexpr (LAYER == PLANS) {
    uint32_t plan = g_map.planning[i];
    if constexpr (MOVER == PATH_MOVER_TANK) return (plan & g_path_context.planning_mask) && (plan & corner);
    else return plan & corner;
  } else {
    uint32_t occupancy = g_map.occupancy[i];
    if constexpr (MOVER == PATH_MOVER_TANK)
      return (occupancy & g_path_context.occupancy_mask) && quarter_counters(occupancy, corner);
    else return quarter_counters(occupancy, corner) != 0;
  }
}

template <int MOVER, Layer LAYER>
inline int vehicle_test(int x0, int y0, int x1, int y1, int d) {
  if (!in_grid(x0, y0) || !in_grid(x1, y1)) return 0;
  int q = map_cell_index(x1, y1);
  uint32_t f = g_map.flags[q];
  uint32_t closed = CELL_BLOCKED_QUARTERS | (MOVER == PATH_MOVER_TRUCK ? uint32_t(CELL_IMPASSABLE) : 0u);
  if (f & closed) return 0;
  if (f & g_path_context.mine_sides) return 0;
  if (g_path_context.layers) {
    if constexpr (LAYER == PLANS) {
      uint32_t plan = g_map.planning[q];
      if (MOVER == PATH_MOVER_TANK ? (plan & g_path_context.planning_mask) : plan) return 0;
    } else {
      uint32_t occupancy = g_map.occupancy[q];
      if (MOVER == PATH_MOVER_TANK ? (occupancy & g_path_context.occupancy_mask) : (occupancy & 0xFFFF)) return 0;
    }
  }
  if (d & 1) {
    if (corner_taken<MOVER, LAYER>(map_cell_index(x1, y0), CORNER_A[d & 7])) return 0;
    if (corner_taken<MOVER, LAYER>(map_cell_index(x0, y1), CORNER_B[d & 7])) return 0;
  }
  return 1;
}

// Quarters of a cell a soldier cannot use: blocked ones and, with the layers on, planned
// or counted ones; its own quarter of its start cell is free to it.
template <Layer LAYER>
inline uint32_t soldier_taken(int x, int y) {
  int i = map_cell_index(x, y);
  uint32_t taken = g_map.flags[i] & CELL_BLOCKED_QUARTERS;
  if (g_path_context.layers) {
    if constexpr (LAYER == PLANS) {
      taken |= g_map.planning[i] & 0xFu;
    } else {
      uint32_t occupancy = g_map.occupancy[i];
      for (int q = 0; q < 4; ++q)
        if (occupancy & (0xFu << (4 * q))) taken |= 1u << q;
    }
  }
  if (x == g_path_context.start_x && y == g_path_context.start_y) taken &= ~uint32_t(g_path_context.own_quarter_bit);
  return taken;
}

template <Layer LAYER>
inline int soldier_test(int x0, int y0, int x1, int y1, int d) {
  if (!in_grid(x0, y0) || !in_grid(x1, y1)) return 0;
  if (g_map.flags[map_cell_index(x1, y1)] & CELL_IMPASSABLE) return 0;
  uint32_t side_p = SIDE_QUARTERS[d & 7];
  if ((soldier_taken<LAYER>(x0, y0) & side_p) == side_p) return 0;
  uint32_t taken_q = soldier_taken<LAYER>(x1, y1);
  uint32_t side_q = SIDE_QUARTERS[(d + 4) & 7];
  if (taken_q && (taken_q & side_q) == side_q) return 0;
  return 1;
}

template <int MOVER, Layer LAYER>
inline int step_test(int x0, int y0, int x1, int y1, int d) {
  if constexpr (MOVER == PATH_MOVER_SOLDIER) return soldier_test<LAYER>(x0, y0, x1, y1, d);
  else return vehicle_test<MOVER, LAYER>(x0, y0, x1, y1, d);
}

}  // namespace path_detail
