// What the units tell the session when one dies or the local player's unit is attacked.
#pragma once
#include <cstdint>

struct UNIT;

// The game mode's statistics of a destroyed unit (it reads owner and last_damage).
void unit_destroyed(UNIT* unit);
// The local player's under-attack alert with the speech number (128 and above) and the
// unit's cell (built with the minimap).
void alert_units_attacked(int n, int cell_x, int cell_y);
