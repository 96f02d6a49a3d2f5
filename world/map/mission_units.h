// The mission's start units: mis_unitnames and mis_mapunits read into units of the unit
// table with their crews and passengers, then the support file; and the bodies of the
// unit operations 133 to 136 that take a unit from its mission records.
#pragma once
#include <cstddef>
#include <cstdint>

#include "world/players/support_groups.h"

struct UNIT;

constexpr uint32_t MISSION_UNIT_RECORD_BYTES = 13;
constexpr uint32_t MISSION_CONTAINED_RECORD_BYTES = 6;

// Reads both files and creates the start units, then the support file; 0 after a report
// (ZR_UNITS_LOAD for the unit files). The names block is freed on every way out.
int load_mission_units();
// The start units of mis_mapunits' bytes with the names: a file ending inside a record is
// reported and answers 0 (the units made so far stay); a record of an owner above 12 or
// a point off the map's interior is reported and skipped with its contained records; an
// unknown type skips them quietly.
int read_mission_units_bytes(const UNIT_NAMES& names, const uint8_t* data, size_t size);

// Operation 133: the record's point snapped by the unit's class (vehicles and towed guns
// to the cell's centre, soldiers, crates, emplacements and paratroopers to the quarter's
// centre, houses not at all) and handed to operation 134 with the record's facing.
int start_place_from_record(UNIT* unit, const uint8_t* unit_record);
// Operation 134: the placement record from the per cents (percent_values) and the point,
// through the unit's place; answers what place answers.
int start_init_from_record(UNIT* unit, const PERCENT_RECORD* percent, int32_t x, int32_t y, int32_t direction);
// Operation 135: the contained record's type (from the names of the load under way; an
// unknown name is reported and answers 0), then operation 136.
int start_add_contained_record(UNIT* unit, const uint8_t* contained_record);
// Operation 136: a crew place (guns, emplacement) or a passenger place (van, command car,
// carrier) for a unit the receiver's description may take and whose graphics load; 1 when
// it found a place, 0 when it was dropped.
int start_add_contained(UNIT* unit, const PERCENT_RECORD* percent, UNIT_DESC* description);
