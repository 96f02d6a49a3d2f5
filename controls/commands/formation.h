// The working record of a group move and the spiral search of its grid.
#pragma once
#include <cstdint>

struct UNIT;

constexpr int FORMATION_GRID = 32;     // centred on the target: grid (15, 15) is the target cell
constexpr int FORMATION_RINGS = 15;
constexpr int FORMATION_RING_MAX = 4 * (1 + 2 * (FORMATION_RINGS - 1)) + 3;
constexpr uint8_t FORMATION_LOAD = 0x7F, FORMATION_MARKED = 0x80;
constexpr int FORMATION_CELL_LOAD = 4;

enum : int32_t { FORMATION_SHAPE = 0, FORMATION_SPACED = 1, FORMATION_DENSE = 2 };

struct FORMATION {
  int32_t sum_x, mean_x;
  int32_t sum_y, mean_y;
  int32_t count;
  int32_t target_x, target_y;
  int32_t min_x, max_x, min_y, max_y;
  int32_t mode;
  uint8_t grid[FORMATION_GRID][FORMATION_GRID];   // [y][x]
};

// One visited grid cell of a ring and the side (0 .. 3) it belongs to.
struct RING_CELL {
  int8_t x, y;
  int8_t side;
};
// The cells of ring k (0 .. 14) in visiting order; answers how many.
int formation_ring(int k, RING_CELL cells[FORMATION_RING_MAX]);

// Counts the units' cells and sets the mode by their spread and the modifiers.
void formation_setup(FORMATION* f, UNIT* first, int32_t target_x, int32_t target_y, uint32_t modifiers);
// The unit's cell in the formation, showing the marker of kind marker (-1 none); 0 when
// the unit gets no cell (the target lies outside the map's interior and no ring had room).
int formation_place(FORMATION* f, UNIT* unit, int marker, int32_t* cell_x, int32_t* cell_y);
