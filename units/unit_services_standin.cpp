// Stand-in bodies of the unit services whose rules come later: the mission start units,
// the cell tests, the movement curves, the planes and the air wings.
#include "units/unit_services.h"

#include <cstring>

#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "units/unit_shot_seam.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/plane_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/sides.h"

namespace {
// The player's side bit; none for a player outside the table.
uint32_t side_bit_of(int player) { return player >= 0 && player <= 12 ? g_side_bits[player] : 0; }
bool believed_mine(uint32_t flags, int player) { return ((flags >> CELL_MINE_KNOWN_SHIFT) & side_bit_of(player)) != 0; }
}  // namespace

int cell_passable_for(int x, int y, int player) {
  if (!map_cell_on_map(x, y)) return 0;
  uint32_t f = g_map.flags[map_cell_index(x, y)];
  return !(f & (CELL_BLOCKED_QUARTERS | CELL_IMPASSABLE)) && !believed_mine(f, player);
}

int cell_passable_in_mode(int x, int y, int player, int mode) {
  if (!map_cell_on_map(x, y)) return 0;
  uint32_t f = g_map.flags[map_cell_index(x, y)];
  if ((f & CELL_BLOCKED_QUARTERS) || believed_mine(f, player)) return 0;
  return mode == 1 ? !(f & CELL_IMPASSABLE) : 1;
}

int cell_not_walled(int x, int y) {
  if (!map_cell_on_map(x, y)) return 0;
  uint32_t f = g_map.flags[map_cell_index(x, y)];
  return !(f & CELL_IMPASSABLE) && (f & CELL_BLOCKED_QUARTERS) != CELL_BLOCKED_QUARTERS;
}

CURRENT_SHOT g_current_shot = {};

// The planes have no hit rules yet: an air impact shows nothing but the default answer.
int air_explosion_hit(SHOT_RECORD* shot, int default_answer) {
  return unit_shot_doubles().air_explosion_hit ? unit_shot_doubles().air_explosion_hit(shot, default_answer) : default_answer;
}

int load_mission_units() { return 1; }
int load_move_curves() { return 1; }
void free_move_curves() {}
int reset_air_wings() { return 1; }
void air_wings_tick() {}
void free_air_wings() {}

int32_t soldier_sequence_index(const char* name) {
  static const char* const kSequences[] = {"stop", "fire", "run", "throw", "die"};
  for (int32_t i = 0; i < 5; ++i)
    if (!strcmp(name, kSequences[i])) return i;
  return -1;
}

WING* g_wings = nullptr;

PLANE* plane_init(PLANE* plane, PLANE_DESC* description, WING* wing, uint8_t value) {
  plane->description = description;
  plane->wing = wing;
  if (wing) {
    plane->next = wing->planes;
    wing->planes = plane;
  }
  const int32_t health = description->health;
  plane->health = uint16_t(health < 0 ? 0 : health > 65535 ? 65535 : health);
  plane->value = value;
  plane->spare[0] = plane->spare[1] = 0;
  return plane;
}
