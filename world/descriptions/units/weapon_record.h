// The weapon block of unit and plane descriptions and its keys.
#pragma once
#include <cstdint>

#include "engine/sound/sound_ref.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/unit_desc.h"

class SHOT_DESC;
struct LINE_TOKENIZER;

constexpr int32_t WEAPON_AMMO_UNLIMITED = 32767;   // amount per shot of a weapon without useammo

struct WEAPON_RECORD {
  SHOT_DESC* shot;
  ANIMAT_DESC* animation;     // the firing animation the display draws
  ANIM_REF muzzle;
  SOUND_REF fire_sound, burst_start_sound, burst_end_sound;
  DESC_PAIR delay, damage, range, dead_zone, speed, accuracy;
  int32_t ammo_counter;       // 0 ammunition 1, 1 ammunition 2
  int32_t ammo_per_shot;
  DESC_PAIR experience, reload_time, burst_shots, burst_reload_time;
};

// No shot, no animation, silence, every pair (0, 0), counter 0 and WEAPON_AMMO_UNLIMITED.
void init_weapon_record(WEAPON_RECORD* weapon);
// The weapon key of token 0 for block n ("shot_" for 0, else "shot<n>_"): KEY_TAKEN,
// KEY_REFUSED (reported where a lookup or the count says why) or KEY_NOT_MINE.
int weapon_key(WEAPON_RECORD* weapon, const LINE_TOKENIZER* tokens, int block);
// 1 when the line is a weapon key of the block and taken, else 0.
int parse_weapon_key(WEAPON_RECORD* weapon, const LINE_TOKENIZER* tokens, int block);
