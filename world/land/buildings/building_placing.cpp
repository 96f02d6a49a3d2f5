// Loading step 19: the bridges first, then the houses, stamp the map.
#include "world/land/buildings/building_sites.h"
#include "world/map/land_base.h"

void place_bridges_and_houses() {
  place_bridges();
  place_houses();
}
