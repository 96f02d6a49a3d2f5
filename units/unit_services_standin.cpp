// Stand-in bodies of the unit services until the units are built: the table lookup, a
// death that only marks the unit dead, unit creation with plain records, planes, and
// session services over the table.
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

UNIT_TABLE g_unit_table = {};

UNIT* unit_by_id(UNIT_ID id) {
  if (id == 0 || id >= UNIT_TABLE_SIZE) return nullptr;
  return g_unit_table.units[id];
}

void kill_units_on_cell(int x, int y, int, int, int) {
  if (!map_cell_on_map(x, y)) return;
  for (UNIT* u = unit_by_id(g_map.unit_ids[map_cell_index(x, y)]); u; u = u->next_on_cell) u->flags |= UNIT_FLAG_DEAD;
}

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

int reset_unit_table() {
  g_unit_table = UNIT_TABLE{};
  return load_mission_units();
}

int load_mission_units() { return 1; }
void put_on_map(UNIT*) {}
void free_units() {
  for (UNIT* unit = g_unit_table.first; unit;) {
    UNIT* next = unit->next_unit;
    mem_free(unit);
    unit = next;
  }
  g_unit_table = UNIT_TABLE{};
}
void update_units() {}
int load_move_curves() { return 1; }
void free_move_curves() {}
int reset_air_wings() { return 1; }
void air_wings_tick() {}
void free_air_wings() {}

// Unit creation: the stand-in object is the plain UNIT record, zeroed.
UNIT* unit_object_create(const char*, const char* display_name) {
  void* block = mem_alloc(sizeof(UNIT), "unit.%s", display_name);
  if (!block) return nullptr;
  memset(block, 0, sizeof(UNIT));
  return static_cast<UNIT*>(block);
}

namespace {
constexpr uint32_t UNIT_NUMBERS = 1022;   // 1023 stays unused
constexpr int PLAYERS_WITH_UNITS = 13;    // 0 .. 11 and nobody
}  // namespace

UNIT* create_unit(UNIT_DESC* description, int player) {
  if (!description || player < 0 || player >= PLAYERS_WITH_UNITS) return nullptr;
  uint32_t id = 0;
  for (uint32_t n = 1; n <= UNIT_NUMBERS && !id; ++n)
    if (!g_unit_table.units[uint32_t(player) << 10 | n]) id = uint32_t(player) << 10 | n;
  if (!id) {
    report_error("UNITS", "Units limit reached.\n");
    return nullptr;
  }
  UNIT* unit = description->make_unit();
  if (!unit) return nullptr;
  unit->description = description;
  unit->id = UNIT_ID(id);
  unit->owner = uint8_t(player);
  g_unit_table.units[id] = unit;
  unit->next_unit = g_unit_table.first;
  g_unit_table.first = unit;
  return unit;
}

int place(UNIT* unit, const PLACEMENT_RECORD* r) {
  unit->cell_x = int16_t(r->x >> 5);
  unit->cell_y = int16_t(r->y >> 5);
  unit->offset_x = int16_t((r->x & 31) << 8);
  unit->offset_y = int16_t((r->y & 31) << 8);
  unit->health = r->health;
  unit->experience = r->experience;
  unit->ammunition[0] = r->ammunition[0];
  unit->ammunition[1] = r->ammunition[1];
  unit->group = r->group;
  unit->return_count = r->return_count;
  unit->direction = r->direction;
  return 1;
}

UNIT* create_unit_by_name(const char* name, int player) {
  DESC* found = nullptr;
  if (!find_desc(&g_units, name, &found, 0, 1)) return nullptr;
  return create_unit(static_cast<UNIT_DESC*>(found), player);
}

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
