// What the armour family's bodies share: the description values they read, the weapons'
// ammunition and reach, the aim-and-fire routines of the actions and pursuit, the test
// of a cell the vehicle could fire from, and the slow repair and burning.
#pragma once
#include <cstdint>

#include "units/classes/unit_classes.h"

struct WEAPON_RECORD;
struct SHOT_RECORD;

// Weapon w (0 or 1) of the unit's description; an empty record (no shot, never enough
// ammunition) when the description has no such block.
const WEAPON_RECORD* armour_weapon(const UNIT* unit, int w);
// The weapon's range and dead zone at the unit's experience.
int32_t armour_range(const UNIT* unit, int w);
int32_t armour_dead_zone(const UNIT* unit, int w);
// The weapon's counter holds at least the ammunition of one shot.
int armour_has_ammo(const UNIT* unit, int w);
// Either weapon has ammunition.
int vehicle_has_ammo(const UNIT* unit);
// Whether the weapon's shot needs a clear line of fire.
int armour_needs_line(const WEAPON_RECORD* weapon);
// The turret's step delay and its hold after a main-gun shot (0 .. 255; 0 for a
// description outside the tank classes).
uint8_t armour_turret_delay(const UNIT* unit);
uint8_t armour_turret_shot_hold(const UNIT* unit);
// The alarm range in cells at the unit's experience.
int32_t armour_alarm_range(const UNIT* unit);
// Octagonal distance in cells between the unit's cell and a cell.
int32_t armour_cell_distance(const UNIT* unit, int32_t x, int32_t y);

// Bits of the far and not-ready sets: bit 0 weapon 0, bit 1 weapon 1.
enum : int { ARMOUR_WEAPON0 = 1, ARMOUR_WEAPON1 = 2, ARMOUR_BOTH = 3 };
constexpr int ARMOUR_DIRECTION_UNKNOWN = 255;

// Aims both weapons at their targets and fires those that may; the directions are in-out
// facings (the turret's and the hull's wanted ones, left as given when a target is unseen).
void vehicle_aim_weapons(ARMOUR_UNIT* unit, int* far, int* not_ready, int* turret_direction, int* hull_direction);
// The same for pursuit, with *prefer_hull: whether closing in for the hull weapon pays.
void vehicle_aim_weapons_ex(ARMOUR_UNIT* unit, int* far, int* not_ready, int* turret_direction, int* hull_direction,
                            int* prefer_hull);
// The vehicle is mobile and could stand on the target's cell.
int vehicle_can_fire_at(MOVING_UNIT* unit, UNIT* target);
// wanted_facing toward what the weapons aim at, when the unit is not moving: the turreted
// armour the turret's direction when weapon 1 is not ready (and the direction is known),
// else the hull's; a gun laid by the hull (hull_laid) weapon 1's direction when weapon 0
// is not ready, else weapon 0's.
void armour_face(ARMOUR_UNIT* unit, bool hull_laid, int not_ready, int turret_direction, int hull_direction);

// One tick of a weapon's burst state: during a burst the timer runs below 0 down to
// -reload, then a shot of the burst is forgotten; between bursts it runs down to 0.
void armour_burst_tick(WEAPON_BURST* burst, int32_t reload);
// In the unit's slow phase: +1 health from a quarter up to three quarters of the maximum.
void armour_self_repair(UNIT* unit);
// In the unit's slow phase: -1 health below a quarter of the maximum.
void armour_burn(UNIT* unit);

// The family's bodies of the actions, acceptors and pursuit, shared by the turreted armour
// and the self-propelled gun, which lays its main gun by turning the hull (hull_laid): it
// sets no turret and faces as armour_face says for it.
bool armour_point_in_interior(int32_t x, int32_t y);
// Both weapon targets 0, the scan restarts, the destination cleared, the large unit's halt.
void armour_stop(ARMOUR_UNIT* unit);
int armour_order_attack_unit(ARMOUR_UNIT* unit, const ORDER_ENTRY* entry);
// The action with the entry's cell or point as its argument.
int armour_order_at(ARMOUR_UNIT* unit, uint8_t action, const ORDER_ENTRY* entry);
int armour_act_stand(ARMOUR_UNIT* unit, bool hull_laid);
int armour_act_move(ARMOUR_UNIT* unit, bool hull_laid);
int armour_act_attack_unit(ARMOUR_UNIT* unit);
int armour_act_attack_point(ARMOUR_UNIT* unit, bool hull_laid);
int armour_act_attack_move(ARMOUR_UNIT* unit, bool hull_laid);
int armour_act_retaliate(ARMOUR_UNIT* unit);
int armour_act_advance(ARMOUR_UNIT* unit, bool hull_laid);
int armour_act_turn_to(ARMOUR_UNIT* unit);
int armour_pursue_target(ARMOUR_UNIT* unit, bool hull_laid);
int armour_pursue_step(ARMOUR_UNIT* unit, bool hull_laid);
// The target scan; a gun laid by the hull limits its main gun to an arc as well.
void armour_choose_targets(ARMOUR_UNIT* unit, bool hull_laid, int extra0, int extra1, int whole_arc);
// The slots that follow the weapons' targets: the busy rule of supply_needs, a weapon
// target that leaves dropped (the scan restarts), a waiting shot aimed with the weapon
// that makes it (0 drops a shot of neither).
int armour_supply_needs(ARMOUR_UNIT* unit, UNIT* supplier, int32_t* need);
void armour_drop_target(ARMOUR_UNIT* unit, const UNIT* other);
int armour_weapon_for_target(ARMOUR_UNIT* unit, SHOT_RECORD* shot);
