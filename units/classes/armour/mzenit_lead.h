// Where the anti-aircraft vehicle aims at a plane: ahead of it by the distance the plane
// flies while the shot gets there.
#pragma once
#include <cstdint>

struct PLANE;

// P := the plane's point truncated to whole pixels; t := the octagonal distance from
// (x, y) to P over the shot speed (below 1 counts as 1) in whole ticks; the lead point
// is P + (cos, sin) of the plane's heading x t x its speed, truncated (engine math, in
// that order of operations).
void mzenit_lead_point(const PLANE* plane, int32_t x, int32_t y, int32_t shot_speed, int32_t* lead_x, int32_t* lead_y);
