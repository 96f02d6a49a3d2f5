// A unit's state outside the map: snapshots inside other units, crew records, the per-cent
// values of mission files, and the placement from a snapshot.
#pragma once
#include <cstdint>

#include "units/unit.h"

struct PERCENT_RECORD;

// The values a per-cent record gives a unit of the description, computed wide and kept to
// the fields: health max(1, min(32767, max x p / 100)) (a unit's health is i16), experience
// min(32768, (p << 15) / 100), each ammunition min(65535, max x p / 100). Per cents above
// 100 stay where the field allows.
struct PERCENT_VALUES {
  uint16_t health;
  uint16_t experience;
  uint16_t ammunition[2];
};
PERCENT_VALUES percent_values(const UNIT_DESC* description, const PERCENT_RECORD& percent);

void snapshot_clear(UNIT_SNAPSHOT* snapshot);
// All zero, then the empty byte 255.
void crew_record_clear(CREW_RECORD* crew);
void snapshot_from_unit(UNIT_SNAPSHOT* snapshot, const UNIT* unit);
void crew_record_from_unit(CREW_RECORD* crew, const UNIT* unit);
// The snapshot's description is already set.
void snapshot_from_percent(UNIT_SNAPSHOT* snapshot, const PERCENT_RECORD& percent);
void crew_record_from_percent(CREW_RECORD* crew, const PERCENT_RECORD& percent);
// Places the unit (created from the snapshot's description) at the point through its
// place operation; a snapshot of health 0 comes out with 1.
int unit_place_from_snapshot(const UNIT_SNAPSHOT* snapshot, int32_t x, int32_t y, int32_t direction, UNIT* unit);
// Bits 16 to 20 of the next synchronised value.
void unit_random_facing(uint8_t* facing);

// A unit's mis_group is kept as its record gave it; code that indexes the 100 mission
// groups takes the index from here: -1 for a number above 99.
constexpr int MISSION_GROUP_COUNT = 100;
inline int unit_mission_group(const UNIT* unit) { return unit->mis_group < MISSION_GROUP_COUNT ? unit->mis_group : -1; }
