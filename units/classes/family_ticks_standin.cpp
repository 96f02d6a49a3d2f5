// Stand-in family tick until the moving vehicles' own: the common tick, the movement
// step and the action (the trucks and the samo; the turreted armour and the guns have
// their own).
#include "units/classes/unit_classes.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"

void MOVING_UNIT::tick_alive() {
  vehicle_tick_common(this, true);
  move_tick();
  unit_run_action(this);
}
