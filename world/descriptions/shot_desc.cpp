// Shot descriptions: the keys of the base, pixel and rocket kinds, and the hit-type lookup.
#include "world/descriptions/shot_desc.h"

#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/module/error_report.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/expl_desc.h"
#include "world/descriptions/name_tables.h"
#include "world/land/land_registry.h"
#include "world/map/land_base.h"

namespace {

// Reads the keys of three kinds of shot description. The pixel and rocket kinds try their own keys
// first and pass the rest to the base, which answers 0 for a key it does not know. Names are
// resolved while parsing, to hit-type and explosion indices or to pointers into other collections,
// so those tables must be filled beforehand. The hit type is kept as an index and looked up again
// at each use.
constexpr const char* TAG = "DESC_SPECS";

// The count includes the key as token 0, so two values need a count of at least 3.
bool has_values(const LINE_TOKENIZER* t, int n) { return t->count > n; }

// destroyland: words set (or, with a leading "-", clear) bits of the mask.
int parse_land_mask(const LINE_TOKENIZER* t, uint32_t* mask) {
  // Words act from left to right on the mask already stored, so several lines add up. From 0, "all
  // -mines" gives 0xFFFF7FFF, while "-mines all" ends with every bit set. Words before an unknown
  // one have already taken effect.
  for (int i = 1; i < t->count; ++i) {
    const char* word = t->lower_text[i];
    const bool clear = word[0] == '-';
    if (clear) ++word;
    uint32_t bits = 0;
    if (!strcmp(word, "all")) {
      bits = ~0u;
    } else if (!strcmp(word, "none")) {
      // Contributes no bits, so the mask stays as it is, with or without the "-".
      bits = 0;
    } else if (!strcmp(word, "mines")) {
      bits = LAND_MASK_MINES;
    } else {
      const int kind = land_kind_find(word);
      if (kind < 0) {
        report_error(TAG, "Unknown destroyland word %s\n", t->lower_text[i]);
        return 0;
      }
      bits = 1u << kind;
    }
    *mask = clear ? *mask & ~bits : *mask | bits;
  }
  return 1;
}

int parse_explosion_line(SHOT_DESC* desc, const LINE_TOKENIZER* t) {
  if (!has_values(t, 2)) return 0;
  int type = -1;
  // "default" keeps type at -1, which below means every slot.
  if (strcmp(t->lower_text[1], "default")) {
    type = parse_explosion_type(t->lower_text[1]);
    // Refuses both negative answers, -1 for an unknown name and -2 for "none", before type is used
    // as an index.
    if (type < 0 || type >= SHOT_EXPLOSION_TYPES) return 0;
  }
  DESC* found = nullptr;
  if (!find_desc(&g_explosions, t->lower_text[2], &found, 1, 0)) return 0;
  EXPL_DESC* explosion = static_cast<EXPL_DESC*>(found);
  if (type < 0) {
    // Overwrites all 64 entries, so a default line has to come before the lines for single types
    // or it replaces them.
    for (EXPL_DESC*& entry : desc->explosions) entry = explosion;
  } else {
    desc->explosions[type] = explosion;
  }
  return 1;
}

// A float times a factor plus a rounding term, truncated and kept inside i32.
int32_t scaled(float value, double factor, double add) {
  const double v = double(value) * factor + add;
  // Converting a double outside the int32_t range is undefined in C++, so both ends are caught
  // first. The negated form also sends a NaN here.
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483648.0)) return INT32_MAX;
  return int32_t(v);
}

// sled and sled2x: the trail number 1 .. 4 of token 1, -1 when outside.
int trail_number(const LINE_TOKENIZER* t) {
  const int n = t->int_value[1];
  // Two values are required because both keys need something after the trail number. Number 3
  // answers index 2.
  if (!has_values(t, 2) || n < 1 || n > SHOT_TRAILS) {
    report_error(TAG, "Trail number %s outside 1 .. %i\n", t->raw_text[1], SHOT_TRAILS);
    return -1;
  }
  return n - 1;
}

}  // namespace

int SHOT_DESC::parse_line(LINE_TOKENIZER* t) {
  const char* key = t->lower_text[0];
  // These two keys come before the count test because they judge their own tokens; a destroyland
  // line without words is accepted and changes nothing.
  if (!strcmp(key, "destroyland")) return parse_land_mask(t, &land_mask);
  if (!strcmp(key, "explosion")) return parse_explosion_line(this, t);
  if (!has_values(t, 1)) return 0;
  if (!strcmp(key, "hitid")) {
    // The result is stored even when the name is unknown, so a bad line also drops an earlier hit
    // type.
    hit_type = parse_hit_type(t->lower_text[1]);
    return hit_type >= 0;
  }
  if (!strcmp(key, "checkstolb")) {
    check_value = t->int_value[1];
    return 1;
  }
  if (!strcmp(key, "explosionrnd")) {
    // Turns a fraction into 256ths, with 0.5 added for rounding: 0.3 gives 77.3, stored as 77, and
    // 1 gives SHOT_GROUND_ALWAYS.
    ground_chance = scaled(t->float_value[1], 256.0, 0.5);
    return 1;
  }
  if (!strcmp(key, "dz")) {
    depth_offset = t->int_value[1];
    return 1;
  }
  return 0;
}

const HIT_TYPE& shot_hit_type(const SHOT_DESC* desc) {
  static const HIT_TYPE kNone = {};
  // The index is tested at each call because the table can be reloaded with fewer entries after
  // the description was parsed. The fallback record is static, so the returned reference stays
  // valid.
  if (!desc || desc->hit_type < 0 || desc->hit_type >= g_name_tables.hit_type_count ||
      desc->hit_type >= HIT_TYPES_MAX)
    return kNone;
  return g_name_tables.hit_types[desc->hit_type];
}

int SHOT_PIXEL_DESC::parse_line(LINE_TOKENIZER* t) {
  if (!strcmp(t->lower_text[0], "useh")) {
    if (!has_values(t, 1)) return 0;
    arc_height = t->int_value[1];
    return 1;
  }
  return SHOT_DESC::parse_line(t);
}

int SHOT_ROCKET_DESC::parse_line(LINE_TOKENIZER* t) {
  const char* key = t->lower_text[0];
  if (!strcmp(key, "useh")) {
    if (!has_values(t, 1)) return 0;
    arc_height = t->int_value[1];
    return 1;
  }
  if (!strcmp(key, "body")) {
    if (!has_values(t, 1)) return 0;
    DESC* found = nullptr;
    if (!find_animation_desc(&g_animat, t->lower_text[1], &found, 1)) return 0;
    body = static_cast<ANIMAT_DESC*>(found);
    return 1;
  }
  if (!strcmp(key, "sled")) {
    const int n = trail_number(t);
    if (n < 0 || parse_anim_ref(&trails[n], 2, t, 5, 0, 0, 0, 0) < 0) return 0;
    // Raised only once the reference has parsed. A lone "sled 3" makes the count 3, with trails 1
    // and 2 left at their zeroed defaults.
    if (n + 1 > trail_count) trail_count = n + 1;
    return 1;
  }
  if (!strcmp(key, "sled2x")) {
    const int n = trail_number(t);
    if (n < 0 || !has_values(t, 2)) return 0;
    // Leaves trail_count alone, so this line may stand before or after its sled line and does not
    // create a trail by itself.
    doubling[n] = t->int_value[2];
    return 1;
  }
  return SHOT_DESC::parse_line(t);
}

// Covers both a rocket without a body key and a body whose animation has no files.
const ANI_FILE* SHOT_ROCKET_DESC::body_file() const {
  return body && body->file_count > 0 ? body->files[0] : nullptr;
}
