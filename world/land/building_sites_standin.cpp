// Stand-in until the bridges and houses are built: no site is in use.
#include "world/land/building_sites.h"
#include "world/land/building_queries.h"
#include "world/land/building_sites_seam.h"

namespace {
// Answers the bridge and house queries with constants, as for a map without either: impacts give
// -1, the destroyed tests give 1. The house unit alone can vary, through a function set
// beforehand; with none set it is null.
HOUSE_SITE_UNIT_FN g_house_site_unit = nullptr;
}

void set_house_site_unit_double(HOUSE_SITE_UNIT_FN fn) { g_house_site_unit = fn; }

int bridge_site_used(int) { return 0; }
int house_site_used(int) { return 0; }
int bridge_impact(int, SHOT_RECORD*) { return -1; }
int house_impact(int, SHOT_RECORD*) { return -1; }
void bridge_seen(int, int, int, uint32_t) {}
void house_seen(int, int, int, uint32_t) {}
int bridge_needs_repair(int) { return 0; }
int bridge_repair_step(int) { return 0; }
int bridge_destroyed(int) { return 1; }
int house_destroyed(int) { return 1; }
UNIT* house_site_unit(int site) { return g_house_site_unit ? g_house_site_unit(site) : nullptr; }
void draw_bridges() {}
// Writing no record is a success, since 0 would tell of a write that fell short.
int write_bridge_records(SYSFILE*) { return 1; }
