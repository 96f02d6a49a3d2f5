// The flight every plane shares: the wing's tick, steering, turning circles, the fall and
// the crash. Positions, headings and speeds are f32, each step rounded back to f32 after
// the engine's own math, so that every machine flies the same planes.
#include <cmath>

#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "units/air/wing_classes.h"
#include "world/descriptions/plane_desc.h"
#include "world/effects/explosions.h"
#include "world/players/players.h"
#include "world/players/sight.h"

namespace {

constexpr float PI_F = 3.14159265358979f;
constexpr float TWO_PI_F = 6.28318530717959f;
constexpr float TURN_DEADBAND = 0.0001f;

// A value the wrap loops could not bring into range in a few steps (a broken type or
// save) is folded first, so the loops stay short.
constexpr float WRAP_FOLD_LIMIT = 64.0f * PI_F;

// Infinity or a huge value would keep the wrap loops running forever, since taking off a turn
// leaves it unchanged. fmod keeps the sign, so the callers still have to wrap the result.
float folded(float a) {
  if (!std::isfinite(a)) return 0.0f;
  if (a > WRAP_FOLD_LIMIT || a < -WRAP_FOLD_LIMIT) a = std::fmod(a, TWO_PI_F);
  return a;
}

float f_sin(float a) { return float(math_sin(double(a))); }
float f_cos(float a) { return float(math_cos(double(a))); }
float f_atan2(float y, float x) { return float(math_atan2(double(y), double(x))); }

void smoke(const PLANE* plane, EXPL_DESC* explosion) {
  if (explosion)
    explode_at(explosion, plane_trunc(plane->x), plane_trunc(plane->y), plane_trunc(plane->height),
               plane_facing(plane->heading), plane->wing->owner);
}

}  // namespace

// Both belong to the plane measured last and hold until the next plane_measure.
float g_plane_aim_dist2 = 0.0f;
float g_plane_aim_turn = 0.0f;

// Truncates towards zero, so -1.7 gives -1. NaN and values beyond 32 bits are caught first, as
// converting them is undefined in C++.
int32_t plane_trunc(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return int32_t(value);
}

// There are 32 facings to a turn: pi / 2 gives 8. The mask also takes negative headings, so -pi /
// 2 gives 24.
int plane_facing(float heading) { return plane_trunc(double(heading) * 16.0 / MATH_PI) & 31; }

float plane_wrap_heading(float heading) {
  float h = folded(heading);
  while (h > TWO_PI_F) h -= TWO_PI_F;
  while (h < 0.0f) h += TWO_PI_F;
  return h;
}

int plane_double_draw() {
  random_sync_step();
  return random_sync();
}

float plane_type_speed(const PLANE* plane) { return plane->desc->speed; }

void plane_measure(const PLANE* plane) {
  const float dx = plane->aim_x - plane->x, dy = plane->aim_y - plane->y;
  g_plane_aim_dist2 = dx * dx + dy * dy;
  // Wrapping picks the shorter way round: bearing 0.2 less heading 6.0 is -5.8, which becomes
  // about 0.48.
  float t = folded(f_atan2(dy, dx) - plane->heading);
  while (t > PI_F) t -= TWO_PI_F;
  while (t < -PI_F) t += TWO_PI_F;
  g_plane_aim_turn = t;
}

// A point inside either turning circle beside the plane cannot be reached by turning now. The
// plane then flies straight until the circle has moved clear of the point; 0 means it may turn at
// once.
uint16_t plane_turn_hold(const PLANE* plane, float px, float py) {
  const float v = plane->desc->speed, turn = plane->desc->turn;
  const float r = 1.05f * v / turn;
  const float s = f_sin(plane->heading), c = f_cos(plane->heading);
  const float c1x = plane->x - r * s, c1y = plane->y + r * c;
  const float c2x = plane->x + r * s, c2y = plane->y - r * c;
  const float r2 = r * r;
  float dx = px - c1x, dy = py - c1y;
  if (!(dx * dx + dy * dy < r2)) {
    dx = px - c2x, dy = py - c2y;
    if (!(dx * dx + dy * dy < r2)) return 0;
  }
  const float b = dx * c + dy * s;
  // b + root is the distance to fly until the point lies on the circle's rim. With speed 4 and
  // turn 0.04 the radius is 105, and a point at the centre gives 5 + 26 = 31 ticks.
  const float root = float(math_sqrt(double(b * b - (dx * dx + dy * dy) + r2)));
  const int64_t ticks = 5 + int64_t(plane_trunc(double((b + root) / v)));
  return uint16_t(ticks < 0 ? 0 : ticks > 65535 ? 65535 : ticks);
}

void plane_set_aim(PLANE* plane, float px, float py) {
  plane->aim_x = px;
  plane->aim_y = py;
  // plane_steer may turn by g_plane_aim_turn later in the same tick, so the error must already be
  // that of the new aim.
  plane_measure(plane);
  plane->hold = plane_turn_hold(plane, px, py);
}

void plane_aim_near(PLANE* plane, const ROUTE_POINT& point, int mask) {
  // The mask must be all ones from bit 0: 127 gives offsets of -63 to 64, 63 gives -31 to 32. One
  // draw serves both axes, so the aims scatter along a diagonal.
  const int r = plane_double_draw() & mask;
  const int offset = r - (mask >> 1);
  plane_set_aim(plane, float(point.x + offset), float(point.y + offset));
}

void plane_steer(PLANE* plane) {
  if (plane->hold > 0) {
    --plane->hold;
  } else {
    const float t = g_plane_aim_turn, turn = plane->desc->turn;
    float h = plane->heading;
    if (t > TURN_DEADBAND) h += t < turn ? t : turn;
    else if (t < -TURN_DEADBAND) h -= -t < turn ? -t : turn;
    plane->heading = plane_wrap_heading(h);
  }
  smoke(plane, plane->desc->fly_smoke);
  plane->x += plane->speed * f_cos(plane->heading);
  plane->y += plane->speed * f_sin(plane->heading);
}

void plane_fall(PLANE* plane) {
  plane->x += plane->speed * f_cos(plane->heading);
  plane->y += plane->speed * f_sin(plane->heading);
  const float k = (float(random_sync()) * 0.00003125f + 1.7f) * plane->desc->turn;
  float h = plane->heading;
  // Bit 0 of counter is the side of the spin; it flips when the low seven bits of a draw are zero.
  if (plane->counter & 1) h += k;
  else h -= k;
  if ((random_sync() & 127) == 0) plane->counter ^= 1;
  plane->heading = plane_wrap_heading(h);
  if (plane->height > 0.1f) plane->height -= 1.0f;
  smoke(plane, plane->desc->fall_smoke);
}

// Sets no aim: leg 0 is the start entry, so the first tick calls aim_at_waypoint before it steers.
// The heading is a placeholder for the form_up code to replace.
void plane_start(PLANE* plane, float sx, float sy) {
  plane->leg = 0;
  plane->heading = 0.0f;
  plane->x = sx;
  plane->y = sy;
  plane->height = PLANE_START_HEIGHT;
  plane->last_hit_tick = 0;
  plane->speed = plane->desc->speed;
}

void plane_reveal(const PLANE* plane) {
  const int owner = plane->wing->owner;
  if (owner < 0 || owner >= PLAYER_RECORDS) return;
  mark_sight_circle(plane_trunc(plane->x) >> 5, plane_trunc(plane->y) >> 5, plane->desc->sight, g_players[owner].side);
}

void plane_speed_change(PLANE* plane, float change) {
  float s = plane->speed + change;
  if (s < plane->desc->fire_speed) s = plane->desc->fire_speed;
  if (s > plane->desc->speed) s = plane->desc->speed;
  plane->speed = s;
}

int plane_keep_at_waypoint(PLANE* plane) {
  if (plane->speed < plane->desc->speed) plane->speed += 0.1f;
  // 9216 is 96 squared, so the entry is done within 96 pixels.
  return g_plane_aim_dist2 > 9216.0f;
}

// The base wing flies its route and does nothing at a target point.
void WING::aim_at_waypoint(PLANE* plane) { plane_aim_near(plane, route[plane->leg], 127); }

int WING::keep_at_waypoint(PLANE* plane) { return plane_keep_at_waypoint(plane); }

void WING::form_up() {
  const float sx = route[0].x, sy = route[0].y;
  for (PLANE* p = planes; p; p = p->next) {
    plane_start(p, sx, sy);
    p->heading = f_atan2(float(route[1].y) - p->y, float(route[1].x) - p->x);
  }
}

int WING::tick() {
  PLANE* next = nullptr;
  for (PLANE* plane = planes; plane; plane = next) {
    // Read before the plane can be removed below.
    next = plane->next;
    plane_measure(plane);
    if (plane->health == 0) {
      plane_fall(plane);
      if (plane->height < 1.0f) {
        if (plane->desc->explosion)
          explode_at(plane->desc->explosion, plane_trunc(plane->x), plane_trunc(plane->y), 0,
                     plane_facing(plane->heading), owner);
        wing_remove_plane(this, plane);
      }
      continue;
    }
    // The leg is checked before it indexes the route.
    const bool at_start = plane->leg >= route_count || route[plane->leg].type == ROUTE_START;
    if (!at_start && keep_at_waypoint(plane)) {
      plane_steer(plane);
      continue;
    }
    plane->counter = 0;
    // A spotter without fuel has set its leg to route_count - 2, so this step lands it on the
    // exit.
    ++plane->leg;
    if (plane->leg >= route_count) {
      wing_remove_plane(this, plane);
      continue;
    }
    aim_at_waypoint(plane);
    plane_steer(plane);
  }
  return planes != nullptr;
}
