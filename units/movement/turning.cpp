// One facing step toward the wanted facing, with the experience-scaled delay between steps.
#include "units/movement/movement_desc.h"
#include "units/unit_movement.h"

int unit_turn_step(LARGE_UNIT* unit) {
  const int d = (unit->wanted_facing - unit->facing) & 31;
  if (d == 0) {
    if (unit->turn_delay) --unit->turn_delay;
    unit->flags &= uint16_t(~UF_TURNING);
    return 0;
  }
  unit->flags |= UF_TURNING;
  if (unit->turn_delay) {
    --unit->turn_delay;
    return 0;
  }
  // A half turn of 16 goes by +1.
  const int step = d < 17 ? 1 : -1;
  unit->facing = uint8_t((unit->facing + step) & 31);
  int32_t delay = unit_turn_delay(unit);
  if (delay > 255) delay = 255;
  if (delay > unit->turn_delay) unit->turn_delay = uint8_t(delay);
  return step;
}

int unit_turn_step_if_able(MOVING_UNIT* unit) {
  if (unit->immobile) {
    unit->flags &= uint16_t(~UF_TURNING);
    return 0;
  }
  return unit_turn_step(unit);
}

int LARGE_UNIT::turn_step() { return unit_turn_step(this); }
int MOVING_UNIT::turn_step() { return unit_turn_step_if_able(this); }
