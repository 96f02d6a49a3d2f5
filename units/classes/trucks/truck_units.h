// What the command car's and the rocket truck's bodies share: the map's 4-cell border,
// the slow phase of a unit, the slow repair and burning of a truck, and a speed that
// divides.
#pragma once
#include <cstdint>

#include "units/unit.h"

// A map pixel point inside the 4-cell border: x and y at least 128 and the cell below
// width - 4, height - 4.
bool truck_inside_border(int32_t x, int32_t y);
// The same for a cell.
bool truck_cell_inside_border(int32_t x, int32_t y);
// Game tick & 63 is the unit's id & 63.
bool unit_slow_phase(const UNIT* unit);
// In the slow phase: +1 health from a quarter up to three quarters of the maximum.
void truck_self_repair(UNIT* unit);
// In the slow phase: -1 health while 0 < health < a quarter of the maximum.
void truck_burn(UNIT* unit);
// A divisor from a description value: below 1 counts as 1.
inline int64_t divisor_of(int64_t v) { return v < 1 ? 1 : v; }
