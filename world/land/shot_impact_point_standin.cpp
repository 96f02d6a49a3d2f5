// Stand-in until the shots are built: a shot's impact point lies off the map.
#include "world/land/building_queries.h"

void shot_impact_point(const SHOT_RECORD*, int32_t* x, int32_t* y) {
  *x = -1;
  *y = -1;
}
