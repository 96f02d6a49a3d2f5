// The shot and effect pools of a mission and their per-tick update.
#pragma once

// Allocates the 4096 shots and 8192 effects of a mission; 0 after a report.
int alloc_effect_pools();
// Frees both pools; nothing when they were never allocated.
void free_effect_pools();
// One game tick of every shot, impact and effect.
void tick_effects();
