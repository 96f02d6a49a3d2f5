// Target selection: the scoring scans over the unit list (plain, in an arc, and of the
// wings' planes), the noting of attackers and the alarm of the units around.
#include <cmath>
#include <cstdlib>

#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "units/combat/combat.h"
#include "units/movement/move_geometry.h"
#include "units/unit_services.h"
#include "world/descriptions/shot_desc.h"
#include "world/descriptions/units/weapon_record.h"
#include "world/map/map_state.h"
#include "world/players/line_of_fire.h"
#include "world/players/sides.h"

namespace {

// Picks a weapon's target by scoring attackable units, or flying enemy planes, on closeness and
// keeping the best. The unit entries share one path: scan_begins drops a target that can no longer
// be attacked and tests the timer, then scan walks g_unit_table, replaces *current and raises the
// timer. While the timer is above zero no scan runs, so the caller has to count it down. Planes go
// through a separate walk over g_wings. The last two functions write an attacker into the
// retaliation fields of a unit or of the units within two cells.
constexpr int64_t NO_SCORE = -11111111;
// Taken from candidates between maximum and maximum + extra, so that a target within the plain
// range is favoured. With preference 0 a unit at distance 0 scores 256 * 65536 >> 9 = 32768, so
// the penalty is a little under a third of that.
constexpr int32_t OUT_OF_RANGE_PENALTY = 10000;

uint16_t enemies_of(int player) { return player >= 0 && player <= 12 ? g_enemy_masks[player] : 0; }
uint8_t side_bits(int player) { return player >= 0 && player <= 12 ? g_side_bits[player] : 0; }

// Timer := max(timer, delay); a negative delay leaves it, a large one stops at 65535.
void raise_timer(uint16_t* timer, int64_t delay) {
  if (delay > 65535) delay = 65535;
  if (delay > *timer) *timer = uint16_t(delay);
}

// Steps 1 and 2 of the scans: an unattackable current target is dropped with the timer;
// answers whether the scan runs.
bool scan_begins(uint16_t* timer, UNIT* shooter, UNIT** current) {
  // Zeroing the timer together with the lost target lets the search for a replacement run in this
  // same call instead of after the remaining delay.
  if (*current && !(*current)->is_attackable_by(shooter->owner)) {
    *current = nullptr;
    *timer = 0;
  }
  return *timer == 0;
}

// A target type outside the table weighs 0, which scan turns into the neutral factor 256.
int32_t preference(const UNIT* shooter, const UNIT* target) {
  const int32_t type = target->description->target_type;
  return type >= 0 && type < TARGET_TYPES_MAX ? shooter->description->attack_pref[type] : 0;
}

bool line_clear(bool test_line, int32_t px, int32_t py, int32_t tx, int32_t ty) {
  return !test_line || line_of_fire_clear(px, py, tx, ty);
}

// Steps 4 to 7 with the arc's admission and score when half_width is not negative.
int scan(uint16_t* timer, UNIT* shooter, int minimum, int maximum, int test_line, int centre, int half_width,
         UNIT** current, int extra) {
  // Read after scan_begins, so a target dropped there counts as none and finding another returns
  // 1. Switching from a target still held returns 0.
  UNIT* const entry = *current;
  const int64_t limit = int64_t(maximum) + extra;
  // Scores can be negative: a unit right at the limit has closeness 0 and, beyond maximum, ends at
  // -10000. The start value must lie far below that for such a unit to be chosen when nothing
  // better exists.
  int64_t best_score = NO_SCORE;
  UNIT* best = nullptr;
  int64_t nearest = INT32_MAX;
  const int32_t px = shooter->pixel_x(), py = shooter->pixel_y();
  {
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      if (!u->is_attackable_by(shooter->owner)) continue;
      int32_t tx = 0, ty = 0;
      const int64_t d = u->distance_to(px, py, &tx, &ty);
      // Taken before the range and arc tests, so an enemy that is too close or outside the arc
      // still counts as near when the next delay is chosen.
      if (d < nearest) nearest = d;
      // A limit of 0 or less scores nobody (the score divides by it).
      if (limit <= 0 || d < minimum || d > limit) continue;
      // Runs from 65536 at distance 0 down to 0 at the limit. With limit 200 and distance 50 it is
      // (150 << 16) / 200 = 49152, and with preference 0 the plain score is 256 * 49152 >> 9 =
      // 24576.
      const int64_t closeness = ((limit - d) << 16) / limit;
      const int64_t pref = int64_t(preference(shooter, u)) + 256;
      int64_t score;
      if (half_width >= 0) {
        const int difference = facing_distance(vector_facing(tx - px, ty - py), centre & 31);
        // The bound is exclusive, so a half width of 0 admits nobody. Inside the arc the score
        // shrinks with the angle: 8 facings off the centre leaves 24/32, three quarters.
        if (difference >= half_width) continue;
        score = ((closeness * (32 - difference)) >> 5) * pref >> 9;
      } else {
        score = (pref * closeness) >> 9;
      }
      // The held target gets an eighth on top, so a slightly better rival does not make the weapon
      // swing back and forth.
      if (u == *current) score += score >> 3;
      if (d > maximum) score -= OUT_OF_RANGE_PENALTY;
      // The line is tested last, for candidates that would win anyway, which spares the trace for
      // the others. On equal scores the earlier unit in the list stays.
      if (score > best_score && line_clear(test_line, px, py, tx, ty)) {
        best = u;
        best_score = score;
      }
    }
  }
  *current = best;
  const int64_t base = shooter->description->scan_delay;
  // An enemy within twice the limit brings the next scan after scan_delay plus 0 to 15; otherwise
  // the wait is twice scan_delay plus 0 to 31. With scan_delay 20 that is 20 to 35 against 40 to
  // 71.
  if (nearest <= 2 * limit) {
    shooter->flags &= uint16_t(~UF_NO_ENEMY_NEAR);
    raise_timer(timer, int64_t((random_sync_step() >> 16) & 15) + base);
  } else {
    shooter->flags |= UF_NO_ENEMY_NEAR;
    raise_timer(timer, int64_t((random_sync_step() >> 16) & 31) + 2 * base);
  }
  return !entry && *current;
}

// The plane's distance: each difference computed in floating point and truncated.
int64_t plane_distance(int32_t px, int32_t py, const PLANE* plane) {
  return math_octagonal(int64_t(std::trunc(double(plane->x) - double(px))),
                        int64_t(std::trunc(double(plane->y) - double(py))));
}

}  // namespace

int weapon_choose_target_plain(uint16_t* timer, UNIT* shooter, int minimum, int maximum, int test_line, UNIT** current,
                               int extra) {
  if (!scan_begins(timer, shooter, current)) return 0;
  return scan(timer, shooter, minimum, maximum, test_line, 0, -1, current, extra);
}

int weapon_choose_target_arc(uint16_t* timer, UNIT* shooter, int minimum, int maximum, int test_line, int centre,
                             int half_width, UNIT** current, int extra) {
  if (!scan_begins(timer, shooter, current)) return 0;
  // The later raise inside scan takes the larger of the two delays, so this one is a lower bound
  // and not an addition.
  raise_timer(timer, int64_t((random_sync_step() >> 16) & 7) + shooter->description->scan_delay);
  return scan(timer, shooter, minimum, maximum, test_line, centre, half_width < 0 ? 0 : half_width, current, extra);
}

int weapon_choose_target(uint16_t* timer, UNIT* shooter, const WEAPON_RECORD* weapon, UNIT** current, int extra) {
  const int32_t e = shooter->experience;
  return weapon_choose_target_plain(timer, shooter, experience_scaled(weapon->dead_zone, e),
                                    experience_scaled(weapon->range, e), weapon_needs_line(weapon), current, extra);
}

int weapon_choose_target_in_arc(uint16_t* timer, UNIT* shooter, const WEAPON_RECORD* weapon, int centre, int half_width,
                                UNIT** current, int extra) {
  const int32_t e = shooter->experience;
  return weapon_choose_target_arc(timer, shooter, experience_scaled(weapon->dead_zone, e),
                                  experience_scaled(weapon->range, e), weapon_needs_line(weapon), centre, half_width,
                                  current, extra);
}

void weapon_choose_air_target(uint16_t* timer, UNIT* shooter, int minimum, int maximum, PLANE** current, int extra) {
  // Unlike in the unit scans, the held plane is not checked while the timer runs.
  if (*timer != 0) return;
  raise_timer(timer, int64_t((random_sync_step() >> 16) & 7) + shooter->description->scan_delay);
  const int64_t limit = int64_t(maximum) + extra;
  const uint16_t enemies = enemies_of(shooter->owner);
  const int32_t px = shooter->pixel_x(), py = shooter->pixel_y();
  PLANE* best = nullptr;
  // Starting at 0 rejects planes whose penalty outweighs their closeness. With maximum 100 and
  // extra 20, distance 110 gives (10 << 16) / 120 = 5461, less 10000, and is passed over; with
  // extra 60 it gives 20480 - 10000 = 10480 and can win.
  int64_t best_score = 0;
  if (limit > 0) {
    for (WING* wing = g_wings; wing; wing = wing->next) {
      if (wing->owner > 12 || !(enemies >> wing->owner & 1)) continue;
      for (PLANE* plane = wing->planes; plane; plane = plane->next) {
        if (!plane->flying) continue;
        const int64_t d = plane_distance(px, py, plane);
        if (d < minimum || d > limit) continue;
        int64_t score = ((limit - d) << 16) / limit;
        // The old pointer is compared and not followed, so a plane that has left the lists simply
        // earns no bonus.
        if (plane == *current) score += score >> 3;
        if (d > maximum) score -= OUT_OF_RANGE_PENALTY;
        if (score > best_score) {
          best_score = score;
          best = plane;
        }
      }
    }
  }
  *current = best;
}

void UNIT::note_attacker(UNIT*, UNIT* attacker) {
  if (!attacker || owner > 12 || attacker->owner > 12) return;
  // The attacker must be an enemy of this unit's owner and also seen by the owner's side; a hidden
  // shooter is not noted.
  if (!(enemies_of(owner) >> attacker->owner & 1) || !(attacker->team_sight & side_bits(owner))) return;
  retaliation_age = 0;
  // A repeated note about the same attacker refreshes the age but keeps the damage recorded for
  // it.
  if (retaliation_target != attacker) {
    retaliation_target = attacker;
    retaliation_damage = 0;
  }
}

void alert_units_near(UNIT* unit, UNIT* attacker) {
  // The square of 5 by 5 cells is cut to the map's interior, so the cell index below stays valid
  // for a unit near the edge.
  const int x0 = unit->cell_x - 2 < MAP_BORDER_RINGS ? MAP_BORDER_RINGS : unit->cell_x - 2;
  const int y0 = unit->cell_y - 2 < MAP_BORDER_RINGS ? MAP_BORDER_RINGS : unit->cell_y - 2;
  const int x1 = unit->cell_x + 2 > g_map.width - 5 ? g_map.width - 5 : unit->cell_x + 2;
  const int y1 = unit->cell_y + 2 > g_map.height - 5 ? g_map.height - 5 : unit->cell_y + 2;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      for (UNIT* u = unit_by_id(g_map.unit_ids[map_cell_index(x, y)]); u; u = u->next_on_cell)
        if (!(u->flags & UF_DEAD)) u->note_attacker(unit, attacker);
}
