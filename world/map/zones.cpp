// Zone records and the random picks over zones, all from the synchronised generator.
#include "world/map/zones.h"

#include "engine/maths/random.h"
#include "game/census.h"
#include "units/unit_services.h"
#include "world/map/map_state.h"
#include "world/players/sides.h"
#include "world/players/support_groups.h"

// Holds the zone records and draws random cells from them. compute_zone_extents scans the map for
// a zone's box, centre and count; the picks then draw inside these boxes and check each cell with
// cell_zone, so the extents must be computed first. The pick_zone_cell functions share
// pick_in_pair and differ in their cell test and number of tries. Each draw advances the
// synchronised generator, so changing the number or order of draws changes later results too.
MAP_ZONE g_map_zones[MAP_ZONE_RECORDS];

namespace {

int r15() { return random_value_of(random_sync_step()); }

// min + ((max - min + 1) x r15 >> 15) from one generator step.
int draw_between(int32_t low, int32_t high) {
  // With low 10, high 13 and r15 16384, 4 x 16384 >> 15 is 2, giving 12; r15 32767 gives 13, so
  // both ends can be drawn. The 64-bit product cannot overflow for wide ranges.
  return (int)(low + (((int64_t)high - low + 1) * r15() >> 15));
}

enum PICK_VARIANT { PICK_PLAIN, PICK_MORE };

template <class TEST>
int pick_in_pair(ZONE_PAIR pair, int* out_x, int* out_y, PICK_VARIANT variant, TEST accept) {
  const uint8_t zones[2] = {pair.a, pair.b};
  MAP_ZONE* records[2] = {map_zone(pair.a), map_zone(pair.b)};
  // A pair naming one zone twice counts it twice: 50 cells give 200 tries.
  int64_t tries = 2 * ((int64_t)records[0]->cell_count + records[1]->cell_count);
  if (variant == PICK_PLAIN && tries < 1) return 0;
  // The extra try lets a pair with no counted cells, such as zone 0 twice, still draw; the plain
  // variant gives up on it without touching the generator.
  if (variant == PICK_MORE) ++tries;
  for (int64_t t = 0; t < tries; ++t) {
    if (!records[0]->valid && !records[1]->valid) return 0;
    // One generator bit chooses the first zone, whatever the zones' sizes.
    int w = (random_sync_step() >> 16) & 1;
    uint32_t redraws = 0;
    for (;;) {
      const MAP_ZONE* zone = records[w];
      *out_x = draw_between(zone->min_x, zone->max_x);
      *out_y = draw_between(zone->min_y, zone->max_y);
      // The box may hold cells of other zones, so a miss is redrawn. The 4097th miss ends the try,
      // and redraws above the cap then tells this exit from a match.
      if (cell_zone(*out_x, *out_y) == (int)zones[w] || ++redraws > ZONE_REDRAW_CAP) break;
      // Switching zones after a miss keeps an empty zone, whose box is just cell (0, 0), from
      // using up the whole try.
      w ^= 1;
    }
    if (redraws > ZONE_REDRAW_CAP) continue;
    if (accept(*out_x, *out_y)) return 1;
  }
  return 0;
}

// Zones beyond the census table count as having no units.
uint32_t census_count(int player, uint32_t zone) { return zone < CENSUS_ZONES ? g_census_zone_counts[player][zone] : 0; }

bool any_units(uint16_t mask, ZONE_PAIR pair) {
  for (int i = 0; i < CENSUS_PLAYERS; ++i)
    if ((mask >> i & 1) && census_count(i, pair.a) + census_count(i, pair.b) > 0) return true;
  return false;
}

}  // namespace

MAP_ZONE* map_zone(uint32_t zone) { return &g_map_zones[zone < MAP_ZONE_NONE ? zone : MAP_ZONE_NONE]; }

int cell_zone(int x, int y) {
  if (!map_cell_on_map(x, y)) return -1;
  return (int)((g_map.flags[map_cell_index(x, y)] & CELL_ZONE_MASK) >> CELL_ZONE_SHIFT);
}

void compute_zone_extents(MAP_ZONE* zone) {
  // The zone number is the record's position in g_map_zones, so a copy of a record cannot be
  // passed. The unsigned cast also turns away positions before the table.
  uint32_t z = (uint32_t)(zone - g_map_zones);
  if (z >= (uint32_t)MAP_ZONE_RECORDS) return;
  uint16_t mid_x = (uint16_t)(g_map.width / 2), mid_y = (uint16_t)(g_map.height / 2);
  // Zone 0 gets a fixed box without a scan, 4 to 123 on a map 128 wide, and its cell_count is not
  // written.
  if (z == 0) {
    zone->valid = 1;
    zone->centre_x = mid_x, zone->centre_y = mid_y;
    zone->min_x = zone->min_y = 4;
    zone->max_x = g_map.width - 5, zone->max_y = g_map.height - 5;
    return;
  }
  // Start values beyond the map's coordinates, so the first matching cell replaces all four.
  int32_t min_x = 10000, min_y = 10000, max_x = -10000, max_y = -10000;
  uint32_t count = 0;
  int64_t sum_x = 0, sum_y = 0;
  for (int y = MAP_BORDER_RINGS; y < g_map.height - MAP_BORDER_RINGS; ++y) {
    for (int x = MAP_BORDER_RINGS; x < g_map.width - MAP_BORDER_RINGS; ++x) {
      if (cell_zone(x, y) != (int)z) continue;
      ++count;
      sum_x += x, sum_y += y;
      if (x < min_x) min_x = x;
      if (x > max_x) max_x = x;
      if (y < min_y) min_y = y;
      if (y > max_y) max_y = y;
    }
  }
  // The census keeps the unit counters.
  zone->cell_count = count;
  if (count == 0) {
    zone->valid = 0;
    zone->centre_x = mid_x, zone->centre_y = mid_y;
    zone->min_x = zone->min_y = zone->max_x = zone->max_y = 0;
    return;
  }
  zone->valid = 1;
  // The mean is rounded down and need not lie in the zone: a ring-shaped zone has its centre in
  // the hole.
  zone->centre_x = (uint16_t)(sum_x / count), zone->centre_y = (uint16_t)(sum_y / count);
  zone->min_x = min_x, zone->min_y = min_y, zone->max_x = max_x, zone->max_y = max_y;
}

int pick_zone_cell_walkable(ZONE_PAIR pair, int* out_x, int* out_y, int player) {
  return pick_in_pair(pair, out_x, out_y, PICK_PLAIN, [player](int x, int y) { return cell_passable_for(x, y, player); });
}

int pick_zone_cell_passable(ZONE_PAIR pair, int* out_x, int* out_y, int player, int mode) {
  return pick_in_pair(pair, out_x, out_y, PICK_PLAIN,
                      [player, mode](int x, int y) { return cell_passable_in_mode(x, y, player, mode); });
}

int pick_zone_cell_open(ZONE_PAIR pair, int* out_x, int* out_y) {
  return pick_in_pair(pair, out_x, out_y, PICK_PLAIN, [](int x, int y) { return cell_not_walled(x, y); });
}

int pick_zone_cell_passable_more(ZONE_PAIR pair, int* out_x, int* out_y, int player, int mode) {
  return pick_in_pair(pair, out_x, out_y, PICK_MORE,
                      [player, mode](int x, int y) { return cell_passable_in_mode(x, y, player, mode); });
}

int pick_zone_cell_open_more(ZONE_PAIR pair, int* out_x, int* out_y) {
  return pick_in_pair(pair, out_x, out_y, PICK_MORE, [](int x, int y) { return cell_not_walled(x, y); });
}

void pick_cell_near(int x, int y, int radius, int, int* out_x, int* out_y) {
  *out_x = x, *out_y = y;
  int64_t r = radius;
  // No interior cell in the square: nothing to find.
  bool reaches = r >= 0 && x - r <= g_map.width - 5 && x + r >= 4 && y - r <= g_map.height - 5 && y + r >= 4;
  if (!reaches) return;
  // After 65536 failed draws the given cell stands, even if it is not interior.
  for (uint32_t draws = 0; draws < ZONE_REDRAW_CAP * 16; ++draws) {
    int cx = (int)(x - r + ((2 * r + 1) * r15() >> 15));
    int cy = (int)(y - r + ((2 * r + 1) * r15() >> 15));
    if (map_cell_interior(cx, cy)) {
      *out_x = cx, *out_y = cy;
      return;
    }
  }
}

int zone_pair_has_units(ZONE_PAIR pair, int mode, int player, int friends_flag, int enemies_flag) {
  // A player outside 0 to 12 gets empty masks: the friends question then answers 0 and the enemies
  // question 1.
  uint16_t allies = player >= 0 && player <= 12 ? g_ally_masks[player] : 0;
  uint16_t enemies = player >= 0 && player <= 12 ? g_enemy_masks[player] : 0;
  // The friends flag wins when mode holds both.
  if (mode & friends_flag) return any_units(allies, pair) ? 1 : 0;
  if (mode & enemies_flag) return any_units(enemies, pair) ? 0 : 1;
  return 1;
}

void set_object_zone(ENTRY_POINT* entry) {
  // The interior test comes first because cell_zone also answers for border cells, and its -1 off
  // the map would be stored as 255.
  int zone = map_cell_interior(entry->point_x, entry->point_y) ? cell_zone(entry->point_x, entry->point_y) : 0;
  entry->zone = (uint8_t)zone;
  if (zone == 0) entry->count = 0;
  entry->spare = 0;
  entry->trailing[0] = 4;
  entry->trailing[1] = 12;
}
