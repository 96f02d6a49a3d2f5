// Description values of the movement.
#include "units/movement/movement_desc.h"

#include "units/unit.h"

// The class bit must be tested before the cast, since static_cast checks nothing itself. The value
// functions below turn the null answer into 0.
const ENGINE_DESC* engine_desc_of(const UNIT* unit) {
  const UNIT_DESC* d = unit->description;
  return d && (d->flags & ENGINE_DESC_CLASS_BIT) ? static_cast<const ENGINE_DESC*>(d) : nullptr;
}

const VEHICLE_DESC* vehicle_desc_of(const UNIT* unit) {
  const UNIT_DESC* d = unit->description;
  return d && (d->flags & VEHICLE_DESC_CLASS_BIT) ? static_cast<const VEHICLE_DESC*>(d) : nullptr;
}

// Experience counts in 1/32768 of the increment: base 100, increment 50 and experience 16384 give
// 125. The product is 64 bits wide so that it cannot overflow before the shift.
int32_t experience_value(const DESC_PAIR& pair, uint16_t experience) {
  return int32_t(pair.base + ((int64_t(pair.increment) * experience) >> 15));
}

int32_t unit_turn_delay(const UNIT* unit) {
  const ENGINE_DESC* d = engine_desc_of(unit);
  return d ? experience_value(d->turn_delay, unit->experience) : 0;
}

int32_t unit_crush_experience(const UNIT* unit) {
  const ENGINE_DESC* d = engine_desc_of(unit);
  return d ? experience_value(d->crush_experience, unit->experience) : 0;
}

// Returned as stored, not scaled by experience.
int32_t unit_immobility_threshold(const UNIT* unit) {
  const VEHICLE_DESC* d = vehicle_desc_of(unit);
  return d ? d->moving_damage : 0;
}
