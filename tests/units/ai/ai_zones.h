// The computer player's shared records in the AI tests on the test map: zones drawn as
// rectangles and cleared again, the mission groups and zone counts emptied, and the last
// order a think queued.
#pragma once
#include <cstdint>
#include <cstring>

#include "game/census.h"
#include "game/mission/mission_groups.h"
#include "units/unit_orders.h"
#include "world/map/map_state.h"
#include "world/map/zones.h"

namespace ai_test {

// Cells x0 .. x1, y0 .. y1 belong to the zone; the zone records are recomputed.
inline void zone_rect(int zone, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      uint32_t& f = g_map.flags[map_cell_index(x, y)];
      f = (f & ~CELL_ZONE_MASK) | uint32_t(zone) << CELL_ZONE_SHIFT;
    }
  for (int z = 0; z < MAP_ZONE_RECORDS; ++z) compute_zone_extents(map_zone(uint32_t(z)));
}

// Every cell out of the zones; the zone records are recomputed.
inline void clear_zones() {
  for (uint32_t& f : g_map.flags) f &= ~CELL_ZONE_MASK;
  for (int z = 0; z < MAP_ZONE_RECORDS; ++z) compute_zone_extents(map_zone(uint32_t(z)));
}

// No mission group set and no unit counted in a zone.
inline void clear_groups_and_counts() {
  for (int g = 0; g < MIS_GROUP_COUNT; ++g) g_mis_groups[g] = MIS_GROUP{};
  std::memset(g_census_zone_counts, 0, sizeof g_census_zone_counts);
}

// The last order queued in the ring, code 0 when empty.
inline ORDER_ENTRY last_order(const UNIT* u) {
  if (u->orders.head == u->orders.tail) return ORDER_ENTRY{0, {}};
  return u->orders.entries[(u->orders.tail + ORDER_RING_SIZE - 1) % ORDER_RING_SIZE];
}

}  // namespace ai_test
