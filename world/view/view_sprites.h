// What the map view's sprite layers give the map state.
#pragma once
#include <cstdint>

// Frees every picture of the owner in the layers the mask selects (bit n: layers n and n + 8).
void remove_view_sprites(uint32_t owner, uint32_t layer_mask);
