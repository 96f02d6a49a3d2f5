// The palette registry's test seam: back to its state at module load. Only tests call it.
#pragma once
#include <cstdint>
#include "engine/pictures/palette.h"

// Test hook: frees every entry and makes the registry inactive, as at module load.
void pal_test_reset();
