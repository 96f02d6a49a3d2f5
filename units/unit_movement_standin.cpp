// Destinations until the movement rules: set, clear and the move result, nothing driven.
#include "units/unit_movement.h"

#include "units/pathfind/path_state.h"

// Records where a large unit is going and empties its path record on each change, without moving
// it.
int g_move_result = MOVE_GOING;
UNIT* g_updating_unit = nullptr;

namespace {
void destination_changed(LARGE_UNIT* unit) {
  path_state_clear(&unit->path);
  // Another unit's change must not disturb the result of the tick in progress.
  if (unit == g_updating_unit) g_move_result = MOVE_WAITING;
}
}  // namespace

void unit_set_destination_point(LARGE_UNIT* unit, uint8_t kind, int16_t x, int16_t y) {
  if (unit->destination_kind == DESTINATION_CELL && unit->destination.x() == x && unit->destination.y() == y) return;
  unit->destination_kind = kind;
  unit->destination.set_xy(x, y);
  destination_changed(unit);
}

void unit_set_destination_unit(LARGE_UNIT* unit, uint8_t kind, UNIT* target) {
  // The kind is checked first, so the destination is read as a unit only when it holds one.
  if (unit->destination_kind >= DESTINATION_UNIT && unit->destination.unit() == target) return;
  unit->destination_kind = kind;
  unit->destination.set_unit(target);
  destination_changed(unit);
}

// Unlike the setters, this leaves g_move_result as it was.
void unit_clear_destination(LARGE_UNIT* unit) {
  unit->destination_kind = DESTINATION_NONE;
  path_state_clear(&unit->path);
}
