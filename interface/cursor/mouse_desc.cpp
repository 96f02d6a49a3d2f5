// Reading misc\mouse: which animation each cursor kind shows.
#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/module/error_report.h"
#include "interface/cursor/cursor.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/desc_reader.h"

namespace {

// Fills g_cursor.animations from the description's lines. The reader hands a line to the callback,
// which checks its shape, turns the second word into a kind through the name table, and has the
// animation named by the third word looked up straight into that kind's slot. A 0 from any step
// goes back to the reader.
constexpr const char* TAG = "I_MOUSE";
constexpr const char* DESC_NAME = "misc\\mouse";

// Kind 2 has no name and cannot be bound.
constexpr const char* kKindNames[CURSOR_KINDS] = {
    "interface", "scroll", nullptr, "field", "gaubfire", "katyafire", "attackunit", "pickup", "pricep", "goin",
    "reload", "move", "attackpoint", "unload", "amove", "rotate", "avia", "build", "giveunits",
};

int invalid(const char* line) {
  report_error(TAG, "Invalid mosue desc line\n%s\n", line);
  return 0;
}

}  // namespace

int cursor_kind_by_name(const char* name) {
  // The null entry is skipped before strcmp, which needs two real strings.
  for (int k = 0; k < CURSOR_KINDS; ++k)
    if (kKindNames[k] && std::strcmp(kKindNames[k], name) == 0) return k;
  report_error(TAG, "invalid mousecur %s", name);
  return -1;
}

int load_mouse_desc() {
  return read_desc_lines(DESC_NAME, [](LINE_TOKENIZER& tokens, const char* line, int got) {
    // token_equals answers 0 for a match, as strcmp does. The count test guards tokens 1 and 2,
    // read below.
    if (got == DESC_LINE_TOO_LONG || tokens.count < 3 || token_equals(&tokens, 0, "mouse") != 0) return invalid(line);
    const int kind = cursor_kind_by_name(tokens.raw_text[1]);
    if (kind < 0) return 0;
    return find_animation_desc(&g_animat, tokens.lower_text[2], &g_cursor.animations[kind], 0) ? 1 : 0;
  });
}
