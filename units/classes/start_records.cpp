// The unit operations 133 to 136 of the classes, which take a unit from its mission
// records: the vehicles and towed guns, the small units and the house share one body each.
#include "units/classes/unit_classes.h"
#include "units/unit_records.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/players/support_groups.h"

namespace {
int16_t i16_at(const uint8_t* b) { return int16_t(b[0] | b[1] << 8); }

PERCENT_RECORD percent_at(const uint8_t* b) { return PERCENT_RECORD{b[0], b[1], b[2], b[3], b[4]}; }

// A crew or passenger place of the receiver for the description; null when it has none free.
bool take_crew_place(UNIT* unit, const PERCENT_RECORD& percent, UNIT_DESC* description, int places) {
  int count = 0;
  CREW_RECORD* crew = unit->crew_places(&count);
  if (count > places) count = places;
  for (int i = 0; i < count; ++i) {
    if (crew[i].snapshot.description) continue;
    if (!description->load_graphics()) return false;
    crew[i].snapshot.description = description;
    crew_record_from_percent(&crew[i], percent);
    return true;
  }
  return false;
}

bool take_passenger_place(UNIT* unit, const PERCENT_RECORD& percent, UNIT_DESC* description) {
  int capacity = 0;
  uint8_t* count = nullptr;
  UNIT_SNAPSHOT* places = unit->passenger_places(&capacity, &count);
  if (!places || !count) return false;
  // The description's capacity, never more than the class holds.
  const int wanted = unit->description->capacity();
  if (wanted < capacity) capacity = wanted;
  if (*count >= capacity || !description->load_graphics()) return false;
  UNIT_SNAPSHOT& place = places[*count];
  place.description = description;
  snapshot_from_percent(&place, percent);
  ++*count;
  return true;
}

// Operation 133: the record's point snapped by the unit's class (vehicles and towed guns
// to the cell's centre, soldiers, crates, emplacements and paratroopers to the quarter's
// centre, houses not at all) and handed to operation 134 with the record's facing.
int start_place_from_record(UNIT* unit, const uint8_t* record) {
  const uint32_t bits = unit->description->flags;
  int32_t x = i16_at(record + 7), y = i16_at(record + 9);
  const int32_t direction = record[11] & 31;
  const PERCENT_RECORD percent = percent_at(record);
  if (bits & (VEHICLE_DESC_CLASS_BIT | TOWGUN_DESC_CLASS_BIT)) {
    x = (x & ~31) + 15;
    y = (y & ~31) + 15;
  } else if (bits & (SOLDIER_DESC_CLASS_BIT | CRATE_DESC_CLASS_BIT | MACHINE_DESC_CLASS_BIT | PARA_DESC_CLASS_BIT)) {
    x = (x & ~15) + 7;
    y = (y & ~15) + 7;
  } else {
    return 0;   // houses come from the map
  }
  return unit->init_from_record(&percent, x, y, direction);
}

// Operation 134: the placement record from the per cents (percent_values) and the point,
// through the unit's place; answers what place answers.
int start_init_from_record(UNIT* unit, const PERCENT_RECORD* percent, int32_t x, int32_t y, int32_t direction) {
  const PERCENT_VALUES v = percent_values(unit->description, *percent);
  PLACEMENT_RECORD record;
  record.group = percent->group;
  record.return_count = percent->return_count;
  record.health = v.health;
  record.experience = v.experience;
  record.ammunition[0] = v.ammunition[0];
  record.ammunition[1] = v.ammunition[1];
  record.x = x;
  record.y = y;
  record.direction = direction;
  return unit->place(&record);
}

// Operation 135: the contained record's type (from the names of the mission load under
// way; an unknown name answers 0), then operation 136.
int start_add_contained_record(UNIT* unit, const uint8_t* record) {
  UNIT_DESC* description = mission_load_unit_desc(record[5]);
  if (!description) return 0;
  const PERCENT_RECORD percent = percent_at(record);
  return unit->add_contained(&percent, description);
}

// Operation 136: a crew place (guns, emplacement) or a passenger place (van, command car,
// carrier) for a unit the receiver's description may take and whose graphics load; 1 when
// it found a place, 0 when it was dropped.
int start_add_contained(UNIT* unit, const PERCENT_RECORD* percent, UNIT_DESC* description) {
  if (!description || !unit->description->may_take(description)) return 0;
  const uint32_t bits = unit->description->flags;
  if (bits & TOWGUN_DESC_CLASS_BIT) return take_crew_place(unit, *percent, description, GUN_CREW_PLACES);
  if (bits & MACHINE_DESC_CLASS_BIT) return take_crew_place(unit, *percent, description, 1);
  if (bits & (FURG_DESC_CLASS_BIT | JEEP_DESC_CLASS_BIT | APC_DESC_CLASS_BIT))
    return take_passenger_place(unit, *percent, description);
  return 0;
}
}  // namespace

int LARGE_UNIT::place_from_record(const uint8_t* record) { return start_place_from_record(this, record); }
int LARGE_UNIT::init_from_record(const PERCENT_RECORD* percent, int32_t x, int32_t y, int32_t direction) {
  return start_init_from_record(this, percent, x, y, direction);
}
int LARGE_UNIT::add_contained_record(const uint8_t* record) { return start_add_contained_record(this, record); }
int LARGE_UNIT::add_contained(const PERCENT_RECORD* percent, UNIT_DESC* description) {
  return start_add_contained(this, percent, description);
}

int SMALL_UNIT::place_from_record(const uint8_t* record) { return start_place_from_record(this, record); }
int SMALL_UNIT::init_from_record(const PERCENT_RECORD* percent, int32_t x, int32_t y, int32_t direction) {
  return start_init_from_record(this, percent, x, y, direction);
}
int SMALL_UNIT::add_contained_record(const uint8_t* record) { return start_add_contained_record(this, record); }
int SMALL_UNIT::add_contained(const PERCENT_RECORD* percent, UNIT_DESC* description) {
  return start_add_contained(this, percent, description);
}

int HOUSE_UNIT::init_from_record(const PERCENT_RECORD* percent, int32_t x, int32_t y, int32_t direction) {
  return start_init_from_record(this, percent, x, y, direction);
}
int HOUSE_UNIT::add_contained_record(const uint8_t* record) { return start_add_contained_record(this, record); }
