// The unit table and the unit list: numbers, creation, walks, transfers, kills, deletions
// and the per-tick update.
#include "units/unit_table.h"

#include <cstdlib>
#include <cstring>

#include "controls/commands/command_queue.h"
#include "controls/selection.h"
#include "engine/maths/math.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/sound/sound_channels.h"
#include "game/game_state.h"
#include "units/pathfind/path_requests.h"
#include "units/unit_movement.h"
#include "units/unit_services.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/unit_desc.h"
#include "world/effects/effect_pools.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/support_groups.h"
#include "world/view/row_draw_list.h"

// Keeps each unit in two places: an array indexed by id and a linked list through next_unit.
// Creation enters a unit in both, a transfer moves it to another array slot but leaves its list
// position, a kill leaves it in both, and deletion takes it out of both before freeing it. Other
// units, shots and queued commands are told before the id changes or the unit dies or goes. The
// tick refreshes sight, then visibility, then runs each unit inside a walk that deletion can
// correct.
UNIT_TABLE g_unit_table = {};
UNIT* g_damaged_unit = nullptr;

namespace {
UNIT_WALK* g_walks = nullptr;        // innermost first
UNIT_WALK* g_update_walk = nullptr;  // the per-tick walk while it runs

bool valid_player(int player) { return player >= 0 && player < UNIT_PLAYERS; }
bool playing(int player) { return valid_player(player) && (g_players[player].state == 1 || g_players[player].state == 2); }

// Every unit of the list is told first; the tellers delete nothing.
void tell_removed(UNIT* unit) {
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->on_unit_removed(unit);
}
// Shots, the queued commands, the selection's cycled unit and the sound forget the unit.
void forget_everywhere(UNIT* unit) {
  forget_target(unit->id);
  forget_shot_unit(unit);
  cmd_queue_forget_unit(unit->id);
  sound_detach_unit(unit);
}
}  // namespace

// Active walks form a stack linked through outer_, so they must end in the reverse order of their
// start, as scoped locals do.
UNIT_WALK::UNIT_WALK() : outer_(g_walks) { g_walks = this; }
UNIT_WALK::~UNIT_WALK() { g_walks = outer_; }

UNIT* UNIT_WALK::next() {
  // The successor is fetched before the caller handles the current unit, so deleting that unit
  // does not break the walk. Units created after the first step go in at the head and are not
  // visited.
  current_ = started_ ? next_ : g_unit_table.first;
  started_ = true;
  next_ = current_ ? current_->next_unit : nullptr;
  return current_;
}

UNIT* unit_walk_current() { return g_update_walk ? g_update_walk->current() : nullptr; }

UNIT* unit_by_id(UNIT_ID id) {
  if (id == 0 || id >= UNIT_TABLE_SIZE) return nullptr;
  return g_unit_table.units[id];
}

UNIT_ID free_unit_number(int player) {
  if (!valid_player(player)) return 0;
  // The player sits above bit 10 and the number below it: player 2 with number 5 has id 2053.
  for (uint32_t n = 1; n <= UNIT_NUMBERS; ++n)
    if (!g_unit_table.units[uint32_t(player) << 10 | n]) return UNIT_ID(uint32_t(player) << 10 | n);
  return 0;
}

UNIT* create_unit(UNIT_DESC* description, int player) {
  if (!description || !valid_player(player)) return nullptr;
  const UNIT_ID id = free_unit_number(player);
  if (!id) {
    report_error("UNITS", "Units limit reached.\n");
    return nullptr;
  }
  // Nothing is linked until the object exists, so a failed creation leaves table and list as they
  // were.
  UNIT* unit = description->make_unit();
  if (!unit) return nullptr;
  unit->description = description;
  unit->id = id;
  unit->owner = uint8_t(player);
  g_unit_table.units[id] = unit;
  unit->next_unit = g_unit_table.first;
  g_unit_table.first = unit;
  return unit;
}

UNIT* create_unit_by_name(const char* name, int player) {
  DESC* found = nullptr;
  if (!find_desc(&g_units, name, &found, 0, 1)) return nullptr;
  return create_unit(static_cast<UNIT_DESC*>(found), player);
}

int get_selection_bitmap(uint8_t set[SELECTION_SET_BYTES]) {
  std::memset(set, 0, SELECTION_SET_BYTES);
  const uint32_t local = g_game.local_player;
  if (local >= uint32_t(UNIT_PLAYERS)) return 0;
  int count = 0;
  for (uint32_t n = 0; n < 1024; ++n) {
    UNIT* unit = g_unit_table.units[local << 10 | n];
    if (unit && unit->is_selected()) {
      // One bit per unit number: number 10 sets bit 2 of byte 1.
      set[n >> 3] |= uint8_t(1u << (n & 7));
      ++count;
    }
  }
  return count;
}

void mark_units_from_bitmap(int player, const uint8_t set[SELECTION_SET_BYTES]) {
  if (!valid_player(player)) return;
  for (uint32_t n = 0; n < 1024; ++n) {
    UNIT* unit = g_unit_table.units[uint32_t(player) << 10 | n];
    if (!unit) continue;
    if ((set[n >> 3] >> (n & 7) & 1) && unit->is_owned_by(player)) unit->flags |= UF_COMMAND_MARK;
    else unit->flags &= uint16_t(~UF_COMMAND_MARK);
  }
}

void destroy_player_units(int player) {
  if (!valid_player(player)) return;
  // A guarded walk, since destroying a unit may delete units from the list.
  UNIT_WALK walk;
  while (UNIT* unit = walk.next())
    if (unit->is_alive()) unit->destroy_if_owned_by(player);
}

void transfer_marked_units(int from, int to) {
  if (!valid_player(from) || !playing(to)) return;
  UNIT_WALK walk;
  while (UNIT* unit = walk.next())
    if (unit->owner == from && unit->is_alive() && (unit->flags & UF_COMMAND_MARK)) transfer_unit(unit, to);
}

namespace {
struct TEAM_MATE {
  int player;
  bool has_point;
  int32_t x, y;
};

// The team-mate nearest to the unit's cell; one without a point is farther than any with
// one; ties go to the first in player order.
int nearest_mate(const UNIT* unit, const TEAM_MATE* mates, int count) {
  int best = 0;
  int64_t best_distance = INT64_MAX;
  for (int i = 0; i < count; ++i) {
    // One below the starting best, so a mate without a point can still be chosen, but any real
    // distance beats it. The strict comparison keeps the earlier mate on ties.
    int64_t d = INT64_MAX - 1;
    if (mates[i].has_point) {
      d = math_octagonal(int64_t(unit->cell_x) - mates[i].x, int64_t(unit->cell_y) - mates[i].y);
    }
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return mates[best].player;
}
}  // namespace

void hand_over_units_to_team(int player, int side) {
  if (player < 0 || player > 11 || side < 0 || side > 3) return;
  TEAM_MATE mates[12];
  int count = 0;
  for (int q = 0; q < 12; ++q) {
    if (q == player || !playing(q) || g_players[q].side != side) continue;
    TEAM_MATE& m = mates[count++];
    m = TEAM_MATE{q, false, 0, 0};
    m.has_point = team_reference_point(q, &m.x, &m.y) != 0;
  }
  // nearest_mate reads an entry even for a count of 0, so it must not be called without mates.
  if (count) {
    UNIT_WALK walk;
    while (UNIT* unit = walk.next())
      if (unit->owner == player && unit->is_alive()) transfer_unit(unit, nearest_mate(unit, mates, count));
  }
  // Also catches units whose transfer failed because the chosen mate had no free number; without
  // any mate, it takes all the living units.
  destroy_player_units(player);
}

int transfer_unit(UNIT* unit, int player) {
  if (!valid_player(player)) return 0;
  if (unit->owner == player) return 1;
  // Found before anything changes, so a full player leaves the unit untouched. A unit 1029 of
  // player 1 going to player 3, whose lowest free number is 2, becomes 3074.
  const UNIT_ID new_id = free_unit_number(player);
  if (!new_id) return 0;
  const UNIT_ID old_id = unit->id;
  // The listeners run while the unit still carries its old id and owner.
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->on_unit_transferred(unit, player, new_id);
  replace_shot_unit(unit, new_id);
  cmd_queue_forget_unit(old_id);
  if (unit->flags & UF_DRAW_QUEUED) rename_draw_object(old_id, new_id);
  if (map_cell_on_map(unit->cell_x, unit->cell_y)) {
    uint16_t& head = g_map.unit_ids[map_cell_index(unit->cell_x, unit->cell_y)];
    // The cell stores a single id, which is renamed only when it is this unit's.
    if (head == old_id) head = new_id;
  }
  g_unit_table.units[old_id] = nullptr;
  g_unit_table.units[new_id] = unit;
  unit->id = new_id;
  unit->set_owner(player);
  return 1;
}

void kill_unit(UNIT* unit, int death_flags, int killer) {
  if (killer >= 0 && killer < UNIT_OWNER_NOBODY) unit->last_damage = uint8_t(killer);
  tell_removed(unit);
  forget_everywhere(unit);
  // Runs after the others have forgotten the unit, and with the killer already recorded. The unit
  // keeps its id and its place in the list.
  unit->on_killed(death_flags, killer);
  unit->flags &= uint16_t(~UF_SELECTED);
  unit->group_key = 0;
}

void delete_unit(UNIT* unit) {
  tell_removed(unit);
  forget_everywhere(unit);
  unit->leave_map();
  if (unit->flags & UF_DRAW_QUEUED) remove_draw_object(unit->id);
  // Every nested walk is corrected, not just the innermost. This needs next_unit, so it must come
  // before the unit is freed.
  for (UNIT_WALK* w = g_walks; w; w = w->outer_) {
    if (w->current_ == unit) w->current_ = nullptr;
    if (w->next_ == unit) w->next_ = unit->next_unit;
  }
  if (g_damaged_unit == unit) g_damaged_unit = nullptr;
  if (g_current_shot.shooter == unit) g_current_shot.shooter = nullptr;
  // Walking the links rather than the units lets the head be removed like any other entry.
  for (UNIT** link = &g_unit_table.first; *link; link = &(*link)->next_unit)
    if (*link == unit) {
      *link = unit->next_unit;
      break;
    }
  if (unit_by_id(unit->id) == unit) g_unit_table.units[unit->id] = nullptr;
  unit->flags &= uint16_t(~UF_SELECTED);
  unit->group_key = 0;
  unit->~UNIT();
  mem_free(unit);
}

int damage_unit(UNIT* unit, int32_t amount, int death_flags, int player) {
  g_damaged_unit = unit;
  // The unit may be freed inside this call, so nothing after it touches the unit.
  const int result = unit->change_health(amount, death_flags, player);
  g_damaged_unit = nullptr;
  return result;
}

int reset_unit_table() {
  // Clears the entries without freeing the units, so free_units must come first if any exist.
  g_unit_table = UNIT_TABLE{};
  return load_mission_units();
}

void free_units() {
  free_move_curves();
  for (UNIT* unit = g_unit_table.first; unit;) {
    UNIT* next = unit->next_unit;
    unit->~UNIT();
    mem_free(unit);
    unit = next;
  }
  g_unit_table = UNIT_TABLE{};
  free_support_groups();
}

void update_units() {
  const uint32_t phase = g_game.game_tick & 63;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    // Spreads the sight work over 64 ticks: at tick 130 the phase is 2, and only units with
    // sight_phase 2 are due.
    if (u->sight_phase == phase) u->update_sight();
    // The highlight bits are a countdown inside flags; testing them for non-zero first keeps the
    // subtraction from borrowing from higher bits.
    if (u->flags & UF_HIGHLIGHT_MASK) u->flags = uint16_t(u->flags - (1u << UF_HIGHLIGHT_SHIFT));
  }
  // A separate pass, so each unit reads its cell after all sight updates of this tick.
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->update_visibility();
  {
    UNIT_WALK walk;
    UNIT_WALK* const outer = g_update_walk;
    g_update_walk = &walk;
    while (UNIT* unit = walk.next()) {
      g_current_shot.shooter_x = unit->pixel_x();
      g_current_shot.shooter_y = unit->pixel_y();
      // delete_unit clears this if the unit is freed during its own tick, and the code after the
      // tick does not dereference the unit.
      g_current_shot.shooter = unit;
      g_updating_unit = unit;
      if (unit->flags & UF_DEAD) unit->tick_dead();
      else unit->tick_alive();
      g_updating_unit = nullptr;
      g_current_shot.shooter = nullptr;
    }
    g_update_walk = outer;
  }
  serve_path_requests();
  tick_reinforcements();
}
