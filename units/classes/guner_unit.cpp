// The soldier (guner): its destination, path record and path delay.
#include "units/classes/unit_classes.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"

// Steps the soldier along its path and then runs its action, so act_move judges the move after
// this tick's step. Orders set the destination, and halting or the loss of the unit headed for
// clears it.
void GUNER_UNIT::tick_alive() {
  tick_common();
  if (path.retry_delay) --path.retry_delay;
  soldier_move_tick(this);
  unit_run_action(this);
}

void GUNER_UNIT::on_unit_removed(UNIT* other) {
  UNIT::on_unit_removed(other);
  // The kind is tested first, because destination holds a unit only from DESTINATION_UNIT upwards.
  if (destination_kind >= DESTINATION_UNIT && destination.unit() == other) {
    destination_kind = DESTINATION_NONE;
    destination.clear();
  }
}

void GUNER_UNIT::halt() {
  soldier_clear_destination(this);
  UNIT::halt();
}

int GUNER_UNIT::order_move(const ORDER_ENTRY* entry) {
  action = 2;
  action_arg.set_xy(entry->arg.x(), entry->arg.y());
  soldier_set_destination_point(this, DESTINATION_CELL, entry->arg.x(), entry->arg.y());
  return 1;
}

int GUNER_UNIT::act_move() { return soldier_move_finished(this); }

PATH_STATE* GUNER_UNIT::path_record() { return &path; }
