// Bodies shared by the vehicles and the towed guns, and by the moving vehicles.
#include "units/unit_movement.h"
#include "units/unit_occupancy.h"
#include "units/unit_services.h"
#include "units/classes/unit_classes.h"

void LARGE_UNIT::on_unit_removed(UNIT* other) {
  UNIT::on_unit_removed(other);
  // Whatever the kind says: a removed unit never stays behind in the destination.
  if (destination.unit() == other) {
    if (destination_kind >= DESTINATION_UNIT) destination_kind = DESTINATION_NONE;
    destination.clear();
  }
}

PATH_STATE* LARGE_UNIT::path_record() { return &path; }
FOOTPRINT* LARGE_UNIT::occupancy_footprint() { return &footprint; }
void LARGE_UNIT::mark_plan_cells() { footprint_mark_plan(&footprint); }
void LARGE_UNIT::clear_plan_cells() { footprint_clear_plan(&footprint); }

void LARGE_UNIT::hitch_offset(int* x, int* y) {
  *x = 0;
  *y = 0;
}

// The base of slots 154 and 155: a large unit without movement of its own stands.
int LARGE_UNIT::move_tick() {
  g_move_result = move_step();
  return g_move_result;
}

int LARGE_UNIT::move_step() {
  flags &= uint16_t(~(UF_MOVING | UF_TURNING));
  return MOVE_FAILED;
}
