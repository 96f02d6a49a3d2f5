// Stand-in until the census is built: no unit has been counted.
#include "game/census.h"

uint32_t g_census_zone_counts[CENSUS_PLAYERS][CENSUS_ZONES] = {};
