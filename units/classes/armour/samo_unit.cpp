// The self-propelled gun: the armour family's bodies with the main gun laid by the hull.
// It aims only along its facing, a main-gun shot holds the hull still, and its scan
// keeps the main gun to an arc while it moves or is disabled.
#include "controls/commands/command_dispatch.h"
#include "engine/maths/math.h"
#include "units/classes/armour/armour_units.h"
#include "units/combat/combat.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "world/descriptions/units/weapon_record.h"

namespace {
// The target's facing from the gun, folded against its hull.
int off_nose(const SAMO_UNIT* gun, int32_t tx, int32_t ty) {
  return facing_distance(vector_facing(tx - gun->pixel_x(), ty - gun->pixel_y()), gun->facing);
}

constexpr uint8_t MAIN_GUN_HULL_HOLD = 15;   // ticks the hull waits after a main-gun shot
}  // namespace

// With ammunition a mobile gun answers 0x100F | 48 = 0x103F and an immobile one 7 | 16 = 0x17, so
// immobility also withholds bit 32 of the ammunition pair.
uint32_t SAMO_UNIT::command_set() {
  uint32_t set = immobile ? 7 : 0x100F;
  if (vehicle_has_ammo(this)) set |= immobile ? 16 : 48;
  return set;
}

// An attackable target wins over the ground under it, and is offered whatever the range or
// ammunition; target_reach and can_attack_unit judge those.
uint32_t SAMO_UNIT::target_actions(const void* query) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  if (q->target && q->target->is_attackable_by(owner)) return TARGET_ACTION_ATTACK_UNIT;
  if (immobile) return 0;
  return armour_point_in_interior(q->x, q->y) ? uint32_t(TARGET_ACTION_MOVE) : 0u;
}

// Beyond a weapon's range it answers 1 even while immobile: it may be towed or repaired.
int SAMO_UNIT::target_reach(const void* query, uint32_t action) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  if (action == TARGET_ACTION_MOVE) return !immobile && armour_point_in_interior(q->x, q->y) ? 2 : 0;
  if (action != TARGET_ACTION_ATTACK_UNIT || !q->target || !q->target->is_attackable_by(owner)) return 0;
  int32_t tx = 0, ty = 0;
  const int64_t d = q->target->distance_to(pixel_x(), pixel_y(), &tx, &ty);
  // The first weapon with ammunition decides, unless the target lies inside its dead zone. With a
  // dead zone of 50 and a range of 300 for weapon 0, distance 400 answers 1 and 100 answers 2;
  // only 30 passes the question on to weapon 1.
  for (int w = 0; w < 2; ++w) {
    if (!armour_has_ammo(this, w)) continue;
    if (d > armour_range(this, w)) return 1;
    if (d >= armour_dead_zone(this, w)) return 2;
  }
  return 0;
}

int SAMO_UNIT::can_attack_move_to(int x, int y) { return vehicle_has_ammo(this) ? can_move_to(x, y) : 0; }
int SAMO_UNIT::can_turn_to(int, int) { return immobile ? 0 : 2; }

// An immobile gun answers 2 only for a target in range along its nose (the hull weapon
// one step off).
int SAMO_UNIT::can_attack_unit(UNIT* other) {
  // Sight is required here, while target_reach asks only whether the owner may attack the unit.
  if (!other || !other->is_seen_by(owner)) return 0;
  int32_t tx = 0, ty = 0;
  const int64_t d = other->distance_to(pixel_x(), pixel_y(), &tx, &ty);
  for (int w = 0; w < 2; ++w) {
    if (!armour_has_ammo(this, w) || d < armour_dead_zone(this, w)) continue;
    // A mobile gun can close the distance and turn, so outside the dead zone neither range nor
    // facing is tested.
    if (!immobile) return 2;
    // The weapon index doubles as the tolerance: weapon 0 needs off_nose to be 0, weapon 1 also
    // takes 1.
    if (d <= armour_range(this, w) && off_nose(this, tx, ty) <= w) return 2;
  }
  return vehicle_can_fire_at(this, other);
}

int SAMO_UNIT::can_attack_point(int x, int y) {
  // Points are for weapon 0 alone, so rounds left for weapon 1 do not help here.
  if (!description->can_attack_point || !armour_has_ammo(this, 0)) return 0;
  const int64_t d = math_octagonal(int64_t(x) - pixel_x(), int64_t(y) - pixel_y());
  if (d < armour_dead_zone(this, 0)) return 0;
  const bool in_range = d <= armour_range(this, 0);
  // An immobile gun cannot correct its aim, so one facing step off the point already gives 0. A
  // mobile gun gets 1 for a point it must first approach.
  if (immobile) return in_range && vector_facing(x - pixel_x(), y - pixel_y()) == facing ? 2 : 0;
  return in_range ? 2 : 1;
}

int SAMO_UNIT::act_stand() { return armour_act_stand(this, true); }
int SAMO_UNIT::act_move() { return armour_act_move(this, true); }
int SAMO_UNIT::act_attack_unit() { return armour_act_attack_unit(this); }
int SAMO_UNIT::act_attack_point() { return armour_act_attack_point(this, true); }
int SAMO_UNIT::act_attack_move() { return armour_act_attack_move(this, true); }
int SAMO_UNIT::act_retaliate() { return armour_act_retaliate(this); }
int SAMO_UNIT::act_advance() { return armour_act_advance(this, true); }
int SAMO_UNIT::act_turn_to() { return armour_act_turn_to(this); }
void SAMO_UNIT::halt() { armour_stop(this); }
int SAMO_UNIT::order_attack_unit(const ORDER_ENTRY* entry) { return armour_order_attack_unit(this, entry); }
// The four orders at a point share one acceptor and differ only in the action handed to it.
int SAMO_UNIT::order_attack_point(const ORDER_ENTRY* entry) { return armour_order_at(this, ACTION_ATTACK_POINT, entry); }
int SAMO_UNIT::order_attack_move(const ORDER_ENTRY* entry) { return armour_order_at(this, ACTION_ATTACK_MOVE, entry); }
int SAMO_UNIT::order_advance(const ORDER_ENTRY* entry) { return armour_order_at(this, ACTION_ADVANCE, entry); }
int SAMO_UNIT::order_turn_to(const ORDER_ENTRY* entry) { return armour_order_at(this, ACTION_TURN_TO, entry); }
int SAMO_UNIT::pursue_target() { return armour_pursue_target(this, true); }
int SAMO_UNIT::pursue_step() { return armour_pursue_step(this, true); }
void SAMO_UNIT::choose_targets(int extra0, int extra1, int whole_arc) {
  armour_choose_targets(this, true, extra0, extra1, whole_arc);
}

int SAMO_UNIT::place(const PLACEMENT_RECORD* record) {
  // The armour placement goes first: it draws the random timers and clears both weapon targets.
  // Its result is not used.
  ARMOUR_UNIT::place(record);
  flash_timers[0] = flash_timers[1] = 0;
  reset_screen_record(&screen);
  return 1;
}

// The armour tick without the turret step.
void SAMO_UNIT::tick_alive() {
  vehicle_tick_common(this, true);
  if (rescan_timer) --rescan_timer;
  // Bursts, movement and flashes step before unit_run_action, so a flash started by the action
  // keeps its full FLASH_TICKS until the next tick.
  for (int w = 0; w < 2; ++w)
    armour_burst_tick(&weapon_burst[w], experience_scaled(armour_weapon(this, w)->reload_time, experience));
  move_tick();
  for (uint8_t& f : flash_timers)
    if (f) --f;
  unit_run_action(this);
  // The flag is read after the action, so a gun that died earlier in this tick skips the burning.
  if (!(flags & UF_DEAD)) armour_burn(this);
}

void SAMO_UNIT::on_killed(int death_flags, int killer) {
  flash_timers[0] = flash_timers[1] = 0;
  MOVING_UNIT::on_killed(death_flags, killer);
}

int SAMO_UNIT::supply_needs(UNIT* supplier, int32_t* need) { return armour_supply_needs(this, supplier, need); }

void SAMO_UNIT::on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) {
  armour_drop_target(this, other);
  UNIT::on_unit_transferred(other, player, new_id);
}

void SAMO_UNIT::on_unit_removed(UNIT* other) {
  // The departing unit is dropped as a target before the base body handles its removal.
  armour_drop_target(this, other);
  LARGE_UNIT::on_unit_removed(other);
}

int SAMO_UNIT::weapon_for_target(SHOT_RECORD* shot) { return armour_weapon_for_target(this, shot); }
int SAMO_UNIT::turn_step() { return unit_turn_step_if_able(this); }

// Leaves its result in the shared g_current_shot as well as returning the flags. fire_weapon takes
// the weapon from there, so nothing else may aim between the two calls.
int SAMO_UNIT::aim_at_target(int weapon) {
  const int w = weapon & 1;
  CURRENT_SHOT& s = g_current_shot;
  // Without a target the direction is not written and still holds that of the previous aim, so it
  // must not be used to steer.
  if (!weapon_target[w]) {
    s.weapon = w, s.target = nullptr, s.record = armour_weapon(this, w), s.crew = nullptr;
    s.flags = SHOT_UNSEEN | SHOT_OUT_OF_REACH;
    return s.flags;
  }
  weapon_aim_at_unit(w, experience, weapon_target[w], armour_weapon(this, w));
  // The main gun needs the exact facing, the hull weapon allows one step: at facing 10 weapon 1 is
  // aligned for 9, 10 and 11.
  const bool aligned = w == 0 ? s.direction == facing : facing_distance(s.direction, facing) < 2;
  if (!aligned) s.flags |= SHOT_NOT_ALIGNED;
  // A running burst timer only withdraws SHOT_MAY_FIRE. SHOT_NOT_ALIGNED stays clear, so the
  // caller can tell waiting for the timer from having to turn.
  if (!aligned || weapon_burst[w].timer > 0) s.flags &= uint8_t(~SHOT_MAY_FIRE);
  return s.flags;
}

int SAMO_UNIT::aim_at_point(int x, int y) {
  weapon_aim_at_point(0, experience, x, y, armour_weapon(this, 0));
  CURRENT_SHOT& s = g_current_shot;
  const bool aligned = s.direction == facing;
  if (!aligned) s.flags |= SHOT_NOT_ALIGNED;
  if (!aligned || weapon_burst[0].timer >= 1) s.flags &= uint8_t(~SHOT_MAY_FIRE);
  return s.flags;
}

// The argument is ignored: the weapon is the one last aimed, so an aim call must come directly
// before.
int SAMO_UNIT::fire_weapon(int) {
  const int w = g_current_shot.weapon & 1;
  if (!weapon_fire(&weapon_burst[w])) return 0;
  // The hold is a floor and not an addition: a turn_delay of 4 becomes 15, one of 20 stays. A
  // refused shot has already returned, without hold or flash.
  if (w == 0 && turn_delay < MAIN_GUN_HULL_HOLD) turn_delay = MAIN_GUN_HULL_HOLD;
  flash_timers[w] = FLASH_TICKS;
  return 1;
}
