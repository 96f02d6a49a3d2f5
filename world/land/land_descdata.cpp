// The damage-effect records of the land objects: parsing their keys and clauses, firing a
// clause, playing a sound where the local side may hear it.
#include "world/land/land_descdata.h"

#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "engine/module/error_report.h"
#include "engine/sound/sound_channels.h"
#include "game/game_state.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/expl_desc.h"
#include "world/effects/explosions.h"
#include "world/map/map_state.h"

namespace {

constexpr double CLAUSE_ANGLE_STEP = 3.1415925 / 16384;   // a full turn over 15 bits

bool present(const LINE_TOKENIZER* tokens, int i) { return i >= 0 && i < tokens->count; }
bool ends_clause(const LINE_TOKENIZER* tokens, int i) { return present(tokens, i) && tokens->raw_text[i][0] == ';'; }
bool token_is(const LINE_TOKENIZER* tokens, int i, const char* word) {
  return present(tokens, i) && strcmp(tokens->lower_text[i], word) == 0;
}

uint8_t probability_byte(float p) {
  float scaled = p * 256.0f + 0.5f;
  // Above 255 is "always", below 0 "never but 1 in 256"; NaN counts as 0.
  if (scaled >= 256.0f) return 255;
  if (!(scaled > 0.0f)) return 0;
  return (uint8_t)scaled;
}

int parse_clause(EXPLOSION_SPEC* clause, int i, const LINE_TOKENIZER* tokens) {
  if (!present(tokens, i)) return i;
  DESC* explosion = nullptr;
  if (!find_desc(&g_explosions, tokens->lower_text[i], &explosion, 1, 0)) return -1;
  *clause = EXPLOSION_SPEC{explosion, EXPLOSION_METHOD_NONE, 0, 0, 0};
  int j = i + 1;
  if (!present(tokens, j)) return j;
  if (ends_clause(tokens, j)) return j + 1;
  if (token_is(tokens, j, "one")) clause->method = EXPLOSION_METHOD_ONE;
  else if (token_is(tokens, j, "cell")) clause->method = EXPLOSION_METHOD_CELL;
  else {
    report_error("LAND_DESCDATA", "unknown addmethod %s", tokens->raw_text[j]);
    return -1;
  }
  ++j;
  // Probability, base distance, maximum distance: each optional from the right; a ";"
  // in a value's place ends the clause.
  if (!present(tokens, j)) return j;
  if (ends_clause(tokens, j)) return j + 1;
  clause->probability = probability_byte(tokens->float_value[j++]);
  if (!present(tokens, j)) return j;
  if (ends_clause(tokens, j)) return j + 1;
  int base = tokens->int_value[j++];
  clause->base = (uint8_t)base;
  if (!present(tokens, j)) return j;
  if (ends_clause(tokens, j)) return j + 1;
  clause->spread = (uint8_t)(tokens->int_value[j++] - base);
  if (ends_clause(tokens, j)) ++j;
  return j;
}

}  // namespace

void descdata_init(LAND_DESCDATA* record) {
  record->hp = 0;
  record->explosion_type = -1;
  record->on_hit = EXPLOSION_SPEC{};
  sound_ref_init(&record->on_hit_sound);
  record->on_damage = EXPLOSION_SPEC{};
  sound_ref_init(&record->on_damage_sound);
}

int explosion_spec_parse(EXPLOSION_SPEC* clause, SOUND_REF* sound, int i, const char* rest,
                         const LINE_TOKENIZER* tokens) {
  if (strcmp(rest, "sound") == 0) return sound_ref_parse(sound, i, tokens, 0.0f, 0, 0);
  if (strcmp(rest, "addexplosion") == 0) return parse_clause(clause, i, tokens);
  return -1;
}

int descdata_parse_key(LAND_DESCDATA* record, int i, const char* key, const LINE_TOKENIZER* tokens) {
  if (strcmp(key, "hp") == 0) {
    // A line with fewer values than records gives the rest 0. The hit points end in 16-bit
    // health fields (bridges, the house unit), so a value past them is held at their top.
    const int32_t hp = present(tokens, i) ? tokens->int_value[i] : 0;
    record->hp = hp < 0 ? 0 : hp > LAND_HP_MAX ? LAND_HP_MAX : hp;
    return i + 1;
  }
  if (strcmp(key, "explosiontype") == 0) {
    if (!present(tokens, i)) return -1;
    int type = parse_explosion_type(tokens->lower_text[i]);
    if (type == -1) return -1;
    record->explosion_type = type;
    return i + 1;
  }
  if (strncmp(key, "onhit_", 6) == 0) return explosion_spec_parse(&record->on_hit, &record->on_hit_sound, i, key + 6, tokens);
  if (strncmp(key, "ondmg_", 6) == 0)
    return explosion_spec_parse(&record->on_damage, &record->on_damage_sound, i, key + 6, tokens);
  return -1;
}

int descdata_apply_line(int n, LAND_DESCDATA* first, const char* key, const LINE_TOKENIZER* tokens) {
  int i = 0;
  for (int k = 0; k < n; ++k) {
    i = descdata_parse_key(&first[k], i, key, tokens);
    if (i < 0) return 0;
  }
  return 1;
}

void explosion_spec_fire(const EXPLOSION_SPEC* clause, int32_t x, int32_t y, int32_t player) {
  if (!clause->explosion) return;
  if (((random_sync_step() >> 16) & 0xFF) > clause->probability) return;
  uint32_t first = random_sync_step();
  uint32_t second = random_sync_step();
  uint32_t third = random_sync_step();
  double angle = (double)((first >> 16) & 0x7FFF) * CLAUSE_ANGLE_STEP;
  int32_t distance = clause->base + (int32_t)((((second >> 16) & 0x7FFF) * (uint32_t)clause->spread) >> 15);
  int32_t direction = (int32_t)((third >> 16) & 0x1F);
  int32_t dx = (int32_t)(math_sin(angle) * distance);
  int32_t dy = (int32_t)(math_cos(angle) * distance);
  // The explosions collection makes only explosion descriptions.
  explode_at(static_cast<EXPL_DESC*>(clause->explosion), x + dx, y + dy, 0, direction, player);
}

void play_sound_ref_at(const SOUND_REF* ref, int32_t x, int32_t y) {
  int cx = x >> 5, cy = y >> 5;
  // A point off the map is seen by no side.
  bool seen = map_cell_on_map(cx, cy) && (g_map.fog[map_cell_index(cx, cy)] & g_game.local_side_bit & 0xF);
  if (ref->flag || seen) sound_play_at(ref->scheme, x, y, ref->volume, ref->repeat_ms);
}
