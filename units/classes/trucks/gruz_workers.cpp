// The engineer truck's two worker figures: where they stand beside what the truck works
// on, which way they look, and the animation each shows. Offsets are game state, so they
// come from the engine's own sine and cosine with the truck's pi.
#include "engine/maths/math.h"
#include "units/classes/trucks/gruz_unit.h"
#include "units/movement/move_geometry.h"

namespace {
constexpr double kPi = 3.1415925;

double angle_of(int a) { return a * kPi / 16; }
int16_t truncated(double v) { return int16_t(int32_t(v)); }
uint8_t grid_direction(int a) { return uint8_t((a >> 2) & 7); }

void show(GRUZ_UNIT* truck, int i, double x, double y, int direction, int work, bool advance) {
  const GRUZ_ANIMATION& anim = gruz_desc(truck)->work[work][i];
  truck->worker_offset[i][0] = truncated(x);
  truck->worker_offset[i][1] = truncated(y);
  truck->worker_direction[i] = uint8_t(direction);
  truck->worker_anim[i][0] = anim.animation;
  if (advance) truck->worker_anim[i][1] = uint8_t(truck->worker_anim[i][1] + anim.speed);
}

// Two workers either side of the line at angle a, r0 and r1 out along it.
void pair_across(GRUZ_UNIT* truck, int a, double r0, double r1, int work, bool advance) {
  const double t = angle_of(a), c = math_cos(t), s = math_sin(t);
  show(truck, 0, truncated(r0 * c) + truncated(10 * s), truncated(r0 * s) - truncated(10 * c), ((a + 4) >> 2) & 7, work,
       advance);
  show(truck, 1, truncated(r1 * c) - truncated(10 * s), truncated(r1 * s) + truncated(10 * c), ((a - 4) >> 2) & 7, work,
       advance);
}
}  // namespace

void gruz_hide_workers(GRUZ_UNIT* truck) { truck->worker_anim[0][0] = truck->worker_anim[1][0] = GRUZ_WORKER_HIDDEN; }

void gruz_workers_at_unit(GRUZ_UNIT* truck, UNIT* unit) {
  int32_t ux = 0, uy = 0;
  const int level = unit->pixel_position(&ux, &uy);
  const int32_t dx = ux - truck->pixel_x(), dy = uy - truck->pixel_y();
  const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int32_t span = (adx > ady ? adx : ady) + (adx > ady ? ady : adx) / 2;
  const int a = vector_facing(dx, dy);
  const double r = span / 2;
  if (level == 1) {
    const double t = angle_of(a);
    show(truck, 0, truncated(r * math_cos(t)), truncated(r * math_sin(t)), ((a + 2) >> 2) & 7, GRUZ_WORK_SERVE, false);
    return;
  }
  pair_across(truck, a, r + 2, r - 2, GRUZ_WORK_SERVE, false);
}

void gruz_animate_serving(GRUZ_UNIT* truck) {
  for (int i = 0; i < 2; ++i)
    if (truck->worker_anim[i][0] != GRUZ_WORKER_HIDDEN)
      truck->worker_anim[i][1] = uint8_t(truck->worker_anim[i][1] + gruz_desc(truck)->work[GRUZ_WORK_SERVE][i].speed);
}

void gruz_workers_at_point(GRUZ_UNIT* truck, int32_t x, int32_t y, int work) {
  const int a = vector_facing(truck->pixel_x() - x, truck->pixel_y() - y);
  const int32_t px = x - truck->pixel_x(), py = y - truck->pixel_y();
  static constexpr int kDistance[2] = {11, 13};
  for (int i = 0; i < 2; ++i) {
    const int b = (a + (i == 0 ? 4 : -4)) & 31;
    const double t = angle_of(b);
    show(truck, i, px + truncated(kDistance[i] * math_cos(t)), py + truncated(kDistance[i] * math_sin(t)),
         grid_direction((b + 16) & 31), work, true);
  }
}

void gruz_workers_beside(GRUZ_UNIT* truck, int a, int work) { pair_across(truck, a & 31, 18, 14, work, true); }
