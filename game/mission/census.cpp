// The census: the counters of the groups, the player rows and the zones, recounted every
// 64 ticks from the units, the wings' loads and the support still to come.
#include "game/census.h"

#include <cstring>

#include "game/mission/mission_groups.h"
#include "units/unit_table.h"
#include "world/map/zones.h"
#include "world/players/players_services.h"
#include "world/players/support_groups.h"

// Rebuilds its totals from zero instead of tracking changes. census_recount clears the groups,
// rows and zones, then asks living units, air wings and pending support to report. The
// census_count functions add to the group and to the player row independently, so a number out of
// range on one side still counts on the other. group_sum and row_sum then add up the counters that
// a mask picks.
CENSUS g_census;
uint32_t g_census_zone_counts[CENSUS_PLAYERS][CENSUS_ZONES] = {};

namespace {
CENSUS_ROW* row_of(int player) { return player >= 0 && player < CENSUS_ROWS ? &g_census.rows[player] : nullptr; }
}  // namespace

void census_count_unit(int player, int group, int zone) {
  // A zone outside the row drops the unit altogether, from the plain unit totals too, not just
  // from the zone counts.
  if (zone < 0 || zone >= CENSUS_ROW_ZONES) return;
  if (MIS_GROUP* g = mission_group(group)) {
    ++g->census_units;
    ++g->census_zone[zone];
  }
  if (CENSUS_ROW* row = row_of(player)) {
    ++row->units;
    ++row->zone_units[zone];
    ++g_map_zones[zone].unit_counts[player];
    // This table has its own bounds, so a row or zone that the census row accepts may still have
    // no cell here.
    if (player < CENSUS_PLAYERS && zone < CENSUS_ZONES) ++g_census_zone_counts[player][zone];
  }
}

void census_count_weapon(int player, int group) {
  if (MIS_GROUP* g = mission_group(group)) ++g->census_weapons;
  if (CENSUS_ROW* row = row_of(player)) ++row->weapons;
}

void census_count_pending(int player, int group, int n) {
  if (MIS_GROUP* g = mission_group(group)) g->census_pending = uint16_t(g->census_pending + n);
  if (CENSUS_ROW* row = row_of(player)) row->pending = uint16_t(row->pending + n);
}

void census_count_queued(int player, int group, int n) {
  if (MIS_GROUP* g = mission_group(group)) g->census_queued = uint16_t(g->census_queued + n);
  if (CENSUS_ROW* row = row_of(player)) row->queued = uint16_t(row->queued + n);
}

void census_recount() {
  // The counters are only ever added to, so all of them must be cleared before the first report or
  // the last count would be counted again.
  std::memset(&g_census, 0, sizeof g_census);
  std::memset(g_census_zone_counts, 0, sizeof g_census_zone_counts);
  for (MAP_ZONE& zone : g_map_zones) std::memset(zone.unit_counts, 0, sizeof zone.unit_counts);
  for (MIS_GROUP& g : g_mis_groups) {
    g.census_units = g.census_weapons = g.census_queued = g.census_pending = 0;
    std::memset(g.census_zone, 0, sizeof g.census_zone);
  }
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->is_alive()) u->report_census();
  air_wings_report_census();
  count_pending_support();
}

int32_t row_sum(int player, uint32_t mask) {
  const CENSUS_ROW* row = row_of(player);
  if (!row) return 0;
  int32_t sum = 0;
  // The mask bits combine: with 3 units and 4 queued, mask 5 gives 7.
  if (mask & 1) sum += row->units;
  if (mask & 2) sum += row->weapons;
  if (mask & 4) sum += row->queued;
  if (mask & 8) sum += row->pending;
  return sum;
}
