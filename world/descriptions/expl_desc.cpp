// Explosion descriptions: their keys, and the fragment shot resolved once the shots are read.
#include "world/descriptions/expl_desc.h"

#include <cstdlib>
#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/shot_desc.h"

namespace {

constexpr const char* TAG = "DESC_SPECS";
// An array and not a pointer, so that sizeof counts its characters: 8 with the terminator, hence a
// prefix of 7.
constexpr char ANIMAT_KEY[] = "animat_";

// The count includes the key itself, so n values need n + 1 tokens: "addshotdelay 10 25" has 3 and
// passes for n = 2.
bool has_values(const LINE_TOKENIZER* t, int n) { return t->count > n; }

// Cuts toward zero and clamps to the int32_t range, since converting a double outside it is
// undefined. The negated comparison also catches NaN, which gives INT32_MIN.
int32_t scaled(float value, double factor) {
  const double v = double(value) * factor;
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483648.0)) return INT32_MAX;
  return int32_t(v);
}

// Two integers a and b as (a, b - a); the difference is kept inside i32.
int parse_span(const LINE_TOKENIZER* t, EXPL_SPAN* span) {
  if (!has_values(t, 2)) return 0;
  // Subtracted in 64 bits, so the range test itself cannot overflow. "10 25" gives {10, 15} and
  // "25 10" gives {25, -15}; a difference that does not fit is refused, not clamped, and leaves
  // the span as it was.
  const int64_t a = t->int_value[1], b = t->int_value[2];
  if (b - a > INT32_MAX || b - a < INT32_MIN) return 0;
  *span = {int32_t(a), int32_t(b - a)};
  return 1;
}

int parse_crater(EXPL_DESC* d, const LINE_TOKENIZER* t) {
  if (!strcmp(t->lower_text[1], "none")) {
    d->crater_group = -1;
    return 1;
  }
  const int32_t group = t->int_value[1];
  if (group < 0 || group >= EXPL_CRATER_GROUPS) {
    report_error(TAG, "Explosion %s: vor %s (none or 0 .. %i)\n", d->name, t->raw_text[1], EXPL_CRATER_GROUPS - 1);
    return 0;
  }
  d->crater_group = group;
  return 1;
}

int parse_animats(EXPL_DESC* d, const LINE_TOKENIZER* t) {
  const int32_t n = t->int_value[1];
  if (n < 0 || n > EXPL_ANIMATS_MAX) {
    report_error(TAG, "Explosion %s: animats %s (0 .. %i)\n", d->name, t->raw_text[1], EXPL_ANIMATS_MAX);
    return 0;
  }
  // A repeated animats line drops the earlier references. Pointer and count are reset before the
  // allocation, so a failure leaves null and 0, never a count without a block.
  mem_free(d->animations);
  d->animations = nullptr;
  d->animation_count = 0;
  if (n == 0) return 1;
  d->animations = static_cast<ANIM_REF*>(mem_alloc(sizeof(ANIM_REF) * size_t(n), "expl anims"));
  if (!d->animations) return 0;
  // Every reference gets a valid start state, because the text need not contain an animat_ line
  // for each number.
  for (int32_t i = 0; i < n; ++i) init_anim_ref(&d->animations[i]);
  d->animation_count = n;
  return 1;
}

// animat_<i>: i must be a number 1 .. n of an earlier animats line.
int parse_animat(EXPL_DESC* d, const LINE_TOKENIZER* t) {
  const char* digits = t->lower_text[0] + sizeof ANIMAT_KEY - 1;
  char* end = nullptr;
  const long i = strtol(digits, &end, 10);
  // Refuses "animat_" without digits and "animat_3x" with a rest. Without an animats line the
  // count is 0, so every number is refused. Numbers start at 1: animat_1 fills animations[0].
  if (!*digits || *end || i < 1 || i > d->animation_count) {
    report_error(TAG, "Explosion %s: %s without an animats line of that many\n", d->name, t->lower_text[0]);
    return 0;
  }
  return parse_anim_ref(&d->animations[i - 1], 1, t, 5, 0, 0, 0, 0) >= 0;
}

int parse_fragment_count(EXPL_DESC* d, const LINE_TOKENIZER* t) {
  EXPL_SPAN span;
  if (!parse_span(t, &span)) return 0;
  // b below a is a falling range: the count is drawn from b + 1 up to a, as the rule does.
  const int64_t last = int64_t(span.minimum) + span.range;
  // Both ends are checked: "addshotnum 5 2" becomes {5, -3} with last = 2 and passes. The local
  // span keeps fragment_count unchanged on a refusal.
  if (span.minimum < 0 || span.minimum > EXPL_FRAGMENTS_MAX || last < 0 || last > EXPL_FRAGMENTS_MAX) {
    report_error(TAG, "Explosion %s: addshotnum %i %i (each 0 .. %i)\n", d->name, t->int_value[1],
                 t->int_value[2], EXPL_FRAGMENTS_MAX);
    return 0;
  }
  d->fragment_count = span;
  return 1;
}

// The token buffer is reused by the next line, so the name is copied. The old name is freed only
// after the allocation succeeded. "none" is kept like any other name and becomes a null shot in
// resolve_explosion_shot.
int keep_shot_name(EXPL_DESC* d, const LINE_TOKENIZER* t) {
  const size_t length = strlen(t->lower_text[1]);
  char* text = static_cast<char*>(mem_alloc(length + 1, "tmpsname"));
  if (!text) return 0;
  memcpy(text, t->lower_text[1], length + 1);
  mem_free(d->fragment_shot_name);
  d->fragment_shot_name = text;
  return 1;
}

}  // namespace

// A key without a value is refused before any handler runs, so the handlers may read token 1.
// "animats" does not match the "animat_" prefix, as the seventh character differs.
int EXPL_DESC::parse_line(LINE_TOKENIZER* t) {
  const char* key = t->lower_text[0];
  if (!has_values(t, 1)) return 0;
  if (!strcmp(key, "vor")) return parse_crater(this, t);
  if (!strcmp(key, "sound")) return sound_ref_parse(&sound, 1, t, EXPL_SOUND_VOLUME, 0, 0) >= 0;
  if (!strcmp(key, "animats")) return parse_animats(this, t);
  if (!strncmp(key, ANIMAT_KEY, sizeof ANIMAT_KEY - 1)) return parse_animat(this, t);
  if (!strcmp(key, "nodamage")) {
    default_answer = t->int_value[1];
    return 1;
  }
  if (!strcmp(key, "addshot")) return keep_shot_name(this, t);
  if (!strcmp(key, "addshotdmg")) {
    fragment_damage = t->int_value[1];
    return 1;
  }
  if (!strcmp(key, "addshotrnd")) {
    // A fraction becomes a value out of 255: 0.5 gives 127.5, cut to 127, and 1.0 gives 255.
    fragment_chance = scaled(t->float_value[1], 255.0);
    return 1;
  }
  if (!strcmp(key, "addshotnum")) return parse_fragment_count(this, t);
  if (!strcmp(key, "addshotdelay")) return parse_span(t, &fragment_delay);
  if (!strcmp(key, "addshotaccuracy")) return parse_span(t, &fragment_reach);
  return 0;
}

// fragment_shot is left alone, because the shot belongs to g_shots and is freed with that
// collection.
void EXPL_DESC::destroy() {
  mem_free(animations);
  animations = nullptr;
  animation_count = 0;
  mem_free(fragment_shot_name);
  fragment_shot_name = nullptr;
}

int resolve_explosion_shot(DESC* explosion) {
  EXPL_DESC* d = static_cast<EXPL_DESC*>(explosion);
  if (!d->fragment_shot_name) return 1;
  DESC* found = nullptr;
  const int ok = find_desc(&g_shots, d->fragment_shot_name, &found, 1, 0);
  // The name is freed whether or not it was found, so a second call answers 1 even after a failed
  // lookup, with fragment_shot still null.
  mem_free(d->fragment_shot_name);
  d->fragment_shot_name = nullptr;
  d->fragment_shot = static_cast<SHOT_DESC*>(found);
  return ok;
}
