// The mission's start units: mis_unitnames and mis_mapunits read into units of the unit
// table with their crews and passengers (through the unit operations 133 to 136), then
// the support file.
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
