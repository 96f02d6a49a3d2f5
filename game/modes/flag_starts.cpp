// The flag game's start: the sides spread over the usable entry points (each side's
// players close together, the sides far apart, drawn from the synchronised generator in a
// fixed order), every player on an entry point of its side, the flags bound to their
// groups and each player's approach direction. Also a team-mate's reference point.
#include <cmath>

#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "engine/module/error_report.h"
#include "game/modes/cgame_modes.h"
#include "units/unit_table.h"
#include "world/map/map_state.h"
#include "world/map/zones.h"
#include "world/players/players.h"
#include "world/players/sides.h"
#include "world/players/support_groups.h"

namespace {

constexpr const char* TAG = "CGAME_FLAGS";
constexpr int32_t FAILED = -10000000;
constexpr uint8_t FREE_SIDE = 4;
constexpr uint8_t NO_OWNER = 12;

// An entry point's side and owner, kept in its two trailing bytes.
uint8_t& side_of(ENTRY_POINT& e) { return e.trailing[0]; }
uint8_t& owner_of(ENTRY_POINT& e) { return e.trailing[1]; }
bool usable(const ENTRY_POINT& e) { return e.count != 0; }

int32_t distance(const ENTRY_POINT& a, const ENTRY_POINT& b) {
  const int32_t dx = std::abs(a.point_x - b.point_x), dy = std::abs(a.point_y - b.point_y);
  return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

// One further start for side s: the free usable entry point far from the other sides and
// near its own, visited from a random index; -1 when none is free.
int pick(uint8_t s, int32_t* score) {
  const int first = int(random_sync_step() >> 16 & 15);
  int best = -1;
  int32_t best_score = FAILED;
  for (int k = 0; k < ENTRY_POINT_COUNT; ++k) {
    const int e = (first + k) & 15;
    ENTRY_POINT& candidate = g_entry_points[e];
    if (!usable(candidate) || side_of(candidate) != FREE_SIDE) continue;
    int32_t sum = 0;
    for (ENTRY_POINT& taken : g_entry_points) {
      if (!usable(taken) || side_of(taken) == FREE_SIDE) continue;
      const int32_t d = distance(candidate, taken);
      sum += side_of(taken) == s ? -d : d;
    }
    if (sum > best_score) best_score = sum, best = e;
  }
  *score = best_score;
  return best;
}

// n - 1 further starts of side s; their summed scores, FAILED when one pick fails.
int32_t pick_further(uint8_t s, int n) {
  int32_t total = 0;
  for (int i = 1; i < n; ++i) {
    int32_t score = 0;
    const int e = pick(s, &score);
    if (e < 0) return FAILED;
    side_of(g_entry_points[e]) = s;
    total += score;
  }
  return total;
}

void undo_side(uint8_t s) {
  for (ENTRY_POINT& e : g_entry_points)
    if (side_of(e) == s) side_of(e) = FREE_SIDE;
}

void random_side_order(uint8_t order[FLAG_SIDES]) {
  bool placed[FLAG_SIDES] = {};
  for (int n = 0; n < FLAG_SIDES;) {
    const uint8_t s = uint8_t(random_sync_step() >> 16 & 3);
    if (placed[s]) continue;
    placed[s] = true;
    order[n++] = s;
  }
  for (int i = 0; i < FLAG_SIDES; ++i)
    for (int j = i + 1; j < FLAG_SIDES; ++j)
      if (g_sides[order[j]].members > g_sides[order[i]].members) {
        const uint8_t t = order[i];
        order[i] = order[j];
        order[j] = t;
      }
}

// The approach direction 0 .. 7 of an approach point seen from the map centre.
uint8_t approach_direction(const ENTRY_POINT& e) {
  const float pi = 3.1415925f;
  const float two_pi = 2.0f * pi;
  const float a = float(math_atan2(double(e.point_y - g_map.height / 2), double(e.point_x - g_map.width / 2)));
  const float turns = (a + two_pi) / two_pi * 8.0f + 0.5f;
  return uint8_t(int32_t(turns) & 7);
}

}  // namespace

void allocate_flag_sides() {
  uint8_t order[FLAG_SIDES];
  random_side_order(order);
  for (uint8_t s : order) {
    const int n = g_sides[s].members;
    if (n == 0) return;
    int winner = -1;
    int32_t best = 0;
    for (int e = 0; e < ENTRY_POINT_COUNT; ++e) {
      ENTRY_POINT& first = g_entry_points[e];
      if (!usable(first) || side_of(first) != FREE_SIDE) continue;
      side_of(first) = s;
      const int32_t total = pick_further(s, n);
      undo_side(s);
      if (winner < 0 || total > best) winner = e, best = total;
    }
    if (winner < 0) return;
    side_of(g_entry_points[winner]) = s;
    pick_further(s, n);
  }
}

int cgame_flags::setup_starts() {
  clear_statistics();
  for (int32_t& e : start_entry) e = 0;
  for (int i = 0; i < FLAG_OBJECTS; ++i) group_of_flag[i] = flag_owner[i] = -1;
  group_count = 0;
  for (ENTRY_POINT& e : g_entry_points) set_object_zone(&e);
  allocate_flag_sides();
  for (int p = 0; p < CGAME_PLAYERS; ++p) {
    const uint8_t state = g_players[p].state;
    if (state != PLAYER_HUMAN && state != PLAYER_COMPUTER) continue;
    int found = -1;
    for (int e = 0; e < ENTRY_POINT_COUNT && found < 0; ++e)
      if (side_of(g_entry_points[e]) == g_players[p].side && owner_of(g_entry_points[e]) == NO_OWNER) found = e;
    if (found < 0) {
      report_error(TAG, "No enough flags.");
      return 0;
    }
    owner_of(g_entry_points[found]) = uint8_t(p);
    start_entry[p] = found;
  }
  countdown = -1;
  for (ENTRY_POINT& e : g_entry_points)
    if (owner_of(e) == NO_OWNER) side_of(e) = FREE_SIDE;
  return 1;
}

int cgame_flags::bind_groups() {
  cgame::bind_groups();
  for (uint32_t& f : side_flags) f = 0;
  for (int g = 0; g < group_count; ++g)
    for (int i = 0; i < FLAG_OBJECTS; ++i) {
      if (!(uint32_t(groups[g].flags) >> i & 1)) continue;
      if (group_of_flag[i] >= 0 && group_of_flag[i] != g) report_error(TAG, "Object %i belong to two groups !!!", i);
      group_of_flag[i] = g;
    }
  for (int p = 0; p < CGAME_PLAYERS; ++p)
    g_players[p].home_direction = approach_direction(g_entry_points[start_entry[p] & 15]);
  return 1;
}

int team_reference_point(int player, int32_t* cell_x, int32_t* cell_y) {
  if (player < 0 || player >= CGAME_PLAYERS) return 0;
  for (ENTRY_POINT& e : g_entry_points)
    if (owner_of(e) == player) {
      *cell_x = e.border_x;
      *cell_y = e.border_y;
      return 1;
    }
  return 0;
}
