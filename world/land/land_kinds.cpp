// The draw levels of the twelve kinds, as each manager registered them.
#include "world/land/land_kinds.h"

#include "engine/files/tokenizer.h"
#include "world/map/land_base.h"

namespace {
// Each entry points at the manager's own array, not a copy, so clearing levels here changes what
// the manager sees; null means none is registered.
uint32_t* g_levels[LAND_KIND_COUNT] = {};
}

void land_register_levels(int kind, uint32_t* levels) {
  if (kind >= 0 && kind < LAND_KIND_COUNT) g_levels[kind] = levels;
}

void land_clear_levels() {
  for (uint32_t* levels : g_levels)
    if (levels) levels[0] = levels[1] = levels[2] = 0;
}

uint32_t land_draw_level(int kind, int which) {
  if (kind < 0 || kind >= LAND_KIND_COUNT || which < 0 || which > 2 || !g_levels[kind]) return 0;
  // Slot 0 is never read here: which 0 and 1 both give slot 1, and 2 gives slot 2.
  return g_levels[kind][which == 0 ? 1 : which];
}

int land_parse_level(const LINE_TOKENIZER* tokens, uint32_t* level) {
  const int32_t value = tokens->int_value[0];
  if (value < 0 || value > 7) return 0;
  *level = (uint32_t)value;
  return 1;
}
