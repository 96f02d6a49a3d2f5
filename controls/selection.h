// The local player's selection: what the frame and the clicks read of it.
#pragma once
#include <cstdint>

// The selection of the local player, recomputed every frame; never saved or sent.
struct SELECTION {
  uint32_t last_click_time;   // ms of the last click, for the double-click test
};
extern SELECTION g_selection;

// Starts the selection over; the last click counts as made at click_time.
void selection_reset(uint32_t click_time);
