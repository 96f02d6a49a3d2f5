// Test seam of the stand-in unit operations the shots call: a test sets the doubles it
// needs; an operation left null keeps the stand-in's least answer.
#pragma once

struct SHOT_RECORD;
struct UNIT;

struct UNIT_SHOT_DOUBLES {
  void (*weapon_origin)(UNIT* unit, int weapon, int* screen_x, int* screen_y);
  int (*hit_by_shot)(UNIT* unit, SHOT_RECORD* shot, int default_answer);
  int (*weapon_for_target)(UNIT* unit, SHOT_RECORD* shot);
  int (*air_explosion_hit)(SHOT_RECORD* shot, int default_answer);
};
// Null restores the least answers.
void set_unit_shot_doubles(const UNIT_SHOT_DOUBLES* doubles);
