// The turreted armour's pursuit: fire from where the vehicle stands while a weapon
// reaches, else drive at the target that one of the weapons needs closer, and give up
// when the way there fails or the vehicle cannot get at it.
#include "engine/maths/random.h"
#include "units/classes/armour/armour_units.h"
#include "units/unit_movement.h"

namespace {
struct AIMED {
  int far = 0, not_ready = 0, turret = ARMOUR_DIRECTION_UNKNOWN, hull = 0, prefer_hull = 0;
};

AIMED aim_for_pursuit(ARMOUR_UNIT* unit, bool hull_laid) {
  AIMED a;
  a.hull = unit->wanted_facing;
  if (hull_laid) a.turret = unit->wanted_facing;
  vehicle_aim_weapons_ex(unit, &a.far, &a.not_ready, &a.turret, &a.hull, &a.prefer_hull);
  if (!hull_laid) unit->turret_wanted = uint8_t(a.turret);
  return a;
}

bool heading_for_unit(const LARGE_UNIT* unit) { return unit->destination_kind >= DESTINATION_UNIT; }

// With chance 1/4 the vehicle says so; then it heads for the target (the gun laid by the
// hull sets its destination first).
void drive_at(ARMOUR_UNIT* unit, bool hull_laid, UNIT* target) {
  if (hull_laid) unit_set_destination_unit(unit, DESTINATION_UNIT, target);
  if (((random_sync_step() >> 16) & 3) == 0) unit->say_default(1);
  if (!hull_laid) unit_set_destination_unit(unit, DESTINATION_UNIT, target);
}

// Both weapons not ready: close in on the target when the vehicle could stand there.
int close_in_or_give_up(ARMOUR_UNIT* unit, bool hull_laid, UNIT* target) {
  if (!vehicle_can_fire_at(unit, target)) {
    unit_clear_destination(unit);
    return 2;
  }
  if (heading_for_unit(unit) && g_move_result == MOVE_FAILED) {
    unit_clear_destination(unit);
    return 2;
  }
  drive_at(unit, hull_laid, target);
  return 1;
}
}  // namespace

int TURRET_UNIT::pursue_target() { return armour_pursue_target(this, false); }
int TURRET_UNIT::pursue_step() { return armour_pursue_step(this, false); }

int armour_pursue_target(ARMOUR_UNIT* unit, bool hull_laid) {
  UNIT* t = unit->weapon_target[0];
  const AIMED a = aim_for_pursuit(unit, hull_laid);
  if ((a.not_ready & ARMOUR_BOTH) == ARMOUR_BOTH) return close_in_or_give_up(unit, hull_laid, t);
  if (a.far & ARMOUR_WEAPON0) {
    if (!heading_for_unit(unit)) {
      drive_at(unit, hull_laid, t);
      return 1;
    }
    if (g_move_result == MOVE_FAILED) {
      unit_clear_destination(unit);
      return 2;
    }
    return 1;
  }
  const bool main_not_ready = (a.not_ready & ARMOUR_WEAPON0) != 0;
  if (!a.prefer_hull) {
    unit_clear_destination(unit);
    if (unit->flags & UF_MOVING) return 0;
    if (hull_laid) armour_face(unit, true, a.not_ready, a.turret, a.hull);
    else unit->wanted_facing = uint8_t(a.hull & 31);
    return 0;
  }
  if (!heading_for_unit(unit)) {
    drive_at(unit, hull_laid, t);
  } else if (g_move_result == MOVE_FAILED) {
    unit_clear_destination(unit);
    if (main_not_ready) return 2;
    if (!(unit->flags & UF_MOVING) && a.turret != ARMOUR_DIRECTION_UNKNOWN) unit->wanted_facing = uint8_t(a.turret & 31);
  }
  return main_not_ready ? 1 : 0;
}

int armour_pursue_step(ARMOUR_UNIT* unit, bool hull_laid) {
  UNIT** targets = unit->weapon_target;
  if (!targets[0] || !targets[1] || targets[0] == targets[1]) {
    if (!targets[0]) targets[0] = targets[1];
    if (!targets[1]) targets[1] = targets[0];
    return unit->pursue_target();
  }
  const AIMED a = aim_for_pursuit(unit, hull_laid);
  if ((a.not_ready & ARMOUR_BOTH) == ARMOUR_BOTH) return close_in_or_give_up(unit, hull_laid, targets[1]);
  UNIT* chased = a.far & ARMOUR_WEAPON0 ? targets[0] : a.prefer_hull ? targets[1] : nullptr;
  if (chased) {
    if (heading_for_unit(unit) && unit->destination.unit() == chased) {
      if (g_move_result != MOVE_FAILED) return 1;
      unit_clear_destination(unit);
      return 2;
    }
    drive_at(unit, hull_laid, chased);
    return 1;
  }
  armour_face(unit, hull_laid, a.not_ready, a.turret, a.hull);
  unit_clear_destination(unit);
  return 0;
}
