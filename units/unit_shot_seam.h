// Test seam of the unit operations the shots call: a test sets the doubles it needs; an
// operation left null goes to the unit's slot.
#pragma once

struct SHOT_RECORD;
struct UNIT;

struct UNIT_SHOT_DOUBLES {
  void (*weapon_origin)(UNIT* unit, int weapon, int* screen_x, int* screen_y);
  int (*hit_by_shot)(UNIT* unit, SHOT_RECORD* shot, int test);
  int (*weapon_for_target)(UNIT* unit, SHOT_RECORD* shot);
  int (*air_explosion_hit)(SHOT_RECORD* shot, int test);
};
// Null restores the least answers.
void set_unit_shot_doubles(const UNIT_SHOT_DOUBLES* doubles);
const UNIT_SHOT_DOUBLES& unit_shot_doubles();
