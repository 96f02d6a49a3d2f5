// The launcher's settings getters and the text ids of its setting names.
#pragma once
#include <cstdint>
#include "common/heap_string.h"

constexpr uint32_t TEXT_SOUND_CHANNELS = 47;
constexpr uint32_t TEXT_REVERSE_PAN = 48;
constexpr uint32_t TEXT_RENDERER_MODE = 53;
constexpr uint32_t TEXT_RENDERER_LIBRARY = 54;   // a format receiving the renderer mode
constexpr uint32_t TEXT_EXCLUSIVE_MODE = 55;

// Read-only getters over the current settings source; key and default are freed.
HEAP_STRING launcher_setting_get_string(HEAP_STRING key, HEAP_STRING default_value);
int32_t launcher_setting_get_int(HEAP_STRING key, int32_t default_value);
