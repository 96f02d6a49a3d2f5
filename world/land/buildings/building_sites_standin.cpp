// Stand-in until the houses are built: no house site is in use.
#include "world/land/buildings/building_sites.h"
#include "world/land/buildings/building_queries.h"
#include "world/land/buildings/building_sites_seam.h"

namespace {
HOUSE_SITE_UNIT_FN g_house_site_unit = nullptr;
}

void set_house_site_unit_double(HOUSE_SITE_UNIT_FN fn) { g_house_site_unit = fn; }

int house_site_used(int) { return 0; }
int house_impact(int, SHOT_RECORD*) { return -1; }
void house_seen(int, int, int, uint32_t) {}
int house_destroyed(int) { return 1; }
UNIT* house_site_unit(int site) { return g_house_site_unit ? g_house_site_unit(site) : nullptr; }
void place_houses() {}
