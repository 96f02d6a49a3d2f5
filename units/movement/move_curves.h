// The movement curves "curvenew": for every pair of current and previous step direction
// (0 to 8, 8 = none) the sub-cell waypoints a vehicle follows through the cell entered by
// the current step.
#pragma once
#include <cstdint>

constexpr int MOVE_CURVE_DIRECTIONS = 9;
constexpr int MOVE_CURVES = MOVE_CURVE_DIRECTIONS * MOVE_CURVE_DIRECTIONS;
// A point may lie at most one cell beyond the entered cell's own span: a pixel cell stays
// within a cell of the registered one.
constexpr int32_t MOVE_CURVE_POINT_MIN = -8192;
constexpr int32_t MOVE_CURVE_POINT_MAX = 16383;

struct MOVE_CURVE_POINT {
  int16_t x, y;     // 1/256 pixel relative to the entered cell
  int16_t third;    // not read by the vehicle step
};

struct MOVE_CURVE {
  uint8_t count;
  MOVE_CURVE_POINT* points;   // heap block "curve <previous>:<current>", null when empty
};

// Indexed by current direction x 9 + previous direction.
extern MOVE_CURVE g_move_curves[MOVE_CURVES];
inline const MOVE_CURVE& move_curve(int current, int previous) {
  return g_move_curves[(current % MOVE_CURVE_DIRECTIONS) * MOVE_CURVE_DIRECTIONS + previous % MOVE_CURVE_DIRECTIONS];
}

// load_move_curves and free_move_curves are declared with the unit services.
