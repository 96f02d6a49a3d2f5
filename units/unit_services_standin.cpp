// Stand-in bodies of the unit services until the units are built: the table lookup, and
// a death that only marks the unit dead.
#include "units/unit_services.h"

#include "units/unit_shot_seam.h"
#include "world/map/map_state.h"

UNIT_TABLE g_unit_table = {};

UNIT* unit_by_id(UNIT_ID id) {
  if (id == 0 || id >= UNIT_TABLE_SIZE) return nullptr;
  return g_unit_table.units[id];
}

void kill_units_on_cell(int x, int y, int, int, int) {
  if (!map_cell_on_map(x, y)) return;
  for (UNIT* u = unit_by_id(g_map.unit_ids[map_cell_index(x, y)]); u; u = u->next_on_cell) u->flags |= UNIT_FLAG_DEAD;
}

// Shots' unit operations: a muzzle at the unit's point, hits that show nothing but the
// default answer, and shots that fly as they were aimed. Tests replace them by doubles.
CURRENT_SHOT g_current_shot = {};

namespace {
UNIT_SHOT_DOUBLES g_doubles = {};
}

void set_unit_shot_doubles(const UNIT_SHOT_DOUBLES* doubles) { g_doubles = doubles ? *doubles : UNIT_SHOT_DOUBLES{}; }

void weapon_origin(UNIT* unit, int weapon, int* screen_x, int* screen_y) {
  if (g_doubles.weapon_origin) return g_doubles.weapon_origin(unit, weapon, screen_x, screen_y);
  *screen_x = 0;
  *screen_y = 0;
}

int hit_by_shot(UNIT* unit, SHOT_RECORD* shot, int default_answer) {
  return g_doubles.hit_by_shot ? g_doubles.hit_by_shot(unit, shot, default_answer) : default_answer;
}

int weapon_for_target(UNIT* unit, SHOT_RECORD* shot) {
  return g_doubles.weapon_for_target ? g_doubles.weapon_for_target(unit, shot) : 1;
}

int air_explosion_hit(SHOT_RECORD* shot, int default_answer) {
  return g_doubles.air_explosion_hit ? g_doubles.air_explosion_hit(shot, default_answer) : default_answer;
}
