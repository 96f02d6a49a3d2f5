// The spotters: they circle each target point revealing the ground around them while a
// share of their fuel lasts, and go on early when the player releases them.
#include "units/air/wing_classes.h"
#include "world/descriptions/plane_desc.h"

void SPY_WING::form_up() {
  form_up_circle(this);
  for (PLANE* p = planes; p; p = p->next) {
    p->state = 0;
    const int32_t fuel = p->desc->spy_fuel;
    p->fuel = uint16_t(fuel < 0 ? 0 : fuel > 65535 ? 65535 : fuel);
    p->point_fuel = 0;
  }
}

void SPY_WING::aim_at_waypoint(PLANE* plane) {
  plane_aim_near(plane, route[plane->leg], 127);
  plane->state = 0;
}

int SPY_WING::keep_at_waypoint(PLANE* plane) {
  const ROUTE_POINT& point = route[plane->leg];
  if (point.type != ROUTE_TARGET) return plane_keep_at_waypoint(plane);
  if (g_plane_aim_dist2 < 4096.0f) {
    plane_aim_near(plane, point, 127);   // a new point near it: the plane circles
    if (plane->state == 0) {
      plane->state = 1;
      // The fuel is shared out over this target point and the ones after it.
      int k = 0;
      for (int i = plane->leg; i < route_count; ++i) k += route[i].type != ROUTE_WAYPOINT;
      const uint16_t share = uint16_t(plane->fuel / (k > 0 ? k : 1));
      plane->counter = share;
      plane->point_fuel = share;
    }
  }
  if (plane->state == 0) return 1;
  plane_reveal(plane);
  if (plane->fuel == 0) {
    plane->leg = uint8_t(route_count - 2);   // straight for the exit
    return 0;
  }
  --plane->fuel;
  if (plane->point_fuel == 0) return 0;
  --plane->point_fuel;
  if (plane->state == 2) return 0;
  const float target = plane->desc->fire_speed;
  if (plane->speed > target) plane->speed -= 0.1f;
  else if (plane->speed < target) plane->speed += 0.1f;
  return 1;
}

void SPY_WING::release() {
  for (PLANE* p = planes; p; p = p->next)
    if (p->state == 1) p->state = 2;
}
