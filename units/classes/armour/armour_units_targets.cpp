// The turreted armour's target scan: one pass over the units near the vehicle chooses the
// main weapon's target by preference and distance and the hull weapon's by distance and
// hull arc, then spaces the next scan by a drawn delay.
#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "units/classes/armour/armour_units.h"
#include "units/combat/combat.h"
#include "units/movement/move_geometry.h"
#include "units/unit_services.h"
#include "world/descriptions/units/weapon_record.h"
#include "world/map/unit_collections.h"
#include "world/players/line_of_fire.h"

namespace {
constexpr int64_t NO_SCORE = -11111111;
constexpr int64_t BEYOND_RANGE_PENALTY = 100000;
// The square searched reaches about 3 cells beyond the main weapon's limit; a larger one
// than the map adds nothing.
constexpr int64_t SEARCH_SIZE_MAX = 2 * 256;

int32_t preference(const UNIT* shooter, const UNIT* target) {
  const int32_t type = target->description->target_type;
  return type >= 0 && type < TARGET_TYPES_MAX ? shooter->description->attack_pref[type] : 0;
}

// One weapon's view of the scan: its limits and its best candidate so far.
struct WEAPON_SCAN {
  bool armed;          // has ammunition and a limit above 0 (the score divides by it)
  int64_t range, dead_zone, limit;
  bool line;           // its shot needs a clear line of fire
  UNIT* current;
  UNIT* best;
  int64_t best_score;
};

WEAPON_SCAN weapon_scan(const ARMOUR_UNIT* unit, int w, int extra) {
  WEAPON_SCAN s{};
  s.range = armour_range(unit, w);
  s.dead_zone = armour_dead_zone(unit, w);
  s.limit = s.range + extra;
  s.armed = armour_has_ammo(unit, w) && s.limit > 0;
  s.line = armour_needs_line(armour_weapon(unit, w)) != 0;
  s.current = unit->weapon_target[w];
  s.best_score = NO_SCORE;
  return s;
}

void raise_timer(uint16_t* timer, int64_t delay) {
  if (delay > 65535) delay = 65535;
  if (delay > *timer) *timer = uint16_t(delay);
}
}  // namespace

void TURRET_UNIT::choose_targets(int extra0, int extra1, int whole_arc) {
  armour_choose_targets(this, false, extra0, extra1, whole_arc);
}

// The gun laid by the hull: immobile, or moving without the whole arc, its main gun takes
// targets straight ahead only and its hull weapon within one step; otherwise both look
// all round. Its main-gun score also weighs the direction.
void armour_choose_targets(ARMOUR_UNIT* unit, bool hull_laid, int extra0, int extra1, int whole_arc) {
  UNIT** weapon_target = unit->weapon_target;
  const uint8_t owner = unit->owner, facing = unit->facing;
  const bool had_none = !weapon_target[0] && !weapon_target[1];
  for (int w = 0; w < 2; ++w)
    if (weapon_target[w] && !weapon_target[w]->is_attackable_by(owner)) {
      weapon_target[w] = nullptr;
      unit->rescan_timer = 0;
    }
  if (unit->rescan_timer) return;
  const bool all_round = !unit->immobile && (!(unit->flags & UF_MOVING) || whole_arc);
  const int hull_arc = all_round ? 17 : 1;
  const int main_arc = all_round ? 17 : 0;
  WEAPON_SCAN s0 = weapon_scan(unit, 0, extra0), s1 = weapon_scan(unit, 1, extra1);
  if (!armour_has_ammo(unit, 0) && !armour_has_ammo(unit, 1) && ((random_sync_step() >> 16) & 7) == 0)
    unit->say_default(4);

  const int32_t px = unit->pixel_x(), py = unit->pixel_y();
  int64_t size = (s0.limit + 112) >> 4;
  size = size < 0 ? 0 : size > SEARCH_SIZE_MAX ? SEARCH_SIZE_MAX : size;
  int64_t nearest = INT32_MAX;
  for (UNIT* u = units_near_cell(unit->cell_x, unit->cell_y, int(size)); u; u = u->collection_link) {
    if (!u->is_attackable_by(owner)) continue;
    int32_t tx = 0, ty = 0;
    const int64_t d = u->distance_to(px, py, &tx, &ty);
    if (d < nearest) nearest = d;
    bool line_known_clear = false, skip_hull = false;
    const int a = facing_distance(vector_facing(tx - px, ty - py), facing);
    if (s0.armed && d >= s0.dead_zone && d <= s0.limit && (!hull_laid || a <= main_arc)) {
      const int64_t pref = int64_t(preference(unit, u)) + 256;
      int64_t score = hull_laid ? (((((s0.limit - d) << 16) / s0.limit) * (18 - a)) >> 4) * pref >> 9
                                : (pref * (((s0.limit - d) << 16) / s0.limit)) >> 9;
      if (u == s0.current) score += score >> 3;
      if (d > s0.range) score -= BEYOND_RANGE_PENALTY;
      if (score > s0.best_score) {
        if (!s0.line || line_of_fire_clear(px, py, tx, ty)) {
          s0.best = u;
          s0.best_score = score;
          line_known_clear = s0.line;
        } else {
          // Blocked for the main gun: the hull weapon tries only when its shot needs no line.
          skip_hull = !(s1.armed && !s1.line);
        }
      }
    }
    if (skip_hull || !s1.armed || d > s1.limit) continue;
    if (a > hull_arc) continue;
    int64_t score = ((((s1.limit - d) << 16) / s1.limit) * (18 - a)) >> 4;
    if (u == s1.current) score += score >> 3;
    if (d <= s1.range && d < s1.dead_zone) score >>= 2;
    if (d > s1.range) score -= BEYOND_RANGE_PENALTY;
    if (score > s1.best_score && (!s1.line || line_known_clear || line_of_fire_clear(px, py, tx, ty))) {
      s1.best = u;
      s1.best_score = score;
    }
  }
  weapon_target[0] = s0.best;
  weapon_target[1] = s1.best;
  const WEAPON_BURST* burst = unit->weapon_burst;
  if ((had_none && weapon_target[1]) || (weapon_target[0] && burst[0].timer == 0 && burst[1].timer == 0))
    unit->say_default(0);

  const int64_t base = unit->description->scan_delay;
  if (nearest <= 2 * s0.limit) {
    unit->flags &= uint16_t(~UF_NO_ENEMY_NEAR);
    raise_timer(&unit->rescan_timer, int64_t((random_sync_step() >> 16) & 15) + base);
  } else {
    unit->flags |= UF_NO_ENEMY_NEAR;
    raise_timer(&unit->rescan_timer, int64_t((random_sync_step() >> 16) & 31) + 2 * base);
  }
}
