// The soldier (guner): its destination, path record and path delay.
#include "units/classes/unit_classes.h"
#include "units/unit_orders.h"

void GUNER_UNIT::tick_alive() {
  tick_common();
  if (path.retry_delay) --path.retry_delay;
  unit_run_action(this);
}

void GUNER_UNIT::on_unit_removed(UNIT* other) {
  UNIT::on_unit_removed(other);
  if (destination_kind >= DESTINATION_UNIT && destination.unit() == other) {
    destination_kind = DESTINATION_NONE;
    destination.clear();
  }
}

PATH_STATE* GUNER_UNIT::path_record() { return &path; }
