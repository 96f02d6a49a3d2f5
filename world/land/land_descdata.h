// LAND_DESCDATA, the damage-effect record that most destroyable land-object kinds share:
// hit points, boom type, and the explosions and sounds of a hit and of damage.
#pragma once
#include <cstdint>

#include "engine/sound/sound_ref.h"

class DESC;
struct LINE_TOKENIZER;

enum : uint8_t { EXPLOSION_METHOD_NONE = 0, EXPLOSION_METHOD_ONE = 1, EXPLOSION_METHOD_CELL = 2 };

// Explosions set off by a hit or by damage.
struct EXPLOSION_SPEC {
  DESC* explosion;       // of the explosions collection; null: none
  uint8_t method;        // EXPLOSION_METHOD_*; only houses and bridges look at it
  uint8_t probability;   // fires when the synchronised byte is at most this
  uint8_t base;          // distance in pixels
  uint8_t spread;        // pixels beyond the base
};

// The most hit points a state holds: the health fields they end in are 16-bit.
constexpr int32_t LAND_HP_MAX = 32767;

// One object type in one state.
struct LAND_DESCDATA {
  int32_t hp;               // 0 .. LAND_HP_MAX
  int32_t explosion_type;   // boom type a hit reports, -1 none
  EXPLOSION_SPEC on_hit;
  SOUND_REF on_hit_sound;
  EXPLOSION_SPEC on_damage;
  SOUND_REF on_damage_sound;
};

void descdata_init(LAND_DESCDATA* record);
// Applies one key ("hp", "explosiontype", "onhit_..." and "ondmg_..." with "addexplosion" or
// "sound") to the record from token i; the next token index, or -1 for a key it does not
// know or a value it refuses (the lookup reported why).
int descdata_parse_key(LAND_DESCDATA* record, int i, const char* key, const LINE_TOKENIZER* tokens);
// descdata_parse_key for n consecutive records, each starting where the one before stopped;
// 0 as soon as one refuses.
int descdata_apply_line(int n, LAND_DESCDATA* first, const char* key, const LINE_TOKENIZER* tokens);
// The clause or sound that rest ("addexplosion", "sound") names, read from token i; the
// next token index or -1. A clause line rewrites the whole clause.
int explosion_spec_parse(EXPLOSION_SPEC* clause, SOUND_REF* sound, int i, const char* rest,
                         const LINE_TOKENIZER* tokens);
// Sets the clause off at the pixel point for the player, drawing from the synchronised
// generator: one step for the probability, three more for angle, distance and direction.
void explosion_spec_fire(const EXPLOSION_SPEC* clause, int32_t x, int32_t y, int32_t player);
// Plays the reference at the pixel point when its flag is set or the local side sees the
// point's cell now.
void play_sound_ref_at(const SOUND_REF* ref, int32_t x, int32_t y);
