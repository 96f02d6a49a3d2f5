// Bodies shared by the vehicles and the towed guns, and by the moving vehicles.
#include "units/unit_occupancy.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "units/classes/unit_classes.h"

void LARGE_UNIT::tick_alive() {
  tick_common();
  if (path.retry_delay) --path.retry_delay;
  unit_run_action(this);
}

void LARGE_UNIT::on_unit_removed(UNIT* other) {
  UNIT::on_unit_removed(other);
  if (destination_kind >= DESTINATION_UNIT && destination.unit() == other) {
    destination_kind = DESTINATION_NONE;
    destination.clear();
  }
}

PATH_STATE* LARGE_UNIT::path_record() { return &path; }
FOOTPRINT* LARGE_UNIT::occupancy_footprint() { return &footprint; }
void LARGE_UNIT::mark_plan_cells() { footprint_mark_plan(&footprint); }
void LARGE_UNIT::clear_plan_cells() { footprint_clear_plan(&footprint); }

int LARGE_UNIT::turn_step() { return 0; }
void LARGE_UNIT::hitch_offset(int* x, int* y) {
  *x = 0;
  *y = 0;
}
void LARGE_UNIT::become_immobile() {}
void LARGE_UNIT::become_mobile() {}
int32_t LARGE_UNIT::move_speed() { return 0; }
void LARGE_UNIT::crush() {}
int LARGE_UNIT::move_tick() { return 0; }
int LARGE_UNIT::move_step() { return 0; }

// The crushing meter runs here once movement exists.
void MOVING_UNIT::tick_alive() { LARGE_UNIT::tick_alive(); }
