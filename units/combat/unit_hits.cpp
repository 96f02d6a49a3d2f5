// Hits and health: the damage of a hit by hit type, distance, armour and experience, the
// base bodies of take_hit, hit_by_shot, change_health and add_experience.
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "units/combat/combat.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/players/players.h"
#include "world/players/sides.h"

namespace {

// Works out what a hit costs a unit and applies the consequences. hit_by_shot asks take_hit for
// the damage, which measures the distance from the unit's rim and leaves the sum to
// compute_hit_damage; -1 there means a miss, 0 or more a hit. A hit then updates the speech and
// retaliation state, grants experience and hands the loss to damage_unit. change_health applies a
// signed amount and calls kill_unit at zero health.
int32_t clamp32(int64_t v) { return int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

// Damage shifts are 0 or 10 in play; anything else is taken to 0 .. 31.
int shift_of(uint32_t shift) { return shift > 31 ? 31 : int(shift); }

// The three pairs are front, side and rear. With no fixed part the angle between shot and unit
// blends them: 16 is head on and gives front, 8 gives side, 0 is a shot from behind and gives
// rear. With front 256, side 128 and rear 64, angle 12 gives (128 * 4 >> 3) + 128 = 192 and angle
// 4 gives (64 * 4 >> 3) + 64 = 96.
int32_t armour_factor(const ARMOUR_TABLE* armour, int hit, int part, int32_t experience, int direction, int facing) {
  const DESC_PAIR* pairs = (*armour)[hit];
  if (part >= 0) return experience_scaled(pairs[part > 2 ? 2 : part], experience);
  int a = (direction - facing) & 31;
  if (a > 16) a = 32 - a;
  const int64_t front = experience_scaled(pairs[0], experience), side = experience_scaled(pairs[1], experience),
                rear = experience_scaled(pairs[2], experience);
  if (a >= 8) return clamp32(((front - side) * (a - 8) >> 3) + side);
  return clamp32(((side - rear) * a >> 3) + rear);
}

// The "one" mode's chance in per cent: value % 100 unskilled, value / 100 % 100 at 32768.
int64_t hit_chance(int32_t value, const SHOT_RECORD* shot) {
  const int64_t low = value % 100, high = value / 100 % 100;
  const UNIT* shooter = unit_by_id(shot->shooter);
  if (!shooter) return low;
  // For value 8040 low is 40 and high is 80, so a shooter with experience 16384 gets 40 + (40 *
  // 16384 >> 15) = 60.
  return low + (((high - low) * shooter->experience) >> 15);
}

}  // namespace

int compute_hit_damage(UNIT* unit, int32_t distance, int facing, int32_t experience, const ARMOUR_TABLE* armour,
                       int part, SHOT_RECORD* shot, int* explosion, int test) {
  *explosion = -1;
  const SHOT_DESC* desc = shot->description;
  const HIT_TYPE& h = shot_hit_type(desc);
  const int hit = desc ? desc->hit_type : -1;
  if (h.mode == HIT_MODE_AIR || hit < 0 || hit >= HIT_TYPES_MAX) return -1;
  if (distance < 0) distance = 0;
  // With distance at least 0, passing this test means range is at least 1, which the division by
  // it further down relies on.
  if (distance >= h.range) return -1;
  // Set before the hit roll, so a shot that then misses in the "one" mode still reports this
  // explosion.
  if (distance < 1) *explosion = unit->description->radial_explosion;
  const bool is_target = unit->id == shot->target && shot->target != 0;
  int64_t d = shot->damage;
  if (h.mode != HIT_MODE_ONE) {
    // Falls off with distance in whole steps; a step below 1 counts as 1.
    const int64_t step = h.falloff_step < 1 ? 1 : h.falloff_step;
    // With damage 100, range 32, step 8 and distance 20: 2000 / 8 * 8 / 32 = 62 is taken off and
    // 38 remain.
    d = d - ((d * distance / step) * step) / h.range;
    if (!is_target && h.mode == HIT_MODE_ONE2X) d /= 2;
    if (is_target && h.value != 0 && distance == 0) *explosion = unit->description->directed_explosion;
  } else {
    // 25 / 8192 equals 100 / 32768, so a draw of 16384 becomes a roll of 50. A roll equal to the
    // chance hits.
    const int64_t roll = (int64_t(random_sync()) * 25) >> 13;
    if (roll > hit_chance(h.value, shot)) return -1;
  }
  // The armour factor has 8 fraction bits: 256 passes the damage unchanged, 128 halves it.
  const int64_t product = int64_t(armour_factor(armour, hit, part, experience, shot->direction, facing)) * d;
  int64_t result = product >> 8;
  // A test answers hit or miss without an amount, but in the "one" mode it has already used up a
  // synchronised draw.
  if (test) return 0;
  if (shot->owner < UNIT_OWNER_NOBODY) result <<= shift_of(g_players[shot->owner].damage_shift_a);
  result = clamp32(result);
  if (unit->owner < PLAYER_RECORDS) result >>= shift_of(g_players[unit->owner].damage_shift_b);
  return clamp32(result < 0 ? 0 : result);   // odd armour never heals
}

// Small units and the base: facing 0 and the front pair only.
int UNIT::take_hit(SHOT_RECORD* shot, int* explosion, int test) {
  // Subtracting the radius makes a point inside the unit negative, which compute_hit_damage treats
  // as distance 0, a direct hit.
  int32_t x = 0, y = 0;
  const int32_t d = distance_to(shot->target_x, shot->target_y, &x, &y);
  return compute_hit_damage(this, d - description->radius, 0, experience, &description->armour, 0, shot, explosion,
                            test);
}

int LARGE_UNIT::take_hit(SHOT_RECORD* shot, int* explosion, int test) {
  int32_t x = 0, y = 0;
  const int32_t d = distance_to(shot->target_x, shot->target_y, &x, &y);
  // Part -1 selects the blend by facing instead of a fixed pair.
  return compute_hit_damage(this, d - description->radius, facing, experience, &description->armour, -1, shot,
                            explosion, test);
}

// Returns the explosion to show, or -1, and not the damage. A test that hits has damage 0 and
// still passes through the speech and retaliation steps, but costs no health.
int UNIT::hit_by_shot(SHOT_RECORD* shot, int test) {
  int explosion = -1;
  const int d = take_hit(shot, &explosion, test);
  if (d == -1) return explosion;
  const uint32_t now = g_game.game_tick;
  // The differences are unsigned and would wrap to huge values if the last hit lay in the future.
  // Both speeches compare with the old tick, so it is replaced after them.
  if (now >= last_hit_tick) {
    if (now - last_hit_tick > 200) say_default(2);
    if (now - last_hit_tick > 300 && shot->owner != owner && shot->owner != UNIT_OWNER_NOBODY) say(128, nullptr);
    last_hit_tick = now;
  }
  UNIT* shooter = unit_by_id(shot->shooter);
  if (shooter && owner <= 12 && shooter->owner <= 12 && (shooter->team_sight & g_side_bits[owner]) &&
      (g_enemy_masks[owner] >> shooter->owner & 1)) {
    retaliation_target = shooter;
    retaliation_age = 0;
    retaliation_damage = uint16_t(d > 65535 ? 65535 : d);
    // If the walk reaches this unit too, its retaliation_target already equals the shooter, so the
    // damage just stored is kept.
    alert_units_near(this, shooter);
  }
  ticks_since_hit = 0;
  if (d != 0 && !(flags & UF_DEAD)) {
    if (health != 0) {
      // Being hit teaches: with a scaled hp_loss of 64 a loss of 10 gives 640 >> 8 = 2, and the
      // least gain is 1. It is added before the damage because the unit may not outlive that call.
      const int64_t gain = (int64_t(experience_scaled(description->hp_loss, experience)) * d) >> 8;
      add_experience(gain < 1 ? 1 : clamp32(gain));
    }
    damage_unit(this, -d, 0, shot->owner);   // the unit may be gone afterwards
  } else if (d > 0) {
    // A wreck's health is its decay counter, so hits at half strength shorten the time it lies
    // there.
    const int32_t h = health - d / 2;
    health = int16_t(h < 0 ? 0 : h);
  }
  return explosion;
}

int UNIT::change_health(int32_t amount, int death_flags, int player) {
  const int32_t max_health = description->health;
  if (amount > 0) {
    const int64_t h = int64_t(health) + amount;
    // A unit already above its description's health keeps the surplus; healing just adds nothing.
    const int64_t cap = max_health > health ? max_health : health;
    health = int16_t(h > cap ? cap : h);
    return 0;
  }
  if (player >= 0 && player < UNIT_OWNER_NOBODY) last_damage = uint8_t(player);
  const int64_t h = int64_t(health) + amount;
  health = int16_t(h < 0 ? 0 : h);
  if (health == 0) {
    kill_unit(this, death_flags, player);
    return 0;
  }
  // The complaint needs health below half and a loss above a sixteenth, for a maximum of 160 below
  // 80 and more than 10. The draw comes last and is made only if both hold.
  if (health < max_health / 2 && -int64_t(amount) > max_health / 16 && !(random_sync_step() >> 16 & 1))
    say_default(3);
  return 0;
}

int32_t UNIT::add_experience(int32_t amount) {
  const int64_t e = int64_t(experience) + amount;
  // 32768 is full skill: experience_scaled shifts by 15, so it adds exactly one whole increment.
  experience = uint16_t(e < 0 ? 0 : e > 32768 ? 32768 : e);
  return experience;
}
