// The turreted armour's weapons: the aim checks with the turret's and hull's alignment,
// firing with its flashes and turret hold, the aim-and-fire routines of the actions and
// pursuit, and the answers whether a unit or a point can be attacked.
#include <cstdlib>

#include "engine/maths/math.h"
#include "units/classes/armour/armour_units.h"
#include "units/combat/combat.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_services.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/shot_desc.h"
#include "world/descriptions/units/weapon_record.h"

namespace {
// The front factor of the target's armour against the weapon's hit type, at the target's
// experience.
int64_t front_armour(const UNIT* target, const WEAPON_RECORD* weapon) {
  // A weapon without a shot gets type -1, which the range test turns into factor 0 before the
  // armour table is indexed.
  const int type = weapon->shot ? weapon->shot->hit_type : -1;
  if (type < 0 || type >= HIT_TYPES_MAX) return 0;
  return experience_scaled(target->description->armour[type][0], target->experience);
}

// Weapon 0's part of both routines.
void aim_main(ARMOUR_UNIT* unit, int* far, int* not_ready, int* turret_direction) {
  // With no target or no ammunition, the direction and the far bit keep what the caller put in
  // them.
  if (!unit->weapon_target[0] || !armour_has_ammo(unit, 0)) {
    *not_ready |= ARMOUR_WEAPON0;
    return;
  }
  const int f = unit->aim_at_target(0);
  if (!(f & SHOT_UNSEEN)) *turret_direction = g_current_shot.direction;
  // Reach is tested first, so weapon 0 gets the far bit or the not-ready bit, not both. In reach
  // but reloading or still turning, it sets neither, and the caller reads that as a reason to
  // wait.
  if (f & SHOT_OUT_OF_REACH) *far |= ARMOUR_WEAPON0;
  else if (f & SHOT_TOO_CLOSE) *not_ready |= ARMOUR_WEAPON0;
  else if (f & SHOT_MAY_FIRE) unit->fire_weapon(0);
}

// Weapon 1 once aimed and in reach.
void hull_in_reach(ARMOUR_UNIT* unit, int flags, int* not_ready) {
  if (flags & SHOT_TOO_CLOSE) {
    *not_ready |= ARMOUR_WEAPON1;
    return;
  }
  if (flags & SHOT_MAY_FIRE) unit->fire_weapon(1);
  // A mobile vehicle can still turn its hull to the target, so there a misaligned weapon 1 does
  // not count as not ready.
  if ((flags & SHOT_NOT_ALIGNED) && unit->immobile) *not_ready |= ARMOUR_WEAPON1;
}
}  // namespace

int TURRET_UNIT::aim_at_target(int weapon) {
  const int w = weapon & 1;
  CURRENT_SHOT& s = g_current_shot;
  if (!weapon_target[w]) {
    // Nothing to aim at: unseen and out of reach, as an unseen target would be.
    s.weapon = w, s.target = nullptr, s.record = armour_weapon(this, w), s.crew = nullptr;
    s.flags = SHOT_UNSEEN | SHOT_OUT_OF_REACH;
    return s.flags;
  }
  weapon_aim_at_unit(w, experience, weapon_target[w], armour_weapon(this, w));
  // The turret must match the shot's direction exactly, while the hull weapon allows one step
  // either way: at facing 10 it accepts 9, 10 and 11.
  const bool aligned = w == 0 ? turret_facing == s.direction : facing_distance(s.direction, facing) < 2;
  if (!aligned) s.flags |= SHOT_NOT_ALIGNED;
  // Inside a burst the timer may run below 0, so only a positive value holds fire.
  if (!aligned || weapon_burst[w].timer > 0) s.flags &= uint8_t(~SHOT_MAY_FIRE);
  return s.flags;
}

int TURRET_UNIT::aim_at_point(int x, int y) {
  weapon_aim_at_point(0, experience, x, y, armour_weapon(this, 0));
  CURRENT_SHOT& s = g_current_shot;
  const bool aligned = turret_facing == s.direction;
  if (!aligned) s.flags |= SHOT_NOT_ALIGNED;
  if (!aligned || weapon_burst[0].timer >= 1) s.flags &= uint8_t(~SHOT_MAY_FIRE);
  return s.flags;
}

// The argument is ignored: the weapon comes from g_current_shot, so the aim must directly precede
// this call.
int TURRET_UNIT::fire_weapon(int) {
  const int w = g_current_shot.weapon & 1;
  if (!weapon_fire(&weapon_burst[w])) return 0;
  flash_timers[w] = FLASH_TICKS;
  if (w == 0) {
    const uint8_t hold = armour_turret_shot_hold(this);
    // The hold is only ever raised: with 5 ticks left, a new hold of 3 changes nothing. tick_alive
    // counts it down before the turret turns again.
    if (hold > turret_hold) turret_hold = hold;
  }
  return 1;
}

void vehicle_aim_weapons(ARMOUR_UNIT* unit, int* far, int* not_ready, int* turret_direction, int* hull_direction) {
  aim_main(unit, far, not_ready, turret_direction);
  if (!unit->weapon_target[1] || !armour_has_ammo(unit, 1)) {
    *not_ready |= ARMOUR_WEAPON1;
    return;
  }
  // Both weapons share g_current_shot, so weapon 0 has to be aimed and fired before this aim
  // overwrites it.
  const int f = unit->aim_at_target(1);
  if (!(f & SHOT_UNSEEN)) *hull_direction = g_current_shot.direction;
  if (f & SHOT_OUT_OF_REACH) *far |= ARMOUR_WEAPON1;
  else hull_in_reach(unit, f, not_ready);
}

void vehicle_aim_weapons_ex(ARMOUR_UNIT* unit, int* far, int* not_ready, int* turret_direction, int* hull_direction,
                            int* prefer_hull) {
  *prefer_hull = 0;
  aim_main(unit, far, not_ready, turret_direction);
  UNIT* target = unit->weapon_target[1];
  if (!target || !armour_has_ammo(unit, 1)) {
    *not_ready |= ARMOUR_WEAPON1;
    return;
  }
  const int f = unit->aim_at_target(1);
  if (!(f & SHOT_UNSEEN)) *hull_direction = g_current_shot.direction;
  if (!(f & SHOT_OUT_OF_REACH)) {
    hull_in_reach(unit, f, not_ready);
    return;
  }
  *far |= ARMOUR_WEAPON1;
  // Weapon 0 has no target, no ammunition or is too close, so weapon 1 alone decides whether to
  // drive nearer.
  if (*not_ready & ARMOUR_WEAPON0) {
    *prefer_hull = 1;
    return;
  }
  // While the main gun reloads, closing in pays when the hull weapon hurts the target's
  // front at least as much (farther out: by a third more).
  if ((unit->flags & UF_HOLD_POSITION) || unit->weapon_burst[0].timer < 1) return;
  const int64_t f0 = front_armour(target, armour_weapon(unit, 0)), f1 = front_armour(target, armour_weapon(unit, 1));
  // The distance is weapon 1's, as it was aimed last. With a range of 200, distances up to 265
  // take this branch, where equal factors are enough.
  if (int64_t(g_current_shot.distance) <= int64_t(armour_range(unit, 1)) + 65) *prefer_hull = f0 <= f1;
  else *prefer_hull = 3 * f0 < 4 * f1;
}

int vehicle_can_fire_at(MOVING_UNIT* unit, UNIT* target) {
  if (unit->immobile || !target) return 0;
  int32_t x = 0, y = 0;
  target->cell_position(&x, &y);
  return unit_can_step(unit, x, y, x, y, MOVE_NO_STEP) ? 1 : 0;
}

void armour_face(ARMOUR_UNIT* unit, bool hull_laid, int not_ready, int turret_direction, int hull_direction) {
  // The request is dropped, not stored, so a caller must repeat it once the vehicle stands.
  if (unit->flags & UF_MOVING) return;
  int d = hull_direction;
  // Turning the hull also lays the main gun here, so its direction wins unless weapon 0 is not
  // ready.
  if (hull_laid) d = (not_ready & ARMOUR_WEAPON0) ? hull_direction : turret_direction;
  else if ((not_ready & ARMOUR_WEAPON1) && turret_direction != ARMOUR_DIRECTION_UNKNOWN) d = turret_direction;
  unit->wanted_facing = uint8_t(d & 31);
}

int TURRET_UNIT::can_attack_unit(UNIT* other) {
  if (!other || !other->is_seen_by(owner)) return 0;
  int32_t tx = 0, ty = 0;
  const int64_t d = other->distance_to(pixel_x(), pixel_y(), &tx, &ty);
  // The answer is 2 to attack from here, 1 to drive closer first, 0 for no. With dead zone 50 and
  // range 300, distance 200 gives 2 and 400 gives 1, while 40 passes on to the hull weapon.
  if (armour_has_ammo(this, 0) && d >= armour_dead_zone(this, 0)) {
    if (d <= armour_range(this, 0)) return 2;
    return immobile ? 0 : 1;
  }
  if (armour_has_ammo(this, 1) && d >= armour_dead_zone(this, 1)) {
    if (d > armour_range(this, 1)) return immobile ? 0 : 1;
    if (!immobile) return 2;
    // An immobile vehicle cannot turn its hull, so the target must already lie within one step of
    // its facing.
    return facing_distance(vector_facing(tx - pixel_x(), ty - pixel_y()), facing) <= 1 ? 2 : 0;
  }
  // No weapon with ammunition is outside its dead zone here, so the answer is at most 1.
  return vehicle_can_fire_at(this, other);
}

int TURRET_UNIT::can_attack_point(int x, int y) {
  if (!description->can_attack_point || !armour_has_ammo(this, 0)) return 0;
  const int64_t d = math_octagonal(int64_t(x) - pixel_x(), int64_t(y) - pixel_y());
  // Unlike with a unit, a point too close for the main gun is refused without trying the hull
  // weapon.
  if (d < armour_dead_zone(this, 0)) return 0;
  if (d <= armour_range(this, 0)) return 2;
  return immobile ? 0 : 1;
}
