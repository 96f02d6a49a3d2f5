// The turreted armour's commands and actions: what it offers and answers at a target,
// the order acceptors, halting, and the handlers of standing, moving, attacking a unit or
// a point, attack-moving, retaliating, advancing and turning.
#include "controls/commands/command_dispatch.h"
#include "units/classes/armour/armour_units.h"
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
  // 128 pixels are 4 cells of 32, so the border is 4 cells wide on each side. On a map 100 cells
  // wide, x may run from 128 to 3071, cells 4 to 95.
  return x >= 128 && y >= 128 && (x >> 5) < g_map.width - 4 && (y >> 5) < g_map.height - 4;
}

int orders_wait(const UNIT* unit) { return unit_orders_waiting(&unit->orders) > 0 ? 1 : 0; }

// Neither weapon engages: each is out of reach or not ready.
bool none_engages(int far, int not_ready) {
  // A weapon is idle if its bit is in either set. far 1 with not_ready 2 gives 3, so none engages;
  // far 1 with not_ready 1 gives 1, so weapon 1 still does.
  const int idle = far | not_ready;
  return (idle & ARMOUR_BOTH) == ARMOUR_BOTH;
}

// Aims both weapons with the turret free and the hull on its wanted facing; the turret
// then turns to what weapon 0 aims at (or follows the hull).
struct AIMED {
  int far = 0, not_ready = 0, turret = ARMOUR_DIRECTION_UNKNOWN, hull = 0;
};
// A gun laid by the hull starts both directions from its wanted facing and has no turret.
AIMED aim_both(ARMOUR_UNIT* unit, bool hull_laid) {
  AIMED a;
  a.hull = unit->wanted_facing;
  if (hull_laid) a.turret = unit->wanted_facing;
  // This call also fires the weapons that may, so it belongs after the target scan and once per
  // tick.
  vehicle_aim_weapons(unit, &a.far, &a.not_ready, &a.turret, &a.hull);
  // Only the turret is set here. The hull direction goes back to the caller, which decides whether
  // the vehicle may turn to it.
  if (!hull_laid) unit->turret_wanted = uint8_t(a.turret);
  return a;
}

void follow_hull(ARMOUR_UNIT* unit, bool hull_laid) {
  if (!hull_laid) unit->turret_wanted = TURRET_FOLLOWS_HULL;
}
}  // namespace

bool armour_point_in_interior(int32_t x, int32_t y) { return point_in_interior(x, y); }

uint32_t TURRET_UNIT::command_set() {
  // Mobile and with ammunition the set is 0x100F | 48 = 0x103F; immobile with ammunition it is 7 |
  // 16 = 23. Losing mobility or ammunition removes commands at once, as nothing is stored.
  uint32_t set = immobile ? 7 : 0x100F;
  if (vehicle_has_ammo(this)) set |= immobile ? 16 : 48;
  return set;
}

uint32_t TURRET_UNIT::target_actions(const void* query) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  // Tested before immobility, because a disabled tank can still attack but no longer move.
  if (q->target && q->target->is_attackable_by(owner)) return TARGET_ACTION_ATTACK_UNIT;
  if (immobile) return 0;
  return point_in_interior(q->x, q->y) ? uint32_t(TARGET_ACTION_MOVE) : 0u;
}

// Answers 0 for impossible, 1 for possible after driving and 2 for possible from here.
int TURRET_UNIT::target_reach(const void* query, uint32_t action) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  if (action == TARGET_ACTION_MOVE) return !immobile && point_in_interior(q->x, q->y) ? 1 : 0;
  if (action != TARGET_ACTION_ATTACK_UNIT || !q->target || !q->target->is_attackable_by(owner)) return 0;
  int32_t tx = 0, ty = 0;
  const int64_t d = q->target->distance_to(pixel_x(), pixel_y(), &tx, &ty);
  for (int w = 0; w < 2; ++w) {
    // Weapons without ammunition are passed over. With a range of 300 and a dead zone of 50, a
    // mobile tank gets 1 at distance 400 and 2 at 200; at 20 the next weapon is asked.
    if (!armour_has_ammo(this, w)) continue;
    if (d > armour_range(this, w)) return immobile ? 0 : 1;
    if (d >= armour_dead_zone(this, w)) return 2;
  }
  return 0;
}

int TURRET_UNIT::can_attack_move_to(int x, int y) { return vehicle_has_ammo(this) ? can_move_to(x, y) : 0; }
int TURRET_UNIT::can_turn_to(int, int) { return immobile ? 0 : 2; }

void TURRET_UNIT::halt() {
  // Raises the hold to 2 but leaves a longer one, such as that after a shot, running.
  if (turret_hold < 2) turret_hold = 2;
  armour_stop(this);
}

void armour_stop(ARMOUR_UNIT* unit) {
  unit->weapon_target[0] = unit->weapon_target[1] = nullptr;
  unit->rescan_timer = 0;
  unit_clear_destination(unit);
  // Named explicitly, since the virtual halt of the turreted classes calls armour_stop and would
  // never return.
  unit->LARGE_UNIT::halt();
}

int TURRET_UNIT::order_attack_unit(const ORDER_ENTRY* entry) { return armour_order_attack_unit(this, entry); }
int TURRET_UNIT::order_attack_point(const ORDER_ENTRY* entry) { return armour_order_at(this, ACTION_ATTACK_POINT, entry); }
int TURRET_UNIT::order_attack_move(const ORDER_ENTRY* entry) { return armour_order_at(this, ACTION_ATTACK_MOVE, entry); }
int TURRET_UNIT::order_advance(const ORDER_ENTRY* entry) { return armour_order_at(this, ACTION_ADVANCE, entry); }
int TURRET_UNIT::order_turn_to(const ORDER_ENTRY* entry) { return armour_order_at(this, ACTION_TURN_TO, entry); }

int armour_order_attack_unit(ARMOUR_UNIT* unit, const ORDER_ENTRY* entry) {
  UNIT* other = entry->arg.unit();
  // An order without a unit, or on the vehicle itself, is refused before any state changes.
  if (!other || other == unit) return 0;
  unit->action = ACTION_ATTACK_UNIT;
  unit->target = other;
  // Both weapons must have the target from the start: armour_act_attack_unit makes no scan and
  // ends as soon as weapon 0 has none. That is also how the action ends when the target is
  // removed.
  unit->weapon_target[0] = unit->weapon_target[1] = other;
  return 1;
}

int armour_order_at(ARMOUR_UNIT* unit, uint8_t action, const ORDER_ENTRY* entry) {
  unit->action = action;
  // The argument is stored as given, and its unit depends on the action: attack-point and turn-to
  // read it as pixels, attack-move and advance as cells.
  unit->action_arg.set_xy(entry->arg.x(), entry->arg.y());
  return 1;
}

int TURRET_UNIT::act_stand() { return armour_act_stand(this, false); }
int TURRET_UNIT::act_move() { return armour_act_move(this, false); }
int TURRET_UNIT::act_attack_unit() { return armour_act_attack_unit(this); }
int TURRET_UNIT::act_attack_point() { return armour_act_attack_point(this, false); }
int TURRET_UNIT::act_attack_move() { return armour_act_attack_move(this, false); }
int TURRET_UNIT::act_retaliate() { return armour_act_retaliate(this); }
int TURRET_UNIT::act_advance() { return armour_act_advance(this, false); }
int TURRET_UNIT::act_turn_to() { return armour_act_turn_to(this); }

// Fires from where it stands and answers 1, except when it switches itself to retaliation. Holding
// fire skips scan, aiming and answer alike, and repairs instead.
int armour_act_stand(ARMOUR_UNIT* unit, bool hull_laid) {
  if (unit->flags & UF_HOLD_FIRE) {
    armour_self_repair(unit);
    follow_hull(unit, hull_laid);
    return 1;
  }
  unit->choose_targets(128, 48, 1);
  const AIMED a = aim_both(unit, hull_laid);
  armour_face(unit, hull_laid, a.not_ready, a.turret, a.hull);
  UNIT* attacker = unit->retaliation_target;
  // An attack is answered only while its age is below 64, the attacker is within the alarm range
  // and the unit need not hold its position.
  if (!(unit->flags & UF_HOLD_POSITION) && attacker && unit->retaliation_age < 64) {
    int32_t x = 0, y = 0;
    attacker->cell_position(&x, &y);
    if (armour_cell_distance(unit, x, y) <= armour_alarm_range(unit)) {
      unit->action = ACTION_RETALIATE;
      unit->target = attacker;
      // Keeps the present cell as the place to come back to; armour_act_retaliate measures its
      // distance from it and later returns there.
      unit->action_arg.set_xy(unit->cell_x, unit->cell_y);
      return 0;
    }
  }
  // Repair goes on only while neither weapon has anything to do.
  if (none_engages(a.far, a.not_ready)) armour_self_repair(unit);
  return 1;
}

// Fires on the way without letting targets steer the hull: only the turret turns, and the
// destination is left alone.
int armour_act_move(ARMOUR_UNIT* unit, bool hull_laid) {
  if (unit_move_finished(unit)) return 1;
  if (unit->flags & UF_HOLD_FIRE) {
    follow_hull(unit, hull_laid);
    return 0;
  }
  unit->choose_targets(128, 48, 0);
  if (unit->weapon_target[0]) {
    const int f = unit->aim_at_target(0);
    // aim_at_target leaves its direction in g_current_shot, so it has to be read before weapon 1
    // aims below and replaces it.
    if (!hull_laid) unit->turret_wanted = uint8_t(g_current_shot.direction & 31);
    if (f & SHOT_MAY_FIRE) unit->fire_weapon(0);
  } else {
    follow_hull(unit, hull_laid);
  }
  if (unit->weapon_target[1] && (unit->aim_at_target(1) & SHOT_MAY_FIRE)) unit->fire_weapon(1);
  return 0;
}

int armour_act_attack_unit(ARMOUR_UNIT* unit) {
  // Goes on while weapon 0 has a target and the pursuit does not answer 2; otherwise the
  // destination left by the chase is cleared.
  if (unit->weapon_target[0] && unit->pursue_target() != 2) return 0;
  unit_clear_destination(unit);
  return 1;
}

// The gun laid by the hull gives up at a point it cannot face while immobile, and turns
// its hull to a point in reach.
int armour_act_attack_point(ARMOUR_UNIT* unit, bool hull_laid) {
  const int x = unit->action_arg.x(), y = unit->action_arg.y();
  // Aims at a point in pixels. The flags and g_current_shot both come from this call, so the
  // direction is copied before anything else can aim.
  const int f = unit->aim_at_point(x, y);
  const uint8_t direction = uint8_t(g_current_shot.direction & 31);
  if (!hull_laid) unit->turret_wanted = direction;
  if (f & SHOT_NO_AMMO) {
    unit_clear_destination(unit);
    return 1;
  }
  if (hull_laid && unit->immobile && (f & SHOT_NOT_ALIGNED)) {
    unit_clear_destination(unit);
    return 1;
  }
  // In reach the vehicle stops before it fires. A point inside the dead zone ends the order, as
  // the vehicle does not back away.
  if (!(f & SHOT_OUT_OF_REACH)) {
    unit_clear_destination(unit);
    if (f & SHOT_TOO_CLOSE) return 1;
    if (hull_laid && !(unit->flags & UF_MOVING)) unit->wanted_facing = direction;
    if (!(f & SHOT_MAY_FIRE)) return 0;
    unit->fire_weapon(0);
    return unit->weapon_burst[0].shots == 0 ? 1 : 0;   // a burst runs to its end
  }
  // The move result is judged only once a cell destination is set, since before that it does not
  // speak of this drive.
  if (unit->destination_kind == DESTINATION_CELL) {
    if (g_move_result != MOVE_FAILED) return 0;
    unit_clear_destination(unit);
    return 1;
  }
  // Destinations are cells while the argument is in pixels: 330 >> 5 is cell 10.
  unit_set_destination_point(unit, DESTINATION_CELL, int16_t(x >> 5), int16_t(y >> 5));
  return 0;
}

int armour_act_attack_move(ARMOUR_UNIT* unit, bool hull_laid) {
  if (!(unit->flags & UF_HOLD_FIRE)) {
    // Scans with 192 where the other actions pass 128.
    unit->choose_targets(192, 48, 1);
    if (unit->weapon_target[0] || unit->weapon_target[1]) {
      // Any answer but 2 means the fight goes on and the march waits. On 2 the code falls through
      // and drives on in the same tick.
      if (unit->pursue_step() != 2) return 0;
    } else {
      follow_hull(unit, hull_laid);
    }
  }
  // A fight may have replaced or cleared the destination, so it is checked every tick and set
  // again below. act_move then decides about arrival.
  if (unit->destination_kind == DESTINATION_CELL) return unit->act_move();
  unit_set_destination_point(unit, DESTINATION_CELL, unit->action_arg.x(), unit->action_arg.y());
  return 0;
}

int armour_act_retaliate(ARMOUR_UNIT* unit) {
  UNIT* attacker = unit->target;
  if (!(unit->flags & (UF_HOLD_FIRE | UF_HOLD_POSITION)) && attacker) {
    unit->choose_targets(128, 48, 1);
    // When the scan finds nobody, both weapons are put on the attacker, so the pursuit has
    // something to follow.
    if (!unit->weapon_target[0] && !unit->weapon_target[1]) unit->weapon_target[0] = unit->weapon_target[1] = attacker;
    const int r = unit->pursue_step();
    if (r == 1) {
      // With answer 1 the chase goes on only while the starting cell is within the alarm range.
      // Farther out the code leaves this block and turns back. A waiting order ends the action, as
      // orders_wait then gives 1.
      if (armour_cell_distance(unit, unit->action_arg.x(), unit->action_arg.y()) <= armour_alarm_range(unit))
        return orders_wait(unit);
    } else if (r != 2) {
      return orders_wait(unit);
    }
  }
  // Back to where the answer began.
  unit_clear_destination(unit);
  // Becomes an advance without touching action_arg, which still holds the starting cell, so the
  // vehicle returns there and fights on the way.
  unit->action = ACTION_ADVANCE;
  unit->target = nullptr;
  return orders_wait(unit);
}

int armour_act_advance(ARMOUR_UNIT* unit, bool hull_laid) {
  if (!(unit->flags & UF_HOLD_FIRE)) {
    unit->choose_targets(128, 48, 1);
    const AIMED a = aim_both(unit, hull_laid);
    // Any weapon that engages halts the advance: the destination is dropped, the vehicle rolls to
    // a stop and only then turns its hull. Once neither engages, the destination is set again
    // below.
    if (!none_engages(a.far, a.not_ready)) {
      if (unit->destination_kind == DESTINATION_CELL) unit_clear_destination(unit);
      if (unit->flags & UF_MOVING) return 0;
      armour_face(unit, hull_laid, a.not_ready, a.turret, a.hull);
      return 0;
    }
  } else {
    follow_hull(unit, hull_laid);
  }
  if (unit->destination_kind != DESTINATION_CELL) {
    unit_set_destination_point(unit, DESTINATION_CELL, unit->action_arg.x(), unit->action_arg.y());
    return 0;
  }
  // A failed move ends the advance just as arrival does, so the unit does not try for ever to
  // reach a blocked cell.
  if (g_move_result == MOVE_ARRIVED || g_move_result == MOVE_FAILED) {
    unit_clear_destination(unit);
    return 1;
  }
  return 0;
}

int armour_act_turn_to(ARMOUR_UNIT* unit) {
  // Standing comes first, so the weapons keep working during the turn. It may set wanted_facing
  // toward a target, and the next statement then puts the ordered direction back.
  unit->act_stand();
  unit->wanted_facing =
      uint8_t(vector_facing(unit->action_arg.x() - unit->pixel_x(), unit->action_arg.y() - unit->pixel_y()) & 31);
  // Done when the hull has come round. An immobile vehicle can never get there, so it finishes at
  // once.
  return unit->facing == unit->wanted_facing || unit->immobile ? 1 : 0;
}
