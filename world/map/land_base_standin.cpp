// Stand-ins until the land-object kinds load their graphics: nothing to load or stamp.
#include "world/map/land_base.h"

void place_bridges_and_houses() {}
