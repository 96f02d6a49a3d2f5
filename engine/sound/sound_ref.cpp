// Sound references: clearing, and parsing one from a tokenized line.
#include "engine/sound/sound_ref.h"

#include "engine/module/error_report.h"
#include "engine/sound/sound_bank.h"
#include "engine/files/tokenizer.h"

namespace {


// Token j holds one of the optional values: the line has it and no ";" came before.
bool has_value(const LINE_TOKENIZER* tokens, int j) { return j < tokens->count && tokens->raw_text[j][0] != ';'; }

// Turns seconds into whole milliseconds, so 1.5 gives 1500. The negated test sends zero, negatives
// and NaN alike to 0. The cap comes before the cast because converting a float too large for
// uint32_t is undefined.
uint32_t interval_ms(float seconds) {
  if (!(seconds > 0.0f)) return 0;
  const float ms = seconds * 1000.0f;
  return ms >= float(SOUND_MAX_INTERVAL_MS) ? SOUND_MAX_INTERVAL_MS : uint32_t(ms);
}

}  // namespace

void sound_ref_init(SOUND_REF* ref) {
  ref->scheme = nullptr;
  ref->volume = 0.0f;
  ref->repeat_ms = 0;
  ref->flag = 0;
}

// The optional values are positional: each test on j demands that all earlier ones were read. For
// "name 0.5 load 2", j goes from i + 1 to i + 4, and the flag keeps its default.
int sound_ref_parse(SOUND_REF* ref, int i, const LINE_TOKENIZER* tokens, float default_volume,
                    int default_permanent, uint8_t default_flag) {
  if (i < 0 || i >= tokens->count) return -1;
  float volume = default_volume;
  int permanent = default_permanent;
  uint8_t flag = default_flag;
  bool interval_given = false;
  uint32_t interval = 0;
  int j = i + 1;
  if (has_value(tokens, j)) volume = tokens->float_value[j++];
  if (j == i + 2 && has_value(tokens, j)) {
    if (token_equals(tokens, j, "perm") == 0) permanent = 1;
    else if (token_equals(tokens, j, "load") == 0) permanent = 0;
    else {
      report_error("SOUND", "unknown permanent name \n%s\n", tokens->raw_text[j]);
      return -1;
    }
    ++j;
  }
  if (j == i + 3 && has_value(tokens, j)) {
    interval = interval_ms(tokens->float_value[j++]);
    interval_given = true;
  }
  if (j == i + 4 && has_value(tokens, j)) flag = uint8_t(tokens->int_value[j++]);
  if (j < tokens->count && tokens->raw_text[j][0] == ';') ++j;

  // Nothing in ref is written before the lookup succeeds, so a failed parse leaves it as it was.
  SOUND_SCHEME* scheme = nullptr;
  if (!sound_find_scheme(tokens->lower_text[i], &scheme, permanent, 0)) return -1;
  ref->scheme = scheme;
  ref->volume = volume;
  ref->flag = flag;
  // Without an interval the old repeat_ms stays, so the caller must have set it beforehand.
  if (interval_given) ref->repeat_ms = interval;
  return j;
}
