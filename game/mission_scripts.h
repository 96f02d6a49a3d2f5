// The mission scripts and the per-tick mission logic.
#pragma once

// Runs every mission script once.
void scripts_run_all();
// Frees the scripts; nothing when none are loaded.
void free_mission_scripts();
// The mission logic of one world tick: countdown, groups, computer players, census, scripts.
void mission_tick();
