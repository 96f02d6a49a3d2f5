// Snapshot and crew record conversions. Per cents are computed in 64 bits so that no file
// value can overflow, then kept to each field's range.
#include "units/unit_records.h"

#include <algorithm>

#include "engine/maths/random.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/players/support_groups.h"

namespace {
// The 64-bit maximum widens the product before the division, which drops the fraction: 50 per cent
// of 75 is 37.
int64_t share(int64_t maximum, int percent) { return maximum * percent / 100; }
// Clamping comes before the narrowing, which would otherwise wrap a large value to a small one.
uint16_t clamp_u16(int64_t v, int64_t low, int64_t high) { return uint16_t(std::clamp(v, low, high)); }
}  // namespace

PERCENT_VALUES percent_values(const UNIT_DESC* description, const PERCENT_RECORD& percent) {
  PERCENT_VALUES v;
  // The lower limit keeps a small share alive: 1 per cent of 50 rounds down to 0 and becomes 1.
  v.health = clamp_u16(share(description->health, percent.health), 1, 32767);
  // Full experience is 32768, so 50 per cent gives 16384 and anything above 100 stops at the top.
  v.experience = clamp_u16((int64_t(percent.experience) << 15) / 100, 0, 32768);
  v.ammunition[0] = clamp_u16(share(description->ammo1, percent.ammunition), 0, 65535);
  v.ammunition[1] = clamp_u16(share(description->ammo2, percent.ammunition), 0, 65535);
  return v;
}

void snapshot_clear(UNIT_SNAPSHOT* snapshot) { *snapshot = UNIT_SNAPSHOT{}; }

void crew_record_clear(CREW_RECORD* crew) {
  *crew = CREW_RECORD{};
  // Must follow the reset: a zero here is what the two crew fillers below write for an occupied
  // place.
  crew->extra[0] = CREW_PLACE_EMPTY;
}

void snapshot_from_unit(UNIT_SNAPSHOT* snapshot, const UNIT* unit) {
  snapshot->description = unit->description;
  // Health is signed in the unit but unsigned here; -1 would otherwise turn into 65535.
  snapshot->health = uint16_t(unit->health < 0 ? 0 : unit->health);
  snapshot->ammunition[0] = unit->ammunition[0];
  snapshot->ammunition[1] = unit->ammunition[1];
  snapshot->experience = unit->experience;
  snapshot->state[0] = unit->mis_group;
  snapshot->state[1] = unit->return_count;
}

// Overwrites the empty mark as well, so a cleared record becomes an occupied one.
void crew_record_from_unit(CREW_RECORD* crew, const UNIT* unit) {
  snapshot_from_unit(&crew->snapshot, unit);
  crew->extra[0] = crew->extra[1] = 0;
}

// The maxima come from the description already in the snapshot, which must not be null and is left
// unchanged.
void snapshot_from_percent(UNIT_SNAPSHOT* snapshot, const PERCENT_RECORD& percent) {
  const PERCENT_VALUES v = percent_values(snapshot->description, percent);
  snapshot->health = v.health;
  snapshot->experience = v.experience;
  snapshot->ammunition[0] = v.ammunition[0];
  snapshot->ammunition[1] = v.ammunition[1];
  snapshot->state[0] = percent.group;
  snapshot->state[1] = percent.return_count;
}

void crew_record_from_percent(CREW_RECORD* crew, const PERCENT_RECORD& percent) {
  snapshot_from_percent(&crew->snapshot, percent);
  crew->extra[0] = crew->extra[1] = 0;
}

// State bytes 0 and 1 return to the group and return count they were taken from.
int unit_place_from_snapshot(const UNIT_SNAPSHOT* snapshot, int32_t x, int32_t y, int32_t direction, UNIT* unit) {
  PLACEMENT_RECORD record;
  record.group = snapshot->state[0];
  record.return_count = snapshot->state[1];
  // The unit's own placement caps only the upper end, so the minimum of 1 has to be applied here.
  record.health = uint16_t(std::clamp<int>(snapshot->health, 1, 32767));
  record.experience = snapshot->experience;
  record.ammunition[0] = snapshot->ammunition[0];
  record.ammunition[1] = snapshot->ammunition[1];
  record.x = x;
  record.y = y;
  record.direction = direction;
  return unit->place(&record);
}

// Gives 0 to 31 and advances the shared generator by one step, so an extra or skipped call shifts
// every later draw.
void unit_random_facing(uint8_t* facing) { *facing = uint8_t((random_sync_step() >> 16) & 31); }
