// What the crewed guns' files share, and the gun's side of towing that the van calls.
#pragma once
#include <cstdint>

#include "units/classes/unit_classes.h"

class TOWGUN_DESC;
struct WEAPON_RECORD;

// The gun's description; a unit made from another kind of description reads an empty one.
const TOWGUN_DESC* gun_desc(const GUN_UNIT* gun);
// The air weapon of an anti-aircraft gun, null for the others.
const WEAPON_RECORD* gun_air_weapon(const GUN_UNIT* gun);
const WEAPON_RECORD* gun_weapon(const GUN_UNIT* gun);
inline bool gun_towed(const GUN_UNIT* gun) { return gun->tractor != nullptr; }
// Whether the counter the weapon spends holds a shot's use.
bool gun_has_ammo(const GUN_UNIT* gun, const WEAPON_RECORD* weapon);
// The weapon's range and dead zone at the gun's experience.
int32_t gun_range(const GUN_UNIT* gun, const WEAPON_RECORD* weapon);
int32_t gun_dead_zone(const GUN_UNIT* gun, const WEAPON_RECORD* weapon);
// The gun's octagonal pixel distance to a point.
int64_t gun_distance_to(const GUN_UNIT* gun, int32_t x, int32_t y);
// Once every 64 ticks, by the low bits of the id.
bool gun_slow_phase(const UNIT* unit);

// The crew: filled places, the offsets of a place (map pixels, truncated toward zero, and
// the soldier's grid heading), the release of a place, the common tick.
int gun_crew_count(const GUN_UNIT* gun);
void gun_crew_offset(const GUN_UNIT* gun, int place, int32_t* x, int32_t* y, int* heading);
// The released soldier, or null when the place was empty or no exit was found (the
// soldier stays).
UNIT* gun_release_crew(GUN_UNIT* gun, int place);
void gun_tick_common(GUN_UNIT* gun);
// The 64-tick recovery of a standing gun: crew and gun between a quarter and three
// quarters of their maximum gain a point.
void gun_recover(GUN_UNIT* gun);
// The end of every class tick: below a quarter of its maximum the gun loses a point.
void gun_wear(GUN_UNIT* gun);
// Without ammunition and under fire with an empty ring, the crew leaves within 2 cells;
// true when it was told to.
bool gun_abandon_if_spent(GUN_UNIT* gun);

// Aiming and firing: CURRENT_SHOT's flags with the barrel's alignment, the reload timer
// and the limber; whether a shot left.
int gun_aim_unit(GUN_UNIT* gun, UNIT* target, const WEAPON_RECORD* weapon);
int gun_aim_point(GUN_UNIT* gun, int x, int y, const WEAPON_RECORD* weapon);
int gun_fire(GUN_UNIT* gun);

// Barrel and carriage.
void gun_settle(GUN_UNIT* gun);

// Towing, the gun's side: the van calls gun_tow_update every tick it tows the gun, and
// gun_unhitch when it sets it down or dies.
struct TOW_POSITION {
  int32_t x, y;   // map pixels
  int facing;     // 0 .. 31
};
TOW_POSITION gun_tow_follow(GUN_UNIT* gun);
void gun_tow_update(GUN_UNIT* gun);
void gun_unhitch(GUN_UNIT* gun);
