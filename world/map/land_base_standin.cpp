// Stand-ins until the land-object kinds load their graphics: nothing to load or stamp.
#include "world/map/land_base.h"

int load_land_objects() { return 1; }
void unload_land_objects() {}
void place_bridges_and_houses() {}
