// The turreted armour's marks, record and body drawing, shared with the classes that draw as it does.
#pragma once
#include <cstdint>

#include "units/display/screen_record.h"

struct DRAW_RECORD;
struct TURRET_UNIT;
struct UNIT;

// Marks the parts of a record with flag: the overlay (with the pip row of pip_count boxes
// for a unit of the local player), the body, the turret.
void tank_mark_dirty(const SCREEN_RECORD& record, int parts, uint8_t flag, UNIT* unit, int pip_count);
// Marks 88 the running flashes of the unit's stored record.
void tank_mark_flashes(TURRET_UNIT* unit);
// What the unit would show now, from its stored record: position or hidden, sprite bits
// (class flag 0), bars (an unselected unit keeps its stored bar values but health).
SCREEN_RECORD tank_fresh_record(TURRET_UNIT* unit);
// The parts of a record that differ from the fresh one; all of them for a moved unit.
int tank_changed_parts(const SCREEN_RECORD& was, const SCREEN_RECORD& now);
// The turret mount offset of a hull facing, kept to +-1024 pixels.
void tank_mount(const UNIT* unit, int hull_facing, int* x, int* y);
// Layer 2's body: the wreck's, or the hull and its condition; true for an intact unit.
bool tank_draw_hull(TURRET_UNIT* unit, const DRAW_RECORD* node);
