// The values every weapon and speaker reads from a unit's experience, and whether a
// weapon's shots need a clear line of fire.
#include "units/combat/combat.h"
#include "world/descriptions/shot_desc.h"
#include "world/descriptions/units/weapon_record.h"

int32_t experience_scaled(const DESC_PAIR& pair, int32_t experience) {
  const int64_t v = int64_t(pair.base) + ((int64_t(pair.increment) * experience) >> 15);
  return int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

int unit_rank(const UNIT* unit) {
  const int r = unit->experience >> 13;
  return r > 3 ? 3 : r;
}

bool weapon_needs_line(const WEAPON_RECORD* weapon) { return weapon->shot && weapon->shot->check_value != 0; }
