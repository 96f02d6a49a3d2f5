// Stand-ins until the mission scripts are built: no scripts, no mission logic.
#include "game/mission_scripts.h"

void scripts_run_all() {}
void free_mission_scripts() {}
void mission_tick() {}
