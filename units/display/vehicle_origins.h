// The muzzle and launch points of the anti-aircraft vehicle, the self-propelled gun, the
// command car and the rocket truck: screen offsets from the unit's point, read from their
// descriptions' hot tables with every index checked. An index outside a table answers
// x NO_ORIGIN (and y 0), as a table's own "no point here" entries do.
#pragma once
#include <cstdint>

struct UNIT;

constexpr int32_t NO_ORIGIN = 0x7fffffff;

// The rocket truck's launch point of tube 0 .. 7 at its current facing.
void katya_launch_point(const UNIT* truck, int tube, int* screen_x, int* screen_y);
