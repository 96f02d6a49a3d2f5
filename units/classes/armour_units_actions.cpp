// The turreted armour's commands and actions: what it offers and answers at a target,
// the order acceptors, halting, and the handlers of standing, moving, attacking a unit or
// a point, attack-moving, retaliating, advancing and turning.
#include "controls/commands/command_dispatch.h"
#include "units/classes/armour_units.h"
#include "units/combat/combat.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "world/map/map_state.h"

namespace {
// Inside the map's interior: x and y at least 128 pixels and the cell below width - 4,
// height - 4.
bool point_in_interior(int32_t x, int32_t y) {
  // 128 pixels are four cells of 32, so the margin is four cells on each side: on a map 64 cells
  // wide, cells 4 to 59 pass. Testing the pixels first also keeps negative values out.
  return x >= 128 && y >= 128 && (x >> 5) < g_map.width - 4 && (y >> 5) < g_map.height - 4;
}

// Used as an action's answer: retaliation reports itself finished only when another order is
// queued.
int orders_wait(const UNIT* unit) { return unit_orders_waiting(&unit->orders) > 0 ? 1 : 0; }

// Neither weapon engages: each is out of reach or not ready.
bool none_engages(int far, int not_ready) {
  // The masks are joined per weapon, so weapon 0 out of reach and weapon 1 not ready also count as
  // none engaging.
  const int idle = far | not_ready;
  return (idle & ARMOUR_BOTH) == ARMOUR_BOTH;
}

// Aims both weapons with the turret free and the hull on its wanted facing; the turret
// then turns to what weapon 0 aims at (or follows the hull).
struct AIMED {
  int far = 0, not_ready = 0, turret = ARMOUR_DIRECTION_UNKNOWN, hull = 0;
};
AIMED aim_both(TURRET_UNIT* unit) {
  AIMED a;
  // The hull starts from the facing already wanted, so it stays valid when the aiming has no other
  // wish for it.
  a.hull = unit->wanted_facing;
  vehicle_aim_weapons(unit, &a.far, &a.not_ready, &a.turret, &a.hull);
  unit->turret_wanted = uint8_t(a.turret);
  return a;
}
}  // namespace

uint32_t TURRET_UNIT::command_set() {
  uint32_t set = immobile ? 7 : 0x100F;
  // Bit 32 is added only for a vehicle that can drive; an immobile one with ammunition gets bit 16
  // alone.
  if (vehicle_has_ammo(this)) set |= immobile ? 16 : 48;
  return set;
}

uint32_t TURRET_UNIT::target_actions(const void* query) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  if (q->target && q->target->is_attackable_by(owner)) return TARGET_ACTION_ATTACK_UNIT;
  if (immobile) return 0;
  return point_in_interior(q->x, q->y) ? uint32_t(TARGET_ACTION_MOVE) : 0u;
}

int TURRET_UNIT::target_reach(const void* query, uint32_t action) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  if (action == TARGET_ACTION_MOVE) return !immobile && point_in_interior(q->x, q->y) ? 1 : 0;
  if (action != TARGET_ACTION_ATTACK_UNIT || !q->target || !q->target->is_attackable_by(owner)) return 0;
  int32_t tx = 0, ty = 0;
  const int64_t d = q->target->distance_to(pixel_x(), pixel_y(), &tx, &ty);
  for (int w = 0; w < 2; ++w) {
    if (!armour_has_ammo(this, w)) continue;
    // The first weapon with ammunition that finds the target too far settles the answer, even if
    // weapon 1 reaches further. Weapon 1 is asked only when weapon 0 is empty or the target is
    // inside its dead zone.
    if (d > armour_range(this, w)) return immobile ? 0 : 1;
    if (d >= armour_dead_zone(this, w)) return 2;
  }
  return 0;
}

int TURRET_UNIT::can_attack_move_to(int x, int y) { return vehicle_has_ammo(this) ? can_move_to(x, y) : 0; }
int TURRET_UNIT::can_turn_to(int, int) { return immobile ? 0 : 2; }

void TURRET_UNIT::halt() {
  // Raises a shorter hold to 2 and leaves a longer one alone.
  if (turret_hold < 2) turret_hold = 2;
  weapon_target[0] = weapon_target[1] = nullptr;
  rescan_timer = 0;
  unit_clear_destination(this);
  LARGE_UNIT::halt();
}

int TURRET_UNIT::order_attack_unit(const ORDER_ENTRY* entry) {
  UNIT* other = entry->arg.unit();
  // A refused order returns before anything is written, so the current action and targets stay as
  // they were.
  if (!other || other == this) return 0;
  action = ACTION_ATTACK_UNIT;
  target = other;
  // Both weapons get the target, because act_attack_unit goes by weapon_target[0] and ends once
  // that is empty.
  weapon_target[0] = weapon_target[1] = other;
  return 1;
}

int TURRET_UNIT::order_attack_point(const ORDER_ENTRY* entry) {
  action = ACTION_ATTACK_POINT;
  // These are pixels: act_attack_point aims at them directly and shifts them by 5 to get the cell
  // to drive to.
  action_arg.set_xy(entry->arg.x(), entry->arg.y());
  return 1;
}

int TURRET_UNIT::order_attack_move(const ORDER_ENTRY* entry) {
  action = ACTION_ATTACK_MOVE;
  // These are cells, unlike those of order_attack_point: the handler passes them unshifted as the
  // destination.
  action_arg.set_xy(entry->arg.x(), entry->arg.y());
  return 1;
}

int TURRET_UNIT::order_advance(const ORDER_ENTRY* entry) {
  action = ACTION_ADVANCE;
  action_arg.set_xy(entry->arg.x(), entry->arg.y());
  return 1;
}

int TURRET_UNIT::order_turn_to(const ORDER_ENTRY* entry) {
  action = ACTION_TURN_TO;
  // Pixels again, since act_turn_to subtracts the vehicle's pixel position from them.
  action_arg.set_xy(entry->arg.x(), entry->arg.y());
  return 1;
}

int TURRET_UNIT::act_stand() {
  if (flags & UF_HOLD_FIRE) {
    armour_self_repair(this);
    turret_wanted = TURRET_FOLLOWS_HULL;
    return 1;
  }
  choose_targets(128, 48, 1);
  const AIMED a = aim_both(this);
  armour_face(this, a.not_ready, a.turret, a.hull);
  UNIT* attacker = retaliation_target;
  // Only a fresh attacker is answered, less than 64 on the age counter, and only if it stands
  // within the alarm range.
  if (!(flags & UF_HOLD_POSITION) && attacker && retaliation_age < 64) {
    int32_t x = 0, y = 0;
    attacker->cell_position(&x, &y);
    if (armour_cell_distance(this, x, y) <= armour_alarm_range(this)) {
      action = ACTION_RETALIATE;
      target = attacker;
      // Remembers the cell the vehicle leaves; act_retaliate measures the chase from it and then
      // returns to it.
      action_arg.set_xy(cell_x, cell_y);
      return 0;
    }
  }
  if (none_engages(a.far, a.not_ready)) armour_self_repair(this);
  return 1;
}

int TURRET_UNIT::act_move() {
  if (unit_move_finished(this)) return 1;
  if (flags & UF_HOLD_FIRE) {
    turret_wanted = TURRET_FOLLOWS_HULL;
    return 0;
  }
  choose_targets(128, 48, 0);
  if (weapon_target[0]) {
    const int f = aim_at_target(0);
    // Must be read before weapon 1 aims below, which overwrites the shared shot. Only weapon 0
    // steers the turret.
    turret_wanted = uint8_t(g_current_shot.direction & 31);
    if (f & SHOT_MAY_FIRE) fire_weapon(0);
  } else {
    turret_wanted = TURRET_FOLLOWS_HULL;
  }
  if (weapon_target[1] && (aim_at_target(1) & SHOT_MAY_FIRE)) fire_weapon(1);
  return 0;
}

int TURRET_UNIT::act_attack_unit() {
  // An answer of 2 from pursue_target means the pursuit was given up; that or a lost target ends
  // the action.
  if (weapon_target[0] && pursue_target() != 2) return 0;
  unit_clear_destination(this);
  return 1;
}

int TURRET_UNIT::act_attack_point() {
  const int x = action_arg.x(), y = action_arg.y();
  const int f = aim_at_point(x, y);
  turret_wanted = uint8_t(g_current_shot.direction & 31);
  if (f & SHOT_NO_AMMO) {
    unit_clear_destination(this);
    return 1;
  }
  // Within reach the vehicle stops. A point that is too close ends the order, while a weapon that
  // may not fire yet only waits.
  if (!(f & SHOT_OUT_OF_REACH)) {
    unit_clear_destination(this);
    if (f & SHOT_TOO_CLOSE) return 1;
    if (!(f & SHOT_MAY_FIRE)) return 0;
    fire_weapon(0);
    return weapon_burst[0].shots == 0 ? 1 : 0;   // a burst runs to its end
  }
  // Already driving closer: only a failed move ends the order, as reaching the range is noticed by
  // the aim above.
  if (destination_kind == DESTINATION_CELL) {
    if (g_move_result != MOVE_FAILED) return 0;
    unit_clear_destination(this);
    return 1;
  }
  unit_set_destination_point(this, DESTINATION_CELL, int16_t(x >> 5), int16_t(y >> 5));
  return 0;
}

int TURRET_UNIT::act_attack_move() {
  if (!(flags & UF_HOLD_FIRE)) {
    choose_targets(192, 48, 1);
    if (weapon_target[0] || weapon_target[1]) {
      // On 2 the pursuit has cleared its destination, so the code below sets the ordered cell
      // again and the journey goes on.
      if (pursue_step() != 2) return 0;
    } else {
      turret_wanted = TURRET_FOLLOWS_HULL;
    }
  }
  if (destination_kind == DESTINATION_CELL) return act_move();
  unit_set_destination_point(this, DESTINATION_CELL, action_arg.x(), action_arg.y());
  return 0;
}

int TURRET_UNIT::act_retaliate() {
  UNIT* attacker = target;
  if (!(flags & (UF_HOLD_FIRE | UF_HOLD_POSITION)) && attacker) {
    choose_targets(128, 48, 1);
    // When the scan finds nothing, both weapons fall back to the attacker itself.
    if (!weapon_target[0] && !weapon_target[1]) weapon_target[0] = weapon_target[1] = attacker;
    const int r = pursue_step();
    if (r == 1) {
      // A chase (1) may go on only while the vehicle is within the alarm range of its starting
      // cell. Firing from where it stands (0) has no such limit.
      if (armour_cell_distance(this, action_arg.x(), action_arg.y()) <= armour_alarm_range(this)) return orders_wait(this);
    } else if (r != 2) {
      return orders_wait(this);
    }
  }
  // Back to where the answer began.
  unit_clear_destination(this);
  // action_arg still holds the starting cell, so the advance leads back there and engages on the
  // way.
  action = ACTION_ADVANCE;
  target = nullptr;
  return orders_wait(this);
}

int TURRET_UNIT::act_advance() {
  if (!(flags & UF_HOLD_FIRE)) {
    choose_targets(128, 48, 1);
    const AIMED a = aim_both(this);
    if (!none_engages(a.far, a.not_ready)) {
      if (destination_kind == DESTINATION_CELL) unit_clear_destination(this);
      // While the vehicle is still moving the hull is left alone; it is turned to the target only
      // once it has stopped.
      if (flags & UF_MOVING) return 0;
      armour_face(this, a.not_ready, a.turret, a.hull);
      return 0;
    }
  } else {
    turret_wanted = TURRET_FOLLOWS_HULL;
  }
  // Setting the destination ends this call, so g_move_result is not read here while it may still
  // describe an earlier move.
  if (destination_kind != DESTINATION_CELL) {
    unit_set_destination_point(this, DESTINATION_CELL, action_arg.x(), action_arg.y());
    return 0;
  }
  if (g_move_result == MOVE_ARRIVED || g_move_result == MOVE_FAILED) {
    unit_clear_destination(this);
    return 1;
  }
  return 0;
}

int TURRET_UNIT::act_turn_to() {
  // Standing comes first because it may turn the hull towards a target; the ordered facing is
  // written afterwards and prevails.
  act_stand();
  wanted_facing = uint8_t(vector_facing(action_arg.x() - pixel_x(), action_arg.y() - pixel_y()) & 31);
  return facing == wanted_facing || immobile ? 1 : 0;
}
