// The unit operations 133 to 136 of the classes, which take a unit from its mission
// records: the vehicles and towed guns, the small units and the house call the mission
// start units' bodies.
#include "units/classes/unit_classes.h"
#include "world/map/mission_units.h"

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
