// The engineer truck's tick, placement, command tables, notifications and standing: it
// serves what its search finds, and otherwise keeps its post, where it repairs itself
// and regenerates its two counters.
#include <algorithm>

#include "controls/commands/command_dispatch.h"
#include "engine/maths/random.h"
#include "engine/sound/sound_ref.h"
#include "game/game_state.h"
#include "units/classes/trucks/gruz_unit.h"
#include "units/combat/combat.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/land/buildings/building_queries.h"
#include "world/map/map_state.h"
#include "world/players/sides.h"

namespace {
bool point_in_interior(int32_t x, int32_t y) {
  return x >= 128 && y >= 128 && (x >> 5) < g_map.width - 4 && (y >> 5) < g_map.height - 4;
}

// A unit the truck may be told to serve: its own, or a crate of anybody.
bool serve_candidate(GRUZ_UNIT* truck, UNIT* unit) {
  return unit && (unit->owner == truck->owner || is_crate(unit)) && truck->can_serve_unit(unit) != 0;
}

// One regeneration run at the post: a round of each counter below its maximum, the
// smaller of the two times halved, until the work timer is positive or nothing is left.
void regenerate(GRUZ_UNIT* truck) {
  const GRUZ_DESC* d = gruz_desc(truck);
  // A maximum above what the counter holds would never be reached.
  const int32_t maxima[2] = {std::min<int32_t>(d->ammo1, 65535), std::min<int32_t>(d->ammo2, 65535)};
  do {
    int64_t t[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
      if (truck->ammunition[k] < maxima[k]) {
        ++truck->ammunition[k];
        t[k] = experience_scaled(d->ammo_regen[k], truck->experience);
      }
    if (t[0] < t[1]) t[0] /= 2;
    else t[1] /= 2;
    if (t[0] + t[1] == 0) break;
    const int64_t sum = int64_t(truck->work_timer) + t[0] + t[1];
    truck->work_timer = int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
  } while (truck->work_timer < 1);
}

void keep_post(GRUZ_UNIT* truck) {
  const int16_t px = truck->action_arg.x(), py = truck->action_arg.y();
  if (truck->destination_kind != DESTINATION_CELL) {
    if (truck->cell_x != px || truck->cell_y != py) {
      unit_set_destination_point(truck, DESTINATION_CELL, px, py);
      return;
    }
    if ((g_game.game_tick & 3) == 2 && truck->health < truck->description->health)
      damage_unit(truck, 1, 0, UNIT_OWNER_NOBODY);
    if (truck->work_timer > 0) return;
    regenerate(truck);
    return;
  }
  if (g_move_result == MOVE_FAILED) truck->action_arg.set_xy(truck->cell_x, truck->cell_y);
  if (g_move_result == MOVE_ARRIVED || g_move_result == MOVE_FAILED) unit_clear_destination(truck);
}
}  // namespace

void GRUZ_UNIT::tick_alive() {
  vehicle_tick_common(this, true);
  move_tick();
  if (scan_delay) --scan_delay;
  if (work_timer > 0) work_timer -= 256;
  gruz_hide_workers(this);
  unit_run_action(this);
}

int GRUZ_UNIT::place(const PLACEMENT_RECORD* record) {
  MOVING_UNIT::place(record);
  scan_delay = uint16_t(gruz_sync_span(32));
  work_timer = 0;
  serve_target = nullptr;
  build_kind = 0;
  for (int i = 0; i < 2; ++i) {
    worker_offset[i][0] = worker_offset[i][1] = 0;
    worker_direction[i] = 0;
    worker_anim[i][0] = GRUZ_WORKER_HIDDEN;
    worker_anim[i][1] = 0;
  }
  screen = SCREEN_RECORD{};
  gruz_ai_place(&ai);
  return 1;
}

// The post is the cell where the truck was last halted.
void GRUZ_UNIT::halt() {
  LARGE_UNIT::halt();
  action_arg.set_xy(cell_x, cell_y);
}

const SOUND_REF* GRUZ_UNIT::ambient_sound() {
  if (worker_anim[0][0] != GRUZ_WORKER_HIDDEN || worker_anim[1][0] != GRUZ_WORKER_HIDDEN) {
    int sound = -1;
    if (action == ACTION_SERVE_UNIT) sound = 0;
    else if (action == ACTION_REPAIR_BRIDGE) sound = 2;
    else if (action == ACTION_BUILD) sound = build_kind == GRUZ_KIND_PONTOON ? 3 : 1;
    if (sound >= 0 && gruz_desc(this)->work_sounds[sound].scheme) return &gruz_desc(this)->work_sounds[sound];
  }
  return UNIT::ambient_sound();
}

uint32_t GRUZ_UNIT::command_set() {
  uint32_t set = 7;
  if (can_repair_bridge(0, 0)) set |= 0x2000;
  if (!immobile) {
    set |= 0x808;
    static constexpr uint32_t kBuildBits[GRUZ_KINDS] = {0x40000, 0x80000, 0x100000};
    for (int k = 0; k < GRUZ_KINDS; ++k)
      if (ammunition[1] >= gruz_kind_cost(this, k)) set |= kBuildBits[k];
  }
  return set;
}

uint32_t GRUZ_UNIT::target_actions(const void* query) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  if (serve_candidate(this, q->target)) return TARGET_ACTION_SERVE_UNIT;
  if (!immobile && point_in_interior(q->x, q->y)) return TARGET_ACTION_MOVE;
  return 0;
}

int GRUZ_UNIT::target_reach(const void* query, uint32_t action) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  if (action == TARGET_ACTION_SERVE_UNIT) return serve_candidate(this, q->target) ? 2 : 0;
  if (action == TARGET_ACTION_MOVE) return !immobile && point_in_interior(q->x, q->y) ? 2 : 0;
  return 0;
}

int GRUZ_UNIT::can_serve_unit(UNIT* other) {
  if (immobile || !other || other == this || !other->is_visible_to(owner)) return 0;
  // Nobody is in the enemy masks (so that its guns can be shot), but a crate of nobody is
  // what the truck empties.
  if (!is_crate(other) && owner <= UNIT_OWNER_NOBODY && other->owner <= UNIT_OWNER_NOBODY &&
      (g_enemy_masks[owner] >> other->owner & 1))
    return 0;
  int32_t need = 0;
  const int n = other->supply_needs(this, &need);
  return n <= 0 ? 0 : n == 1 ? 1 : 2;
}

int GRUZ_UNIT::can_repair_bridge(int, int) { return needs_repair_at_cell(cell_x, cell_y) ? 2 : 0; }

// The truck never fetches or tows.
int32_t GRUZ_UNIT::tow_cost(UNIT*, int) { return 0; }
int32_t GRUZ_UNIT::service_cost(UNIT*, int) { return 0; }

int GRUZ_UNIT::act_stand() {
  if (!immobile && !(flags & (UF_HOLD_FIRE | UF_HOLD_POSITION)) && unit_orders_waiting(&orders) == 0) {
    gruz_find_serve_target(this, nullptr);
    if (serve_target) {
      serve_target->flags |= UF_RESUPPLIED;
      if (!gruz_serve_steps(this, serve_target)) return 1;
      serve_target = nullptr;
      return 1;
    }
  }
  keep_post(this);
  return 1;
}

void GRUZ_UNIT::on_killed(int death_flags, int killer) {
  gruz_hide_workers(this);
  MOVING_UNIT::on_killed(death_flags, killer);
}

void GRUZ_UNIT::on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) {
  if (other == serve_target) {
    serve_target = nullptr;
    scan_delay = 0;
  }
  MOVING_UNIT::on_unit_transferred(other, player, new_id);
}

void GRUZ_UNIT::on_unit_removed(UNIT* other) {
  if (other == serve_target) {
    serve_target = nullptr;
    scan_delay = 0;
  }
  MOVING_UNIT::on_unit_removed(other);
}
