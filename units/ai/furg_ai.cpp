// The van's think: a towing van under fire drops its gun; mode 7 fetches the guns that
// wait for a tractor (or escorts the target groups), mode 8 holds the zones.
#include "units/ai/ai_patterns.h"
#include "units/ai/vehicle_ai.h"
#include "units/unit.h"
#include "units/unit_orders.h"
#include "units/unit_table.h"
#include "world/descriptions/misc_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"

namespace {

// Chooses between dropping a towed gun, fetching, escorting and holding zones. Fetching is a
// handshake over the gun's ai_flags: the crew's think raises AIF_WAIT_TRACTOR, find_gun looks for
// it in phase 8, and fetch_guns answers with AIF_TRACTOR_BUSY. The remaining phases go to the
// escort or the zone holding, which share the zone and wander counters. A van that tows leaves
// before its mode is considered.
enum : uint8_t { MODE_FETCH = 7, MODE_HOLD = 8 };
constexpr int kDropSpread = 3;       // passengers leave within this many cells
constexpr int kEscortKeep = 10;      // an escort's move goes on while it ends this close to its target
constexpr int kEscortSpread = 6;
constexpr uint8_t kUnderFireAge = 64;

// The start wait is null, and ai_advance would dereference it, so this class must stay with the
// return and wander patterns and not go through ai_hold_zones.
const AI_CLASS& van_class() {
  static const AI_CLASS cls{0,
                            0,
                            ORDER_MOVE,
                            ACTION_MOVE,
                            0,
                            AI_PICK_PASSABLE,
                            AI_PICK_PASSABLE_MORE,
                            nullptr,
                            &g_misc_desc.van_waits[0],
                            &g_misc_desc.van_waits[2]};
  return cls;
}

int carries_passengers(UNIT* van) {
  int capacity = 0;
  uint8_t* count = nullptr;
  // Both the call's result and the count pointer are checked before the count is read.
  return van->passenger_places(&capacity, &count) && count && *count > 0;
}

void drop_passengers(UNIT* van) {
  int x = 0, y = 0;
  pick_cell_near(van->cell_x, van->cell_y, kDropSpread, 0, &x, &y);
  van->clear_orders();
  unit_push_order_xy(&van->orders, ORDER_UNLOAD, int16_t(x), int16_t(y));
}

// Mode 8, and the fetching van's other phases.
void hold_zones(const AI_CALL& call, int phase) {
  UNIT* van = call.unit;
  if (ai_in_zones(van, call.view.zones)) {
    // Matters for mode 8 alone: a fetching van with passengers has already unloaded them in
    // fetch_guns, whatever the phase.
    if (phase == 5 && carries_passengers(van)) drop_passengers(van);
    else if (phase == 7) ai_wander(call);
  } else if (phase == 6) {
    ai_return_to_zones(call);
  }
}

// The best gun that waits for a tractor, null none.
UNIT* find_gun(TRUCK_UNIT* van, const AI_GROUP_VIEW& view) {
  const int32_t range = g_misc_desc.van_value;
  UNIT* best = nullptr;
  int32_t best_value = 0;
  for (UNIT* g = g_unit_table.first; g; g = g->next_unit) {
    if (g->owner != van->owner || !(g->ai_flags & AIF_WAIT_TRACTOR) || !g->is_alive()) continue;
    if (!g->can_enter(van) || !van->can_hook_gun(g)) continue;
    // A gun that is already entering something is passed over unless this van itself has it as
    // target.
    if (g->action == ACTION_ENTER && g != van->target) continue;
    const int32_t d = cell_distance(van, g);
    // With this flag, membership in a target group replaces the range limit, so distant guns
    // qualify too.
    if (view.flags & AIG_FETCH_TARGET_GROUPS) {
      if (!g->in_ai_group(view.targets[0]) && !g->in_ai_group(view.targets[1])) continue;
    } else if (d > range) {
      continue;
    }
    // A gun already promised a tractor counts as 8 cells farther. With a range of 40, a free gun
    // at 12 scores 28 and beats a promised one at 5, which scores 27.
    const int32_t value = range - ((g->ai_flags & AIF_TRACTOR_BUSY) ? 8 : 0) - d;
    // The first candidate is taken whatever its value, since guns beyond the range score below
    // zero. On a tie the earlier one stays.
    if (!best || value > best_value) best = g, best_value = value;
  }
  return best;
}

// A new escort target: a towed gun of the target groups first, then any of their units.
UNIT* pick_escort_target(UNIT* van, const AI_GROUP_VIEW& view) {
  UNIT* t = ai_pick_random_target(van, view.targets, TOWGUN_DESC_CLASS_BIT);
  return t ? t : ai_pick_random_target(van, view.targets, ~0u);
}

void send_near(UNIT* van, const UNIT* target) {
  int x = 0, y = 0;
  pick_cell_near(target->cell_x, target->cell_y, kEscortSpread, 0, &x, &y);
  van->clear_orders();
  unit_push_order_xy(&van->orders, ORDER_MOVE, int16_t(x), int16_t(y));
}

void escort(const AI_CALL& call, FURG_AI* ai, int phase) {
  UNIT* van = call.unit;
  ai_check_target(van, call.view.targets);
  const UNIT* t = van->ai_target;
  if (!t) {
    hold_zones(call, phase);
    return;
  }
  // From 10 cells on, the van closes up in phase 6; nearer than that it may wander in phase 7 from
  // a standstill.
  if (cell_distance(van, t) >= kEscortKeep) {
    if (phase != 6 || !ai_delay_due(&ai->ai_zone_delay, g_misc_desc.van_waits[0])) return;
    // The argument must be a cell before its coordinates are compared with the target's. A move
    // that ends exactly 10 cells away is still kept.
    const bool keeps = van->action == ACTION_MOVE && !van->action_arg.unit() &&
                       cell_distance(van->action_arg.x(), van->action_arg.y(), t->cell_x, t->cell_y) <= kEscortKeep;
    if (!keeps) send_near(van, t);
  } else if (phase == 7 && (call.view.flags & AIG_HUNT_WANDER) && van->action == ACTION_STAND) {
    if (!ai_delay_due(&ai->ai_wander_delay, g_misc_desc.van_waits[2])) return;
    if (const UNIT* next = pick_escort_target(van, call.view)) send_near(van, next);
  }
}

void fetch_guns(TRUCK_UNIT* van, FURG_AI* ai, const AI_CALL& call, int phase) {
  // The unload is not reissued while it runs, because furg_ai_think returns early on
  // ACTION_UNLOAD.
  if (carries_passengers(van)) {
    drop_passengers(van);
    return;
  }
  if (phase == 8) {
    if (!ai_delay_due(&ai->ai_scan_delay, g_misc_desc.van_waits[1])) return;
    if (UNIT* gun = find_gun(van, call.view)) {
      // The mark makes gun_outside_zone restart the crew's wait, and lowers the gun's value for
      // other vans.
      gun->ai_flags |= AIF_TRACTOR_BUSY;
      if (van->action != ACTION_STAND) van->clear_orders();
      unit_push_order_unit(&van->orders, ORDER_SERVE, gun);
      // A moving gun is halted for the hook-up, but one that is entering is left to finish.
      if (gun->action != ACTION_STAND && gun->action != ACTION_ENTER) gun->clear_orders();
    }
    if ((call.view.flags & AIG_ESCORT) && !van->ai_target) pick_escort_target(van, call.view);
  } else if (call.view.flags & AIG_ESCORT) {
    escort(call, ai, phase);
  } else {
    hold_zones(call, phase);
  }
}

}  // namespace

void furg_ai_place(FURG_AI* ai) { *ai = FURG_AI{}; }

void furg_ai_think(TRUCK_UNIT* van, FURG_AI* ai, UNIT* towed_gun, int phase) {
  // These actions run undisturbed: neither the mode nor the hit reaction may replace them.
  if (van->immobile || van->action == ACTION_SERVE || van->action == ACTION_PICK_UP || van->action == ACTION_UNLOAD) return;
  AI_CALL call{};
  call.unit = van;
  call.cls = &van_class();
  call.delays = {nullptr, nullptr, &ai->ai_zone_delay, &ai->ai_wander_delay};
  if (!ai_group_view(van, &call.view)) return;
  if (towed_gun) {
    // Under fire the gun is dropped where it stands (the van's own cell when the gun is in
    // the border rows, where no unit may stand).
    if (van->retaliation_target && van->retaliation_age < kUnderFireAge) {
      // On a map 100 cells wide, columns 4 to 95 count as inside.
      const bool inside = towed_gun->cell_x >= 4 && towed_gun->cell_x < g_map.width - 4 && towed_gun->cell_y >= 4 &&
                          towed_gun->cell_y < g_map.height - 4;
      const UNIT* at = inside ? towed_gun : van;
      van->clear_orders();
      unit_push_order_xy(&van->orders, ORDER_UNLOAD, at->cell_x, at->cell_y);
    }
    // Towing suspends the van's own plans; the crew's think directs it through
    // gun_tractor_to_zone.
    return;
  }
  const uint8_t mode = call.view.mode;
  if (mode == MODE_FETCH) fetch_guns(van, ai, call, phase);
  else if (mode == MODE_HOLD) hold_zones(call, phase);
  ai_hit_reaction(van, van->destination_kind);
}
