// Stand-in family ticks until the families' own ticks: the vehicles' and guns' common
// tick (guns crush nobody), the movement step and the action (the trucks, the samo and
// the guns; the turreted armour has its own). The guns' pushed movement
// is not there yet: a gun asked to move fails at once.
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
