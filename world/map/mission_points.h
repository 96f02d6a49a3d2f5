// The mission's 100 named points (cells), read from mis_objects, and their queries.
#pragma once
#include <cstdint>

#include "world/map/zones.h"

constexpr int MISSION_POINT_COUNT = 100;

struct MISSION_POINT {
  int16_t x;   // 0: unset
  int16_t y;
};
extern MISSION_POINT g_mission_points[MISSION_POINT_COUNT];

// Reads XCHNG\TOGAME\mis_objects; a missing file leaves the points as they are, a short
// one changes only the points it holds. 1.
int load_mission_points();
// 1 when the point is unset or its building is destroyed or absent (a point off the map
// has none).
int point_building_destroyed(int point);
// The first point i with n < i < 100 whose cell lies in the pair; -1 when none. Unset
// points are cells of the border, zone 0; a point off the map lies in no zone.
int next_mission_point_in_zones(ZONE_PAIR pair, int n);
