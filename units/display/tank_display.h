// The turreted armour's marks, shared with the classes that draw as it does.
#pragma once
#include <cstdint>

#include "units/display/screen_record.h"

struct TURRET_UNIT;
struct UNIT;

// Marks the parts of a record with flag: the overlay (with the pip row of pip_count boxes
// for a unit of the local player), the body, the turret.
void tank_mark_dirty(const SCREEN_RECORD& record, int parts, uint8_t flag, UNIT* unit, int pip_count);
// Marks 88 the running flashes of the unit's stored record.
void tank_mark_flashes(TURRET_UNIT* unit);
