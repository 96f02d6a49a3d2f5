// The game module's settings: read like the launcher's, from the source that
// [debug] useinifile chooses, and written back when the player changes options.
#pragma once
#include <cstdint>
#include "common/heap_string.h"

// Reads a string setting; key and default are freed. Missing or unreadable: the default.
HEAP_STRING setting_get_string(HEAP_STRING key, HEAP_STRING default_value);
// Reads an integer setting; key is freed. Missing: the default; in store mode "!"
// also gives the default.
int32_t setting_get_int(HEAP_STRING key, int32_t default_value);
// Writes a string setting (at most 255 characters are kept); key and value are
// freed. In store mode a key that does not exist loses the write; nothing is reported.
void setting_set_string(HEAP_STRING key, HEAP_STRING value);
