// The anti-aircraft lead, in synchronised arithmetic: every machine computes the same point.
#include "units/classes/armour/mzenit_lead.h"

#include "engine/maths/math.h"
#include "units/air/air.h"

void mzenit_lead_point(const PLANE* plane, int32_t x, int32_t y, int32_t shot_speed, int32_t* lead_x, int32_t* lead_y) {
  const int64_t px = int64_t(plane->x), py = int64_t(plane->y);
  const int64_t d = math_octagonal(px - x, py - y);
  // At distance 1000 and shot speed 300, t is 3, so a plane with heading 0 and speed 40 is led by
  // 120 pixels along x. The lower bound also prevents a division by zero.
  const int64_t t = d / (shot_speed < 1 ? 1 : shot_speed);
  const double heading = double(plane->heading), speed = double(plane->speed);
  *lead_x = int32_t(double(px) + math_cos(heading) * double(t) * speed);
  *lead_y = int32_t(double(py) + math_sin(heading) * double(t) * speed);
}
