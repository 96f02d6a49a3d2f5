// Grid directions, facings and lengths shared by the movement, the path search and their
// tests: the cell vectors of the 8 directions (8 = no step), the direction toward a cell,
// the corner quarters of a diagonal step, the quarter counters of an occupancy word, a
// vector's facing (32 steps) and grid direction (8 steps) through the module's arc tangent.
#pragma once
#include <cstdint>

constexpr int MOVE_NO_STEP = 8;
constexpr int MOVE_DX[9] = {1, 1, 0, -1, -1, -1, 0, 1, 0};
constexpr int MOVE_DY[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};

// The direction from one cell toward another by the signs of the differences alone (8
// for the same cell).
constexpr int direction_toward(int x0, int y0, int x1, int y1) {
  constexpr int8_t BY_SIGNS[3][3] = {{5, 4, 3}, {6, 8, 2}, {7, 0, 1}};   // [sx + 1][sy + 1]
  return BY_SIGNS[(x1 > x0) - (x1 < x0) + 1][(y1 > y0) - (y1 < y0) + 1];
}

// The corner quarter (bit q: q = east + 2 south) of the side cells A = (to x, from y) and
// B = (from x, to y) that a diagonal step in direction d passes; 0 for a straight step.
constexpr uint8_t CORNER_A[8] = {0, 0x4, 0, 0x8, 0, 0x2, 0, 0x1};
constexpr uint8_t CORNER_B[8] = {0, 0x2, 0, 0x1, 0, 0x4, 0, 0x8};

// The counters (nibble q) of the quarters of a 4-bit quarter mask in an occupancy word.
constexpr uint32_t quarter_counters(uint32_t occupancy, uint32_t quarters) {
  uint32_t nibbles = 0;
  for (int q = 0; q < 4; ++q)
    if (quarters & (1u << q)) nibbles |= 0xFu << (4 * q);
  return occupancy & nibbles;
}

// Sub-cell units: one cell is 32 pixels of 256.
constexpr int32_t CELL_SUB = 8192;
constexpr int32_t CELL_CENTRE_SUB = 3840;   // the centre point 15, 15

// ((atan2 (dy, dx) + 2 pi) / 2 pi) x steps + 0.5 truncated, & (steps - 1).
int vector_facing(int32_t dx, int32_t dy);      // 32 steps
int vector_direction(int32_t dx, int32_t dy);   // 8 steps
// A facing difference folded into 0 .. 16.
int facing_distance(int a, int b);
