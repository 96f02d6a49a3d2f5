// What every firing unit shares: the aim checks into CURRENT_SHOT, the fire and timing
// steps with bursts, the target scans and retaliation, the hit damage, the crew
// survivors of a death, and the speech cool-downs of the units around a speaker.
#pragma once
#include <cstdint>

#include "units/unit.h"
#include "world/descriptions/unit_desc.h"

class SHOT_DESC;
struct ANIM_REF;
struct PLANE;
struct SHOT_RECORD;
struct WEAPON_RECORD;

// Result bits of an aim check (CURRENT_SHOT::flags).
enum : uint8_t {
  SHOT_UNSEEN = 1,
  SHOT_TOO_CLOSE = 2,
  SHOT_OUT_OF_REACH = 4,   // beyond range, an unseen target unit, or a blocked line
  SHOT_NOT_ALIGNED = 8,    // the classes' own aim operations
  SHOT_NO_AMMO = 16,
  SHOT_MAY_FIRE = 32,
};

// base + increment x experience >> 15, in 64 bits and kept to the i32 range.
int32_t experience_scaled(const DESC_PAIR& pair, int32_t experience);
// experience >> 13, at most 3.
int unit_rank(const UNIT* unit);
// Whether the weapon's shots need a clear line of fire (the shot's line test value).
bool weapon_needs_line(const WEAPON_RECORD* weapon);

// Aim checks: each fills CURRENT_SHOT (the shooter is CURRENT_SHOT's, the unit being
// updated) and its flags. A point off the map is unseen and, for a shot that needs a
// line of fire, blocked.
void weapon_aim_at_point(int weapon_index, int32_t experience, int x, int y, const WEAPON_RECORD* weapon);
void weapon_aim_at_air(int weapon_index, int32_t experience, int x, int y, const WEAPON_RECORD* weapon);
void weapon_aim_at_unit(int weapon_index, int32_t experience, UNIT* target, const WEAPON_RECORD* weapon);
// From the given position with the crew record's experience and ammunition, range and
// dead zone widened.
void weapon_aim_own_ammo(int weapon_index, int shooter_x, int shooter_y, UNIT* target, CREW_RECORD* crew,
                         const WEAPON_RECORD* weapon, int extra_range, int extra_dead_zone);
// After an aim check that may fire: takes and starts a shot, spends the ammunition, adds
// the experience and runs the timing; null (nothing spent) when no record is free.
SHOT_RECORD* weapon_fire(WEAPON_BURST* burst);
// The same from the crew record of the last aim check.
SHOT_RECORD* weapon_fire_own_ammo(WEAPON_BURST* burst);
// The weapon's sounds (heard when always audible or seen by the local side), its muzzle
// effect and the next-shot timer with bursts.
void weapon_fire_timing(WEAPON_BURST* burst, uint8_t seen_by, int x, int y, int direction, int32_t experience,
                        const WEAPON_RECORD* weapon);
// The muzzle animation with a start variant from the local generator.
void weapon_muzzle_effect(const ANIM_REF* muzzle, int x, int y, int direction);
// A waiting shot leaves: re-aimed at its target unit, then scattered with the weapon's
// speed, accuracy and range at the unit's experience and first step argument; 1.
int weapon_aim_shot(UNIT* unit, SHOT_RECORD* shot, const WEAPON_RECORD* weapon, int argument);
// The first weapon record of the description whose shot description is shot; null.
const WEAPON_RECORD* unit_desc_weapon_for_shot(const UNIT_DESC* desc, const SHOT_DESC* shot);
// Weapon i (0 or 1) of the description's first two blocks; null when it has none.
const WEAPON_RECORD* unit_desc_weapon(const UNIT_DESC* desc, int i);

// Target scans. Each answers 1 when the shooter had no current target on entry and has
// one now. The timer is the shooter's re-scan timer of that weapon.
int weapon_choose_target(uint16_t* timer, UNIT* shooter, const WEAPON_RECORD* weapon, UNIT** current, int extra);
int weapon_choose_target_in_arc(uint16_t* timer, UNIT* shooter, const WEAPON_RECORD* weapon, int centre, int half_width,
                                UNIT** current, int extra);
int weapon_choose_target_plain(uint16_t* timer, UNIT* shooter, int minimum, int maximum, int test_line, UNIT** current,
                               int extra);
int weapon_choose_target_arc(uint16_t* timer, UNIT* shooter, int minimum, int maximum, int test_line, int centre,
                             int half_width, UNIT** current, int extra);
void weapon_choose_air_target(uint16_t* timer, UNIT* shooter, int minimum, int maximum, PLANE** current, int extra);
// note_attacker (unit, attacker) of every living unit registered within 2 cells.
void alert_units_near(UNIT* unit, UNIT* attacker);

// The damage of a hit at distance (pixels beyond the unit's size) or -1 (out of reach, a
// miss, or air); *explosion the unit's hit or direct-hit explosion type or -1. part -1
// blends the front, side and rear pairs by the shot's direction against facing.
int compute_hit_damage(UNIT* unit, int32_t distance, int facing, int32_t experience, const ARMOUR_TABLE* armour,
                       int part, SHOT_RECORD* shot, int* explosion, int test);
// A soldier of the description for the dying unit's owner on the nearest free quarter
// around it; 0.
int spawn_crew_survivor(UNIT* unit, UNIT_DESC* survivor);
// Plays a unit's sound at a map pixel point (the caller decided that it is heard); a
// test may catch the plays through the seam.
void unit_sound_at(const SOUND_REF& sound, int x, int y);
extern void (*g_unit_sound_seam)(const SOUND_REF* sound, int x, int y);
// The cool-down of speech n of every unit within 12 cells is pushed to a drawn time.
void delay_sound_near(UNIT* unit, int n, uint32_t delay);
