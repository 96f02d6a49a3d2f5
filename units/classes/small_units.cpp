// The small units (crate, emplacement, paratrooper; the soldier in its own file): the
// occupancy mask that follows the owner, the emplacement's crew place and the
// paratrooper that cannot be picked.
#include "units/classes/unit_classes.h"
#include "units/unit_occupancy.h"
#include "world/descriptions/unit_desc.h"
#include "world/players/players.h"

void SMALL_UNIT::set_owner(int player) {
  UNIT::set_owner(player);
  const int side = owner < UNIT_OWNER_NOBODY ? g_players[owner].side : 4;
  occupancy_mask = uint8_t(!description->can_be_crushed || side > 3 ? 15 : 1u << side);
}

SPOT* SMALL_UNIT::occupancy_spot() { return &spot; }
void SMALL_UNIT::mark_plan_cells() { spot_mark_plan(&spot); }
void SMALL_UNIT::clear_plan_cells() { spot_clear_plan(&spot); }

CREW_RECORD* MACHINE_UNIT::crew_places(int* count) {
  *count = 1;
  return crew;
}

int PARA_UNIT::is_pickable() { return 0; }
