// Where a plane shows on the game field, and the rules of its bars.
#pragma once
#include <cstdint>

struct PLANE;

// The plane's points on screen (view pixels): the picture at (x, y), the ground row that
// is its depth, the shadow at (shadow_x, shadow_y), and the picture direction 0 .. 63.
struct PLANE_SCREEN {
  int32_t x, y, ground_y;
  int32_t shadow_x, shadow_y;
  int dir;
};
PLANE_SCREEN plane_screen(const PLANE* plane);
// trunc(heading x 10.153597) & 63: the pack's 64 directions over a turn.
int plane_picture_direction(float heading);
// The health bar shows for a plane not shot down below 50 hit points, or hit within the
// last 150 ticks.
int plane_health_bar_shows(const PLANE* plane);
