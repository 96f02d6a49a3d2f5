// Dispatch on the building layer: 1 to 32 a bridge site, 33 to 232 a house site.
#include "world/land/buildings/building_queries.h"

#include "world/effects/effect_pools.h"
#include "world/land/buildings/building_sites.h"

namespace {

// Each query asks building_at for the kind of building and the site behind the byte in
// g_map.buildings, then passes the site to the bridge or house function. Both tables share that
// one byte, so the ranges must not overlap. Repair reaches bridges only; a house answers 0 there.
enum BUILDING { BUILDING_NONE, BUILDING_BRIDGE, BUILDING_HOUSE };

// The building on a cell and its site; a value naming an unused site counts as none.
BUILDING building_at(int x, int y, int* site) {
  if (!map_cell_on_map(x, y)) return BUILDING_NONE;
  int value = g_map.buildings[map_cell_index(x, y)];
  if (value >= 1 && value <= BRIDGE_SITES) {
    *site = value - 1;
    // The layer byte alone is not enough: the site must also be in use in its table.
    return bridge_site_used(*site) ? BUILDING_BRIDGE : BUILDING_NONE;
  }
  // House values start right after the bridges: 40 is house site 7, and 232 is site 199, the last.
  if (value >= 1 + BRIDGE_SITES && value < 1 + BRIDGE_SITES + HOUSE_SITES) {
    *site = value - 1 - BRIDGE_SITES;
    return house_site_used(*site) ? BUILDING_HOUSE : BUILDING_NONE;
  }
  return BUILDING_NONE;
}

}  // namespace

int building_impact_at(int32_t x, int32_t y, SHOT_RECORD* shot) {
  // Callers can tell the two failures apart: 0 is a point off the map, -1 a cell without a
  // building.
  if (x < 0 || y < 0) return 0;
  int cx = x >> 5, cy = y >> 5;
  if (cx >= g_map.width || cy >= g_map.height) return 0;
  int site = 0;
  switch (building_at(cx, cy, &site)) {
    case BUILDING_BRIDGE: return bridge_impact(site, shot);
    case BUILDING_HOUSE: return house_impact(site, shot);
    default: return -1;
  }
}

int building_impact(SHOT_RECORD* shot) {
  // Without a shot the point stays at -1, which gives the answer for off the map.
  int x = -1, y = -1;
  if (shot) shot_position(shot, &x, &y);
  return building_impact_at(x, y, shot);
}

void building_cell_seen(int x, int y, uint32_t sides) {
  int site = 0;
  switch (building_at(x, y, &site)) {
    case BUILDING_BRIDGE: bridge_seen(site, x, y, sides); break;
    case BUILDING_HOUSE: house_seen(site, x, y, sides); break;
    default: break;
  }
}

int needs_repair_at_cell(int x, int y) {
  int site = 0;
  return building_at(x, y, &site) == BUILDING_BRIDGE ? bridge_needs_repair(site) : 0;
}

int repair_step_at_cell(int x, int y) {
  int site = 0;
  return building_at(x, y, &site) == BUILDING_BRIDGE ? bridge_repair_step(site) : 0;
}

int building_destroyed_at_cell(int x, int y) {
  int site = 0;
  switch (building_at(x, y, &site)) {
    case BUILDING_BRIDGE: return bridge_destroyed(site);
    case BUILDING_HOUSE: return house_destroyed(site);
    default: return 1;
  }
}
