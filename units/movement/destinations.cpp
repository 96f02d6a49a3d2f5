// Movement destinations of the vehicles and guns and the soldier's twins: setting one
// empties the path record, and for the unit being updated forces the waiting result.
#include "units/pathfind/path_state.h"
#include "units/unit_movement.h"

// A single result shared by all units: unit_move_finished and soldier_move_finished read it
// without checking whose it is, so it must belong to the unit they are given.
int g_move_result = MOVE_GOING;
UNIT* g_updating_unit = nullptr;

namespace {
void destination_changed(UNIT* unit, PATH_STATE* path) {
  path_state_clear(path);
  // Without this, an arrival left from the old destination would make the finished test clear the
  // new one. Changing another unit's destination leaves the result alone.
  if (unit == g_updating_unit) g_move_result = MOVE_WAITING;
}
void soldier_changed(GUNER_UNIT* soldier) {
  destination_changed(soldier, &soldier->path);
  soldier->move_state &= uint8_t(~SOLDIER_STEP_READY);
}
}  // namespace

void unit_set_destination_point(LARGE_UNIT* unit, uint8_t kind, int16_t x, int16_t y) {
  // Repeating the same cell keeps the path and result, so an order given again doesn't restart the
  // move. The kind passed in is not compared or stored then.
  if (unit->destination_kind == DESTINATION_CELL && unit->destination.x() == x && unit->destination.y() == y) return;
  unit->destination_kind = kind;
  unit->destination.set_xy(x, y);
  destination_changed(unit, &unit->path);
}

void unit_set_destination_unit(LARGE_UNIT* unit, uint8_t kind, UNIT* target) {
  // Kinds from DESTINATION_UNIT upward hold a unit, so the kind is tested before the destination
  // is read as one.
  if (unit->destination_kind >= DESTINATION_UNIT && unit->destination.unit() == target) return;
  unit->destination_kind = kind;
  unit->destination.set_unit(target);
  destination_changed(unit, &unit->path);
}

// The move result is left as it was, so the caller can still tell arrival from failure.
void unit_clear_destination(LARGE_UNIT* unit) {
  unit->destination_kind = DESTINATION_NONE;
  path_state_clear(&unit->path);
}

int unit_move_finished(LARGE_UNIT* unit) {
  // Failure ends a move just as arrival does; with any other result the destination stays.
  if (g_move_result != MOVE_ARRIVED && g_move_result != MOVE_FAILED) return 0;
  unit_clear_destination(unit);
  return 1;
}

void soldier_set_destination_point(GUNER_UNIT* soldier, uint8_t kind, int16_t x, int16_t y) {
  if (soldier->destination_kind == DESTINATION_CELL && soldier->destination.x() == x && soldier->destination.y() == y)
    return;
  soldier->destination_kind = kind;
  soldier->destination.set_xy(x, y);
  soldier_changed(soldier);
}

void soldier_set_destination_unit(GUNER_UNIT* soldier, uint8_t kind, UNIT* target) {
  if (soldier->destination_kind >= DESTINATION_UNIT && soldier->destination.unit() == target) return;
  soldier->destination_kind = kind;
  soldier->destination.set_unit(target);
  soldier_changed(soldier);
}

void soldier_clear_destination(GUNER_UNIT* soldier) {
  soldier->destination_kind = DESTINATION_NONE;
  path_state_clear(&soldier->path);
  // The step flag goes together with the path, as in soldier_changed.
  soldier->move_state &= uint8_t(~SOLDIER_STEP_READY);
}

int soldier_move_finished(GUNER_UNIT* soldier) {
  if (g_move_result != MOVE_ARRIVED && g_move_result != MOVE_FAILED) return 0;
  soldier_clear_destination(soldier);
  return 1;
}

int LARGE_UNIT::act_move() { return unit_move_finished(this); }
