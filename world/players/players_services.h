// What the players' plane slots and support orders call in the units and the game session:
// the air wings (units/air/air.h) and the current command mode.
#pragma once
#include "units/air/air.h"

struct COMMAND_MODE;

// The command mode's "planes changed" operation: a plane slot's planes or limit changed.
void command_mode_planes_changed(COMMAND_MODE* mode);
