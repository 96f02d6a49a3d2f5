// The small units (crate, emplacement, paratrooper; the soldier in its own file): their
// planning marks, the emplacement's crew place, the paratrooper that cannot be picked, and
// the classes that refuse moves.
#include "units/classes/unit_classes.h"
#include "units/unit_occupancy.h"
#include "world/descriptions/unit_desc.h"
#include "world/players/players.h"

SPOT* SMALL_UNIT::occupancy_spot() { return &spot; }
void SMALL_UNIT::mark_plan_cells() { spot_mark_plan(&spot); }
void SMALL_UNIT::clear_plan_cells() { spot_clear_plan(&spot); }

CREW_RECORD* MACHINE_UNIT::crew_places(int* count) {
  *count = 1;
  return crew;
}

int PARA_UNIT::is_pickable() { return 0; }

int CRATE_UNIT::order_move(const ORDER_ENTRY*) { return 0; }
int MACHINE_UNIT::order_move(const ORDER_ENTRY*) { return 0; }
int PARA_UNIT::order_move(const ORDER_ENTRY*) { return 0; }
