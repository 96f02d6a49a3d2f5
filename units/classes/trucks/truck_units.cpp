// The truck family (furg, gruz, jeep, katya): what the command car and the rocket truck
// share (the van's and the engineer truck's bodies are in furg_*.cpp and gruz_*.cpp).
#include "units/classes/trucks/truck_units.h"

#include "game/game_state.h"
#include "units/classes/unit_classes.h"
#include "units/unit_table.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"

bool truck_cell_inside_border(int32_t x, int32_t y) {
  return x >= 4 && y >= 4 && x < g_map.width - 4 && y < g_map.height - 4;
}
bool truck_inside_border(int32_t x, int32_t y) { return x >= 128 && y >= 128 && truck_cell_inside_border(x >> 5, y >> 5); }

bool unit_slow_phase(const UNIT* unit) { return (g_game.game_tick & 63) == (unit->id & 63u); }

void truck_self_repair(UNIT* unit) {
  const int32_t maximum = unit->description->health;
  if (unit_slow_phase(unit) && unit->health >= maximum / 4 && unit->health < maximum - maximum / 4)
    damage_unit(unit, 1, 0, UNIT_OWNER_NOBODY);
}

void truck_burn(UNIT* unit) {
  if (unit_slow_phase(unit) && unit->health > 0 && unit->health < unit->description->health / 4)
    damage_unit(unit, -1, 0, UNIT_OWNER_NOBODY);
}
