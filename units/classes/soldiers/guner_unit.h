// What the soldier's files share: its descriptions (with empty stand-ins for a unit made
// of another description), the scaled values it reads, the sub-positions and the step
// table, and its speech events.
#pragma once
#include <cstdint>

#include "units/unit.h"
#include "world/descriptions/units/soldier_desc.h"

// Speech events of the soldier's description.
enum : int { SAY_ENEMY_IN_SIGHT = 0, SAY_START_ATTACK = 1, SAY_OUT_OF_AMMO = 4 };

// The soldier's own description, or an empty one when the unit was made from a
// description of another class (every value 0, no weapons).
const SOLDIER_DESC* soldier_desc_of(const GUNER_UNIT* soldier);
const GUNER_DESC* guner_desc_of(const GUNER_UNIT* soldier);

// Weapon i (0 or 1) of the soldier; never null (an empty record for a non-guner).
const WEAPON_RECORD* soldier_weapon(const GUNER_UNIT* soldier, int i);
// The weapon has ammunition for a shot in its counter.
bool soldier_weapon_usable(const GUNER_UNIT* soldier, int i);
bool soldier_has_ammo(const GUNER_UNIT* soldier);
int32_t soldier_scaled(const GUNER_UNIT* soldier, const DESC_PAIR& pair);

// Sub-position q's point inside the cell: 0 (8, 8), 1 (24, 8), 2 (8, 24), 3 (24, 24).
inline int quarter_point_x(int q) { return (q & 1) ? 24 : 8; }
inline int quarter_point_y(int q) { return (q & 2) ? 24 : 8; }

// One entry of the step table: whether the step crosses into the neighbour cell in the
// path's direction, and the first and second step directions (second -1: none).
struct SOLDIER_STEP_RULE {
  uint8_t crosses;
  int8_t first, second;
};
extern const SOLDIER_STEP_RULE kSoldierSteps[4][8];
// The sub-position reached from q by a step in direction d.
int quarter_after_step(int q, int d);

// The soldier's pixel position from its sub-position, step and run phase.
void soldier_update_offset(GUNER_UNIT* soldier);

// The soldier's target search of its standing, advancing and retaliation: the first
// weapon, its range plus extra pixels; the enemy-in-sight speech on a new target.
void soldier_search_target(GUNER_UNIT* soldier, int extra);
// Turns heading toward a map pixel point.
void soldier_face_point(GUNER_UNIT* soldier, int32_t x, int32_t y);
// The idle fidgets of a soldier with nothing else to do.
void soldier_idle(GUNER_UNIT* soldier);
// The synchronised generator: one draw in a span, one bit, one byte.
int sync_span(int span);
int sync_bit();
int sync_byte();
// One chance in n (n a power of two) on bits 16 to 30 of a draw.
bool sync_chance(int n);
