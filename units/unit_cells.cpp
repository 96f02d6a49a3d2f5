// The units' cell tests: blocked quarters, impassable cells, believed mines and the
// occupancy counters (a cell off the map passes none of them); the cell kill and the
// search for cover.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "units/unit_services.h"

#include "engine/maths/math.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/map/unit_collections.h"
#include "world/map/zones.h"
#include "world/players/players.h"
#include "world/players/sides.h"

namespace {
// Answers whether a cell can be entered, stood on or used as cover, from its flags, its packed
// occupancy word and its building entry. The low 16 bits of the occupancy word hold four counters
// of four bits, one per quarter, and this mask selects them. The tests differ in which sources
// they read and whether one bad quarter is enough to fail, so they are not interchangeable. The
// cell kill gathers its units into a list before it changes anything, and the cover search reuses
// the free-quarter test.
constexpr uint32_t kQuarterCounters = 0xFFFFu;

// The player's side bit; none for a player outside the table.
uint32_t side_bit_of(int player) { return player >= 0 && player <= 12 ? g_side_bits[player] : 0; }
// The shift brings the known-mine bits down to meet the side bit. A player outside 0 to 12 has no
// side bit and so believes in no mine.
bool believed_mine(uint32_t flags, int player) { return ((flags >> CELL_MINE_KNOWN_SHIFT) & side_bit_of(player)) != 0; }
// The index is unchecked here; callers test or clamp the coordinates first.
uint32_t flags_at(int x, int y) { return g_map.flags[map_cell_index(x, y)]; }
uint32_t occupancy_at(int x, int y) { return g_map.occupancy[map_cell_index(x, y)]; }
// 0xF in every nibble whose quarter bit is set.
uint32_t quarter_nibbles(uint32_t quarters) {
  uint32_t nibbles = 0;
  // Quarters 0x5 (bits 0 and 2) give 0x0F0F.
  for (int q = 0; q < 4; ++q)
    if (quarters & (1u << q)) nibbles |= 0xFu << (4 * q);
  return nibbles;
}
}  // namespace

uint32_t occupancy_quarter_nibbles(uint32_t quarters) { return quarter_nibbles(quarters & 0xF); }

// One blocked quarter is enough to fail; units on the cell are not considered.
int cell_passable_for(int x, int y, int player) {
  if (!map_cell_on_map(x, y)) return 0;
  const uint32_t f = flags_at(x, y);
  return !(f & (CELL_BLOCKED_QUARTERS | CELL_IMPASSABLE)) && !believed_mine(f, player);
}

int cell_free_and_passable_for(int x, int y, int player) {
  if (!map_cell_on_map(x, y)) return 0;
  return (occupancy_at(x, y) & kQuarterCounters) == 0 && cell_passable_for(x, y, player);
}

int cell_passable_in_mode(int x, int y, int player, int mode) {
  if (!map_cell_on_map(x, y)) return 0;
  const uint32_t f = flags_at(x, y);
  if ((f & CELL_BLOCKED_QUARTERS) || believed_mine(f, player)) return 0;
  // Mode 1 alone refuses impassable cells; every other mode lets them through.
  return mode == 1 ? !(f & CELL_IMPASSABLE) : 1;
}

int cell_enterable_by(int x, int y, int player, int whole_cell) {
  if (!map_cell_on_map(x, y)) return 0;
  const uint32_t f = flags_at(x, y);
  if ((f & CELL_BLOCKED_QUARTERS) || believed_mine(f, player)) return 0;
  // A whole-cell unit needs all four quarters empty and a passable cell. For the others the
  // impassable flag is not consulted, and the player's mask selects which occupancy bits count.
  if (whole_cell) return (occupancy_at(x, y) & kQuarterCounters) == 0 && !(f & CELL_IMPASSABLE);
  // Without a player record every occupancy bit blocks, those above the quarter counters included.
  const uint32_t mask = player >= 0 && player < PLAYER_RECORDS ? g_players[player].vehicle_mask : 0xFFFFFFFFu;
  return (occupancy_at(x, y) & mask) == 0;
}

int cell_not_walled(int x, int y) {
  if (!map_cell_on_map(x, y)) return 0;
  const uint32_t f = flags_at(x, y);
  // Unlike the passability tests, this fails on blocked quarters only when all of them are
  // blocked.
  return !(f & CELL_IMPASSABLE) && (f & CELL_BLOCKED_QUARTERS) != CELL_BLOCKED_QUARTERS;
}

int cell_has_free_quarter(int x, int y) {
  if (!map_cell_on_map(x, y)) return 0;
  const uint32_t f = flags_at(x, y);
  if (f & CELL_IMPASSABLE) return 0;
  const uint32_t occupancy = occupancy_at(x, y);
  // A quarter must be free in both words: with quarters 0 and 1 blocked and occupancy 0x0F00,
  // quarter 3 still passes.
  for (int q = 0; q < 4; ++q)
    if (!(f & (1u << q)) && !(occupancy & (0xFu << (4 * q)))) return 1;
  return 0;
}

// Only the asked quarters matter: 0x6 tests flag bits 1 and 2 and occupancy nibbles 0x0FF0. With
// no quarters asked, any cell on the map that is not impassable passes.
int cell_free_for(int x, int y, int quarters) {
  if (!map_cell_on_map(x, y)) return 0;
  const uint32_t f = flags_at(x, y);
  const uint32_t q = uint32_t(quarters) & CELL_BLOCKED_QUARTERS;
  return !(f & CELL_IMPASSABLE) && !(f & q) && !(occupancy_at(x, y) & quarter_nibbles(q));
}

int cell_free_for_drop(int x, int y, int quarters) {
  if (!cell_free_for(x, y, quarters)) return 0;
  return !(flags_at(x, y) & CELL_PONTOON) && g_map.buildings[map_cell_index(x, y)] == 0;
}

int can_stand_on_cell(int x, int y, int player, const UNIT_DESC* description) {
  if (!map_cell_interior(x, y) || !description) return 0;
  const uint32_t f = flags_at(x, y);
  // The class bits are tested in this order and the first match decides; a description with none
  // of them needs a wholly empty, unblocked cell.
  const uint32_t bits = description->flags;
  if (bits & PARA_DESC_CLASS_BIT)
    return !(f & CELL_PONTOON) && g_map.buildings[map_cell_index(x, y)] == 0 && cell_has_free_quarter(x, y);
  if (bits & STATIC_DESC_CLASS_BIT) return cell_has_free_quarter(x, y);
  if (bits & VEHICLE_DESC_CLASS_BIT) return cell_enterable_by(x, y, player, description->whole_cell_flag());
  return (occupancy_at(x, y) & kQuarterCounters) == 0 && !(f & (CELL_BLOCKED_QUARTERS | CELL_IMPASSABLE)) &&
         !believed_mine(f, player);
}

namespace {
// Either the registered cell or the cell under the unit's pixel position counts, as the two can
// differ. Cells are 32 pixels wide, so pixel 70 lies in cell 2.
bool stands_on(const UNIT* unit, int x, int y) {
  return (unit->cell_x == x && unit->cell_y == y) || ((unit->pixel_x() >> 5) == x && (unit->pixel_y() >> 5) == y);
}

// The id finds the unit again and the pointer proves it is the same one, since a kill or deletion
// may affect later candidates.
struct CANDIDATE {
  UNIT_ID id;
  const UNIT* unit;
};

// The units of the 3 x 3 cells around (x, y) that stand on it, in the chain's order.
std::vector<CANDIDATE> units_standing_on(int x, int y) {
  std::vector<CANDIDATE> found;
  for (UNIT* u = units_near_cell(x, y, 3); u; u = u->collection_link)
    if (stands_on(u, x, y)) found.push_back({u->id, u});
  return found;
}

// The candidate's unit while it is still the one that was found.
UNIT* still_there(const CANDIDATE& c) {
  UNIT* u = unit_by_id(c.id);
  return u == c.unit ? u : nullptr;
}
}  // namespace

void kill_units_on_cell(int x, int y, int death_flags, int remove, int player) {
  if (!map_cell_on_map(x, y)) return;
  for (const CANDIDATE& c : units_standing_on(x, y))
    if (UNIT* u = still_there(c); u && u->is_alive()) kill_unit(u, death_flags, player);
  if (!remove) return;
  // Searched afresh, because the kills may have changed who stands here. Units that were already
  // dead are removed too.
  for (const CANDIDATE& c : units_standing_on(x, y))
    if (UNIT* u = still_there(c)) delete_unit(u);
}

// The outputs are written only when a cell is found, so the caller must check the result before
// using them.
int find_nearest_blocking_cell(int x, int y, int radius, int32_t* out_x, int32_t* out_y) {
  // No radius reaches beyond the map's side; a larger one would overflow the bounds.
  if (radius < 0) return 0;
  radius = std::min(radius, int(MAP_SIDE));
  // The square is clipped to stay inside the border rings: x 10 with radius 3 scans 7 to 13 if the
  // map allows, and a centre far outside leaves an empty range.
  const int x0 = std::max(x - radius, MAP_BORDER_RINGS), x1 = std::min(x + radius, g_map.width - MAP_BORDER_RINGS - 1);
  const int y0 = std::max(y - radius, MAP_BORDER_RINGS), y1 = std::min(y + radius, g_map.height - MAP_BORDER_RINGS - 1);
  int best = 10000;
  bool found = false;
  for (int cy = y0; cy <= y1; ++cy)
    for (int cx = x0; cx <= x1; ++cx) {
      if (!(flags_at(cx, cy) & CELL_BLOCKS_FIRE) || !cell_has_free_quarter(cx, cy)) continue;
      const int d = int(math_octagonal(cx - x, cy - y));
      // On equal distance the earlier cell stays, which means the lower y, then the lower x.
      if (d >= best) continue;
      best = d;
      *out_x = cx;
      *out_y = cy;
      found = true;
    }
  return found ? 1 : 0;
}

int unit_cell_zone(const UNIT* unit) { return cell_zone(unit->cell_x, unit->cell_y); }
