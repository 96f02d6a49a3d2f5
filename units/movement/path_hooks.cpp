// The hooks the path-request pass asks: the request's bucket and the destination cell.
#include "units/unit_movement.h"
#include "world/players/sides.h"

namespace {
int clamp_bucket(int32_t b) { return b < 0 ? 0 : b > 255 ? 255 : int(b); }

// -1 without destination or with a destination unit gone or unseen by the owner's side.
int destination_of(const UNIT* unit, uint8_t kind, const UNIT_ARG& destination, int32_t* x, int32_t* y) {
  if (kind == DESTINATION_NONE) return -1;
  if (kind == DESTINATION_CELL) {
    *x = destination.x();
    *y = destination.y();
    return 0;
  }
  UNIT* target = destination.unit();
  const uint8_t sides = unit->owner < 13 ? g_side_bits[unit->owner] : 0;
  if (!target || !(target->team_sight & sides)) return -1;
  target->cell_position(x, y);
  return 1;
}
}  // namespace

int unit_plan_priority(LARGE_UNIT* unit) {
  if (unit->destination_kind == DESTINATION_NONE) return 0;
  if (unit->footprint.direction == 8 || unit->footprint.mode != 0) {
    const PATH_STATE& p = unit->path;
    if (!((p.status == PATH_REQUESTED && p.retry_delay == 0) || p.status == PATH_NEW)) return 0;
  }
  // Speeds of 2048 and more share the last bucket.
  return clamp_bucket(unit->move_speed() >> 3);
}

int unit_plan_wait_priority(UNIT* unit, const PATH_STATE* path) {
  return clamp_bucket(unit->plan_priority() + (path->wait_count >> 4));
}

int LARGE_UNIT::plan_priority() { return unit_plan_priority(this); }
int LARGE_UNIT::plan_wait_priority() { return unit_plan_wait_priority(this, &path); }
int LARGE_UNIT::destination_point(int32_t* x, int32_t* y) { return destination_of(this, destination_kind, destination, x, y); }
int GUNER_UNIT::destination_point(int32_t* x, int32_t* y) { return destination_of(this, destination_kind, destination, x, y); }
