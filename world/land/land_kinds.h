// The twelve land-object kind managers: static objects that enter the registry when the
// game module loads (registry order in land_registry.h).
#pragma once
#include <cstdint>

struct LINE_TOKENIZER;

// The view-sprite layer (0 .. 7) into which a kind puts its main pictures, as its "level"
// key set it; which = 1 or 2 selects the cliffs' two levels. 0 until set.
uint32_t land_draw_level(int kind, int which);
// A manager names its levels array ([1] the draw level, [2] the cliffs' second); null forgets it.
void land_register_levels(int kind, uint32_t* levels);
// Every registered level back to 0, as before any "level" line: the levels are
// description data, read again with the rest of the kinds' descriptions.
void land_clear_levels();
// A "level" line's value into level: 1, or 0 for a layer outside 0 .. 7 (the caller
// refuses the line, which reports it).
int land_parse_level(const LINE_TOKENIZER* tokens, uint32_t* level);
