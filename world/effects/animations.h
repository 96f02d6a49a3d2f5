// The animation files that the animation descriptions asked for.
#pragma once

// Loads every requested animation file with its palette; 0 after a report.
int load_animations();
// Frees every loaded animation; nothing when none are loaded.
void free_animations();
