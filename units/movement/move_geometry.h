// Grid directions, facings and lengths shared by the movement and its tests: the cell
// vectors of the 8 directions (8 = no step), a vector's facing (32 steps) and grid
// direction (8 steps) through the module's arc tangent.
#pragma once
#include <cstdint>

constexpr int MOVE_NO_STEP = 8;
constexpr int MOVE_DX[9] = {1, 1, 0, -1, -1, -1, 0, 1, 0};
constexpr int MOVE_DY[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};

// Sub-cell units: one cell is 32 pixels of 256.
constexpr int32_t CELL_SUB = 8192;
constexpr int32_t CELL_CENTRE_SUB = 3840;   // the centre point 15, 15

// ((atan2 (dy, dx) + 2 pi) / 2 pi) x steps + 0.5 truncated, & (steps - 1).
int vector_facing(int32_t dx, int32_t dy);      // 32 steps
int vector_direction(int32_t dx, int32_t dy);   // 8 steps
// A facing difference folded into 0 .. 16.
int facing_distance(int a, int b);
