// Test seam of the savegame writers: a harness without a save folder (the command-stream
// fuzzer's small world) gives its own writer, which save_game_single and save_game_multi
// call instead. Null restores the real writers.
#pragma once
#include <cstdint>

typedef int (*SAVE_WRITER)(const char* name, int network, const uint8_t* identity);
void set_save_writer(SAVE_WRITER writer);
