// Facings and grid directions of vectors through the module's own arc tangent.
#include "units/movement/move_geometry.h"

#include "engine/maths/math.h"

namespace {
int angle_steps(int32_t dx, int32_t dy, int steps) {
  const double a = math_atan2(double(dy), double(dx));
  return int((a + 2 * MATH_PI) / (2 * MATH_PI) * steps + 0.5) & (steps - 1);
}
}  // namespace

int vector_facing(int32_t dx, int32_t dy) { return angle_steps(dx, dy, 32); }
int vector_direction(int32_t dx, int32_t dy) { return angle_steps(dx, dy, 8); }

int facing_distance(int a, int b) {
  const int d = (a - b) & 31;
  return d > 16 ? 32 - d : d;
}

