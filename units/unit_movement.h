// Movement destinations of the vehicles and guns, and the move result the action handlers
// of the same tick read.
#pragma once
#include <cstdint>

#include "units/unit.h"

// Written by move_tick, read by the handlers of the same tick.
enum : int { MOVE_GOING = 0, MOVE_TURNING = 1, MOVE_ARRIVED = 2, MOVE_FAILED = 3, MOVE_WAITING = 4 };
extern int g_move_result;
// The unit being updated: a destination change of that unit forces MOVE_WAITING.
extern UNIT* g_updating_unit;

// Nothing when the unit already goes to that cell; otherwise the destination is set and
// the path record emptied.
void unit_set_destination_point(LARGE_UNIT* unit, uint8_t kind, int16_t x, int16_t y);
// Nothing when the unit already goes to that unit (kind 2 or more).
void unit_set_destination_unit(LARGE_UNIT* unit, uint8_t kind, UNIT* target);
void unit_clear_destination(LARGE_UNIT* unit);
