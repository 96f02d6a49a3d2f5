// Placing units from placement records (the common, large-unit and small-unit parts),
// putting them on the map and taking them off, and the occupancy part of a new owner.
// Placement draws five values of the synchronised generator, put_on_map one.
#include <algorithm>

#include "engine/maths/random.h"
#include "units/classes/unit_classes.h"
#include "units/pathfind/path_state.h"
#include "units/unit_occupancy.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/players/players.h"

namespace {
// The side counters a small unit of the description and owner counts for: all four for
// one that cannot be crushed or has no side, else its side's.
uint8_t small_unit_mask(const UNIT* unit) {
  const int side = unit->owner < UNIT_OWNER_NOBODY ? g_players[unit->owner].side : 4;
  return uint8_t(!unit->description->can_be_crushed || side > 3 ? 15 : 1u << side);
}

}  // namespace

int UNIT::place(const PLACEMENT_RECORD* r) {
  flags &= uint16_t(~UF_PLACEMENT_CLEARS);
  next_on_cell = nullptr;
  collection_link = nullptr;
  retaliation_target = nullptr;
  retaliation_age = 0;
  retaliation_damage = 0;
  ticks_since_hit = 65535;
  team_sight = 0;
  sight_phase = 0;
  action = ACTION_STAND;
  action_arg.clear();
  target = nullptr;
  unit_init_orders(&orders);
  cell_x = int16_t(r->x >> 5);
  cell_y = int16_t(r->y >> 5);
  offset_x = int16_t((r->x & 31) << 8);
  offset_y = int16_t((r->y & 31) << 8);
  health = int16_t(std::min<uint32_t>(r->health, 32767));
  ammunition[0] = r->ammunition[0];
  ammunition[1] = r->ammunition[1];
  experience = r->experience;
  return_count = r->return_count;
  group_key = 0;
  last_damage = UNIT_OWNER_NOBODY;
  last_hit_tick = 0;
  for (uint32_t& cooldown : sound_cooldowns) cooldown = (random_sync_step() >> 16) & 0xFF;
  ai_flags &= ~0x3Fu;
  mis_group = r->group;
  ai_target = nullptr;
  return 1;
}

int LARGE_UNIT::place(const PLACEMENT_RECORD* record) {
  UNIT::place(record);
  footprint_init(&footprint);
  turn_delay = 0;
  facing = wanted_facing = uint8_t(record->direction & 31);
  path_state_clear(&path);
  destination_kind = DESTINATION_NONE;
  destination.clear();
  waypoint_x = offset_x;
  waypoint_y = offset_y;
  crush_meter = 0;
  return 1;
}

int MOVING_UNIT::place(const PLACEMENT_RECORD* record) {
  LARGE_UNIT::place(record);
  immobile = health < description->immobility_threshold() ? 1 : 0;
  step_history[0] = step_history[1] = 8;
  step_history[2] = 0;
  return 1;
}

int SMALL_UNIT::place(const PLACEMENT_RECORD* record) {
  UNIT::place(record);
  spot_init(&spot);
  quarter = uint8_t(cell_quarter_of(record->x, record->y));
  occupancy_mask = small_unit_mask(this);
  return 1;
}

// The common part: sight, the sight phase, visibility, the cell chain, standing.
void UNIT::put_on_map() {
  update_sight();
  sight_phase = uint8_t((random_sync_step() >> 16) & 63);
  update_visibility();
  link_cell();
  halt();
}

void LARGE_UNIT::put_on_map() {
  UNIT::put_on_map();
  footprint_move(&footprint, cell_x, cell_y, 8, 0);
}

void MOVING_UNIT::put_on_map() {
  UNIT::put_on_map();
  footprint_move(&footprint, cell_x, cell_y, 8, immobile ? 1 : 0);
}

void SMALL_UNIT::put_on_map() {
  UNIT::put_on_map();
  spot_set(&spot, cell_x, cell_y, quarter, occupancy_mask);
}

void UNIT::leave_map() { unlink_cell(); }

void LARGE_UNIT::leave_map() {
  footprint_unmark(&footprint);
  unlink_cell();
}

void SMALL_UNIT::leave_map() {
  spot_set(&spot, spot.x, spot.y, CELL_QUARTER_NONE, spot.side_mask);
  unlink_cell();
}

void SMALL_UNIT::set_owner(int player) {
  UNIT::set_owner(player);
  occupancy_mask = small_unit_mask(this);
  spot_set(&spot, cell_x, cell_y, quarter, occupancy_mask);
}
