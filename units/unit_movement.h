// Movement of the vehicles and guns: destinations, turning, the passability of one step,
// the per-tick movement step and its result, crushing, immobility, the path-request hooks
// and the soldier's destination twins.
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
// act_move of the trucks and guns: on the result 2 or 3 the destination is cleared and 1
// ends the action.
int unit_move_finished(LARGE_UNIT* unit);

// The soldier's twins: the same rules on its own destination and path record; every
// setter and the clearing also clear SOLDIER_STEP_READY.
void soldier_set_destination_point(GUNER_UNIT* soldier, uint8_t kind, int16_t x, int16_t y);
void soldier_set_destination_unit(GUNER_UNIT* soldier, uint8_t kind, UNIT* target);
void soldier_clear_destination(GUNER_UNIT* soldier);
int soldier_move_finished(GUNER_UNIT* soldier);

// Re-registers the unit on cell (x, y) (offsets unchanged); nothing when already there.
void unit_move_to_cell(UNIT* unit, int x, int y);
// One facing step toward wanted_facing: -1, 0 or +1. The trucks' and self-propelled gun's
// slot 148 does nothing while immobile.
int unit_turn_step(LARGE_UNIT* unit);
int unit_turn_step_if_able(MOVING_UNIT* unit);
// Whether the unit may step from one cell into its neighbour in the direction now.
int unit_can_step(LARGE_UNIT* unit, int from_x, int from_y, int to_x, int to_y, int direction);
// One tick along the path: the move result. move_tick reports 3 while immobile.
int unit_move_step(MOVING_UNIT* unit);
int unit_move_tick(MOVING_UNIT* unit);
// Enemy crushable soldiers under the footprint within 24 pixels die (not for whole-cell units).
void unit_crush(LARGE_UNIT* unit);
void unit_become_immobile(LARGE_UNIT* unit);
void unit_become_mobile(LARGE_UNIT* unit);
// The path-request hooks: the bucket of the unit and of its waiting request.
int unit_plan_priority(LARGE_UNIT* unit);
int unit_plan_wait_priority(UNIT* unit, const PATH_STATE* path);

// The vehicles' and guns' common tick: the retry delay counts down, the unit's common
// tick, and with crushing the meter gains 128 and crushes past 4096.
void vehicle_tick_common(LARGE_UNIT* unit, bool crushes);
