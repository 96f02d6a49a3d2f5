// Stand-in family ticks until the families' own ticks: the vehicles' and guns' common
// tick (guns crush nobody), the movement step and the action (the trucks, the samo and
// the guns; the turreted armour has its own). The guns' pushed movement
// is not there yet: a gun asked to move fails at once. The soldier plans but does not
// walk yet: short of its destination it asks for a path and waits.
#include "units/classes/unit_classes.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"

void LARGE_UNIT::tick_alive() {
  vehicle_tick_common(this, false);
  move_tick();
  unit_run_action(this);
}

void MOVING_UNIT::tick_alive() {
  vehicle_tick_common(this, true);
  move_tick();
  unit_run_action(this);
}

int LARGE_UNIT::move_tick() {
  g_move_result = move_step();
  return g_move_result;
}

int LARGE_UNIT::move_step() {
  flags &= uint16_t(~(UF_MOVING | UF_TURNING));
  return MOVE_FAILED;
}

void soldier_move_tick(GUNER_UNIT* soldier) {
  int32_t x = 0, y = 0;
  const int r = soldier->destination_point(&x, &y);
  if (r < 0 || (x == soldier->cell_x && y == soldier->cell_y)) {
    g_move_result = MOVE_ARRIVED;
  } else if (soldier->path.status == PATH_FAILED) {
    g_move_result = MOVE_FAILED;
  } else {
    if (soldier->path.status != PATH_REQUESTED && path_ring_is_empty(&soldier->path)) soldier->path.status = PATH_REQUESTED;
    g_move_result = MOVE_WAITING;
  }
}
