// The turreted armour's pursuit: fire from where the vehicle stands while a weapon
// reaches, else drive at the target that one of the weapons needs closer, and give up
// when the way there fails or the vehicle cannot get at it.
#include "engine/maths/random.h"
#include "units/classes/armour_units.h"
#include "units/unit_movement.h"

namespace {
struct AIMED {
  int far = 0, not_ready = 0, turret = ARMOUR_DIRECTION_UNKNOWN, hull = 0, prefer_hull = 0;
};

AIMED aim_for_pursuit(TURRET_UNIT* unit) {
  AIMED a;
  a.hull = unit->wanted_facing;
  vehicle_aim_weapons_ex(unit, &a.far, &a.not_ready, &a.turret, &a.hull, &a.prefer_hull);
  unit->turret_wanted = uint8_t(a.turret);
  return a;
}

bool heading_for_unit(const LARGE_UNIT* unit) { return unit->destination_kind >= DESTINATION_UNIT; }

// With chance 1/4 the vehicle says so; then it heads for the target.
void drive_at(TURRET_UNIT* unit, UNIT* target) {
  if (((random_sync_step() >> 16) & 3) == 0) unit->say_default(1);
  unit_set_destination_unit(unit, DESTINATION_UNIT, target);
}

// Both weapons not ready: close in on the target when the vehicle could stand there.
int close_in_or_give_up(TURRET_UNIT* unit, UNIT* target) {
  if (!vehicle_can_fire_at(unit, target)) {
    unit_clear_destination(unit);
    return 2;
  }
  if (heading_for_unit(unit) && g_move_result == MOVE_FAILED) {
    unit_clear_destination(unit);
    return 2;
  }
  drive_at(unit, target);
  return 1;
}
}  // namespace

int TURRET_UNIT::pursue_target() {
  UNIT* t = weapon_target[0];
  const AIMED a = aim_for_pursuit(this);
  if ((a.not_ready & ARMOUR_BOTH) == ARMOUR_BOTH) return close_in_or_give_up(this, t);
  if (a.far & ARMOUR_WEAPON0) {
    if (!heading_for_unit(this)) {
      drive_at(this, t);
      return 1;
    }
    if (g_move_result == MOVE_FAILED) {
      unit_clear_destination(this);
      return 2;
    }
    return 1;
  }
  const bool main_not_ready = (a.not_ready & ARMOUR_WEAPON0) != 0;
  if (!a.prefer_hull) {
    unit_clear_destination(this);
    if (flags & UF_MOVING) return 0;
    wanted_facing = uint8_t(a.hull & 31);
    return 0;
  }
  if (!heading_for_unit(this)) {
    drive_at(this, t);
  } else if (g_move_result == MOVE_FAILED) {
    unit_clear_destination(this);
    if (main_not_ready) return 2;
    if (!(flags & UF_MOVING) && a.turret != ARMOUR_DIRECTION_UNKNOWN) wanted_facing = uint8_t(a.turret & 31);
  }
  return main_not_ready ? 1 : 0;
}

int TURRET_UNIT::pursue_step() {
  if (!weapon_target[0] || !weapon_target[1] || weapon_target[0] == weapon_target[1]) {
    if (!weapon_target[0]) weapon_target[0] = weapon_target[1];
    if (!weapon_target[1]) weapon_target[1] = weapon_target[0];
    return pursue_target();
  }
  const AIMED a = aim_for_pursuit(this);
  if ((a.not_ready & ARMOUR_BOTH) == ARMOUR_BOTH) return close_in_or_give_up(this, weapon_target[1]);
  UNIT* chased = a.far & ARMOUR_WEAPON0 ? weapon_target[0] : a.prefer_hull ? weapon_target[1] : nullptr;
  if (chased) {
    if (heading_for_unit(this) && destination.unit() == chased) {
      if (g_move_result != MOVE_FAILED) return 1;
      unit_clear_destination(this);
      return 2;
    }
    drive_at(this, chased);
    return 1;
  }
  armour_face(this, a.not_ready, a.turret, a.hull);
  unit_clear_destination(this);
  return 0;
}
