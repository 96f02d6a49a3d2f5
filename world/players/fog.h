// The fog of war kept per cell in the map's fog layer: aging of the sides' marks every
// 64 game ticks, and the reveal of the whole map to the local side.
#pragma once
#include <cstdint>

// FOG_LAYER byte: bit s (0..3) side s sees the cell now; bit 4 + s side s marked it since
// the last aging. Marking sets both; aging moves the high nibble into the low one, so a
// cell stays seen until the second aging after its last mark.
constexpr uint8_t FOG_SEEN_MASK = 0x0F;
constexpr uint8_t FOG_MARKED_MASK = 0xF0;
constexpr uint32_t FOG_AGING_PERIOD = 64;   // game ticks

// Non-zero stops the aging (set and cleared by the game session); 0 at load.
extern uint32_t g_fog_aging_stopped;

// Called first in every game tick: when aging runs and (game tick + 4) AND 63 is 0, every
// fog byte of the map becomes its high nibble shifted down.
void age_fog();
// Both nibbles of the local side in every fog byte of the map; it ages away like any mark.
void reveal_map();
