// Where settings live (the profile ini or the settings store) and the readers over both.
#pragma once
#include <cstdint>
#include "common/heap_string.h"

// Text ids of the settings section (ini mode) and the store key path (store mode).
constexpr uint32_t TEXT_SETTINGS_SECTION = 45;
constexpr uint32_t TEXT_SETTINGS_KEY = 67;

constexpr int SETTING_VALUE_SIZE = 256;   // a value is at most 255 characters

// This deliverable's settings mode: 0 the settings store, non-zero the profile ini.
extern int g_settings_mode;

// Sets the mode from [debug] useinifile of the current profile's ini (missing: 0).
void settings_read_mode();

// Reads a string setting; key and default are freed. A value that is missing or
// cannot be read gives a copy of the default.
HEAP_STRING settings_get_string(HEAP_STRING key, HEAP_STRING default_value);
// Reads an integer setting; key is freed. Missing gives the default; in store mode
// the text "!" also gives the default; otherwise the leading decimal digits count
// (none: 0).
int32_t settings_get_int(HEAP_STRING key, int32_t default_value);
