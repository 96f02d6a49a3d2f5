// The three wing classes (bombers, spotters, transports) and the flight steps they share.
#pragma once
#include <cstdint>

#include "units/air/air.h"

class PLANE_DESC;

// Bombers line up abreast across the approach, fly a run over each target point and drop
// a bomb every reload.
struct BOMBER_WING : WING {
  void aim_at_waypoint(PLANE* plane) override;
  void form_up() override;
  int keep_at_waypoint(PLANE* plane) override;
};

// Spotters circle each target point revealing the ground while their fuel lasts.
struct SPY_WING : WING {
  void aim_at_waypoint(PLANE* plane) override;
  void form_up() override;
  int keep_at_waypoint(PLANE* plane) override;
  void release() override;
};

// Transports circle their target point and drop paratroopers one by one.
struct DROP_WING : WING {
  void census() override;
  void aim_at_waypoint(PLANE* plane) override;
  void form_up() override;
  int keep_at_waypoint(PLANE* plane) override;
};

// The flight steps (units/air/flight.cpp).
// The squared distance and heading error towards the plane's aim point, into the two
// shared values.
void plane_measure(const PLANE* plane);
// A new aim point: measured, and hold := the ticks to fly straight first.
void plane_set_aim(PLANE* plane, float px, float py);
// Ticks of straight flight before a point inside one of the plane's turning circles lies
// outside it, plus 5; 0 for a point outside both. Saturates at 65535.
uint16_t plane_turn_hold(const PLANE* plane, float px, float py);
// One tick of steering and moving towards the aim point.
void plane_steer(PLANE* plane);
// One tick of a shot-down plane's spiral.
void plane_fall(PLANE* plane);
// The value (bits 16 to 30) of the second of two synchronised steps.
int plane_double_draw();
// Brings a heading into 0 .. 2 pi.
float plane_wrap_heading(float heading);
// The facing of 32 steps of a heading: trunc(heading x 16 / pi).
int plane_facing(float heading);
// A float to int conversion that saturates instead of overflowing.
int32_t plane_trunc(double value);
// The start: leg 0 at the start point, 192 high, at its type's speed.
void plane_start(PLANE* plane, float sx, float sy);
// The spotter's sight at the plane's cell for the owner's side.
void plane_reveal(const PLANE* plane);
// speed := min(type speed, max(firespeed, speed + change)).
void plane_speed_change(PLANE* plane, float change);
// Way points and the exit: accelerate towards the type's speed, done within 96 pixels.
int plane_keep_at_waypoint(PLANE* plane);
// An aim offset of r - half on both axes of the point, r = the double draw & mask.
void plane_aim_near(PLANE* plane, const ROUTE_POINT& point, int mask);
// The plane type's speed and fire speed.
float plane_type_speed(const PLANE* plane);
// Forming up (units/air/formation.cpp): every plane started, placed on the circle of 180
// pixels around the start (bombers, spotters) or in a column behind it (transports), and
// heading for the first point.
void form_up_circle(WING* wing);
void form_up_column(WING* wing);
