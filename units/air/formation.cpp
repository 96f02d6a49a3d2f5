// Where the planes of a new wing start: beyond the owner's map edge, in formation.
#include "engine/maths/math.h"
#include "units/air/wing_classes.h"

namespace {

constexpr float PI_F = 3.14159265358979f;
constexpr float FORMATION_RADIUS = 180.0f;
constexpr float COLUMN_SPACING = 300.0f;

float f_atan2(float y, float x) { return float(math_atan2(double(y), double(x))); }

// The direction from the start to the first user point.
float approach_angle(const WING* wing) {
  return f_atan2(float(wing->route[1].y) - float(wing->route[0].y), float(wing->route[1].x) - float(wing->route[0].x));
}

void head_for_first_point(const WING* wing, PLANE* plane) {
  plane->heading = f_atan2(float(wing->route[1].y) - plane->y, float(wing->route[1].x) - plane->x);
}

}  // namespace

void form_up_circle(WING* wing) {
  const float a = approach_angle(wing);
  for (PLANE* p = wing->planes; p; p = p->next) {
    plane_start(p, wing->route[0].x, wing->route[0].y);
    // Slot 0 straight ahead, then 60 degrees to the right and left alternately.
    const float step = PI_F / 3.0f;
    const float b = (p->slot & 1) == 0 ? a + float(p->slot / 2) * step : a - float((p->slot + 1) / 2) * step;
    p->x += FORMATION_RADIUS * float(math_cos(double(b)));
    p->y += FORMATION_RADIUS * float(math_sin(double(b)));
    head_for_first_point(wing, p);
  }
}

void form_up_column(WING* wing) {
  const float a = approach_angle(wing);
  const float c = float(math_cos(double(a))), s = float(math_sin(double(a)));
  for (PLANE* p = wing->planes; p; p = p->next) {
    plane_start(p, wing->route[0].x, wing->route[0].y);
    p->x -= COLUMN_SPACING * float(p->slot) * c;
    p->y -= COLUMN_SPACING * float(p->slot) * s;
    head_for_first_point(wing, p);
  }
}
