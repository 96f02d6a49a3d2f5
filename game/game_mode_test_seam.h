// Test seam of the game modes: cgame_create hands out what the factory makes (in a block
// from mem_alloc, freed by cgame_destroy), so that a test can make chosen operations of
// the real modes refuse. Null restores the real modes.
#pragma once

struct cgame;
typedef cgame* (*CGAME_FACTORY)(int network_play);
void set_cgame_factory(CGAME_FACTORY factory);

// The local player's end box goes to the opener instead (null: the real box), so that a
// test without the interface's pictures sees which text it would show.
typedef void (*EXIT_BOX_OPENER)(int text_id);
void set_exit_box_opener(EXIT_BOX_OPENER opener);
