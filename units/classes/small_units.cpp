// The small units' planning marks and occupancy spot (the soldier, crate, emplacement and
// paratrooper in their own files).
#include "units/classes/unit_classes.h"
#include "units/unit_occupancy.h"

SPOT* SMALL_UNIT::occupancy_spot() { return &spot; }
void SMALL_UNIT::mark_plan_cells() { spot_mark_plan(&spot); }
void SMALL_UNIT::clear_plan_cells() { spot_clear_plan(&spot); }
