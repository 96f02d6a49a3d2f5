// The turreted armour's slots until their bodies land: the base bodies.
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"

// Gives the turreted vehicles the plain behaviour of their base classes: most slots pass their
// arguments straight on and return the base's answer. The calls name their class, so they run that
// body directly and do not dispatch back to the override. Only place keeps state of its own,
// setting up the turret after the base, while the aiming, firing and pursuit slots answer 0 and
// change nothing.
uint32_t TURRET_UNIT::command_set() { return UNIT::command_set(); }
uint32_t TURRET_UNIT::target_actions(const void* query) { return UNIT::target_actions(query); }
int TURRET_UNIT::target_reach(const void* query, uint32_t action) { return UNIT::target_reach(query, action); }
int TURRET_UNIT::can_attack_move_to(int x, int y) { return UNIT::can_attack_move_to(x, y); }
int TURRET_UNIT::can_attack_unit(UNIT* other) { return UNIT::can_attack_unit(other); }
int TURRET_UNIT::can_attack_point(int x, int y) { return UNIT::can_attack_point(x, y); }
int TURRET_UNIT::can_turn_to(int x, int y) { return UNIT::can_turn_to(x, y); }
int TURRET_UNIT::act_stand() { return UNIT::act_stand(); }
// Takes the large unit's move, unlike the neighbouring actions, which go to UNIT.
int TURRET_UNIT::act_move() { return LARGE_UNIT::act_move(); }
int TURRET_UNIT::act_attack_unit() { return UNIT::act_attack_unit(); }
int TURRET_UNIT::act_attack_point() { return UNIT::act_attack_point(); }
int TURRET_UNIT::act_attack_move() { return UNIT::act_attack_move(); }
int TURRET_UNIT::act_retaliate() { return UNIT::act_retaliate(); }
int TURRET_UNIT::act_advance() { return UNIT::act_advance(); }
int TURRET_UNIT::act_turn_to() { return UNIT::act_turn_to(); }
void TURRET_UNIT::halt() { LARGE_UNIT::halt(); }
int TURRET_UNIT::order_attack_unit(const ORDER_ENTRY* e) { return UNIT::order_attack_unit(e); }
int TURRET_UNIT::order_attack_point(const ORDER_ENTRY* e) { return UNIT::order_attack_point(e); }
int TURRET_UNIT::order_attack_move(const ORDER_ENTRY* e) { return UNIT::order_attack_move(e); }
int TURRET_UNIT::order_advance(const ORDER_ENTRY* e) { return UNIT::order_advance(e); }
int TURRET_UNIT::order_turn_to(const ORDER_ENTRY* e) { return UNIT::order_turn_to(e); }
int TURRET_UNIT::place(const PLACEMENT_RECORD* record) {
  // The base is placed first and its result dropped; this slot answers 1 regardless.
  ARMOUR_UNIT::place(record);
  // The turret starts in line with the placement direction, wrapped into 0 .. 31, so 33 becomes 1.
  turret_facing = uint8_t(record->direction & 31);
  turret_wanted = TURRET_FOLLOWS_HULL;
  turret_hold = 0;
  flash_timers[0] = flash_timers[1] = 0;
  return 1;
}
void TURRET_UNIT::tick_alive() { MOVING_UNIT::tick_alive(); }
void TURRET_UNIT::on_killed(int f, int k) { MOVING_UNIT::on_killed(f, k); }
int TURRET_UNIT::supply_needs(UNIT* s, int32_t* n) { return UNIT::supply_needs(s, n); }
void TURRET_UNIT::on_unit_transferred(UNIT* o, int p, UNIT_ID i) { UNIT::on_unit_transferred(o, p, i); }
void TURRET_UNIT::on_unit_removed(UNIT* o) { LARGE_UNIT::on_unit_removed(o); }
int TURRET_UNIT::weapon_for_target(SHOT_RECORD* s) { return UNIT::weapon_for_target(s); }
int TURRET_UNIT::turn_step() { return MOVING_UNIT::turn_step(); }
// Answers 0 without touching the current shot.
int TURRET_UNIT::aim_at_point(int, int) { return 0; }
int TURRET_UNIT::aim_at_target(int) { return 0; }
int TURRET_UNIT::fire_weapon(int) { return 0; }
int TURRET_UNIT::pursue_target() { return 0; }
int TURRET_UNIT::pursue_step() { return 0; }
// Leaves whatever targets the unit holds as they are.
void TURRET_UNIT::choose_targets(int, int, int) {}
