// Stand-ins for the building-layer queries until the bridges and houses are built: no
// cell holds a building yet.
#include "world/map/land_base.h"

int building_impact(SHOT_RECORD*) { return -1; }

void building_cell_seen(int, int, uint32_t) {}
