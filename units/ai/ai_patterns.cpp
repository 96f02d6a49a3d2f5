// The shared decision patterns: advance and its check, return, wander, point contribution,
// zone holding and hunting, each over a class's parameter record.
#include "units/ai/ai_patterns.h"

#include "game/mission/mission_groups.h"
#include "units/unit_orders.h"
#include "world/descriptions/misc_desc.h"
#include "world/descriptions/unit_desc.h"

namespace {

// Steers a unit through one phase of its think from the AI_CALL that the caller fills. ai_hunt
// validates the target first and, without one, hands the phase to ai_hold_zones; both split their
// work over phases 1, 3, 4, 6 and 7. The patterns share the delay counters and bit 0 of the state
// byte, which marks an attack-move as an advance on the group point. ai_advance sets that bit in
// phase 3 and ai_advance_check reads it in phase 4, together with the start counter.
constexpr int kNear = 9;               // a hunter within this many cells is near its target
constexpr int kApproachKeep = 10;      // an approach goes on while it ends closer to the target
constexpr int kTargetSpread = 6;       // cells around the target an approach aims at
constexpr uint32_t kAllClasses = ~0u;

// The destination cell of a moving action; 0 when its argument is a unit.
int destination_cell(const UNIT* unit, int* x, int* y) {
  // On 0 the outputs stay untouched, so callers read x and y only behind a test of the result.
  if (unit->action_arg.unit()) return 0;
  *x = unit->action_arg.x();
  *y = unit->action_arg.y();
  return 1;
}

// Attack-moving (for the classes that ask for it) or the class's plain move.
bool moving(const AI_CALL& call) {
  const uint8_t action = call.unit->action;
  return action == call.cls->plain_action || (call.cls->asks_attack_move && action == ACTION_ATTACK_MOVE);
}

}  // namespace

// The record points at the waits instead of copying them, so a change in g_misc_desc takes effect
// at the next use. Aiming within 8 cells but keeping destinations closer than 11 lets the group
// point drift a little before an advance is dropped.
const AI_CLASS& ai_vehicle_class() {
  static const AI_CLASS cls{8,
                            11,
                            ORDER_MOVE,
                            ACTION_MOVE,
                            1,
                            AI_PICK_PASSABLE,
                            AI_PICK_OPEN_MORE,
                            &g_misc_desc.ai_tankwaitstartattack,
                            &g_misc_desc.ai_tankwaittozonemove,
                            &g_misc_desc.ai_tankwaitrndmove};
  return cls;
}

// Only pushes an order. A caller whose unit may be busy clears the old orders first; ai_wander
// need not, since it requires ACTION_STAND.
void ai_send_to(const AI_CALL& call, int x, int y) {
  UNIT* u = call.unit;
  const bool attack = call.cls->asks_attack_move && u->can_attack_move_to(x, y);
  unit_push_order_xy(&u->orders, attack ? uint8_t(ORDER_ATTACK_MOVE) : call.cls->plain_order, int16_t(x), int16_t(y));
}

int ai_pick_zone_cell(const AI_CALL& call, uint8_t pick, ZONE_PAIR zones, int* x, int* y) {
  const UNIT* u = call.unit;
  switch (pick) {
    case AI_PICK_OPEN: return pick_zone_cell_open(zones, x, y);
    case AI_PICK_OPEN_MORE: return pick_zone_cell_open_more(zones, x, y);
    case AI_PICK_PASSABLE: return pick_zone_cell_passable(zones, x, y, u->owner, u->description->mover_mode());
    default: return pick_zone_cell_passable_more(zones, x, y, u->owner, u->description->mover_mode());
  }
}

void ai_advance(const AI_CALL& call) {
  UNIT* u = call.unit;
  // Tested before the group and the action, so the timer call is made even when no advance can
  // follow.
  if (!ai_delay_due(call.delays.start_delay, *call.cls->start_wait)) return;
  const MIS_GROUP* g = call.view.group;
  if (g->member_count == 0) return;
  // An advance under way keeps its goal; an attack-move with bit 0 clear came from elsewhere and
  // may be replaced.
  if (u->action == ACTION_ATTACK_MOVE && (*call.delays.state & 1)) return;
  int x = 0, y = 0;
  pick_cell_near(g->point_x, g->point_y, call.cls->advance_radius, 0, &x, &y);
  if (u->can_attack_move_to(x, y)) {
    u->clear_orders();
    unit_push_order_xy(&u->orders, ORDER_ATTACK_MOVE, int16_t(x), int16_t(y));
    *call.delays.state |= 1;
  } else {
    *call.delays.state &= uint8_t(~1u);
  }
}

void ai_advance_check(const AI_CALL& call, int in_place) {
  UNIT* u = call.unit;
  // ai_send_to also issues attack-moves, so without the bit 0 test this check would cancel units
  // on their way home.
  if (*call.delays.start_delay != 1 || u->action != ACTION_ATTACK_MOVE || !(*call.delays.state & 1)) return;
  const MIS_GROUP* g = call.view.group;
  int x = 0, y = 0;
  if (g->member_count && destination_cell(u, &x, &y) &&
      cell_distance(g->point_x, g->point_y, x, y) < call.cls->advance_keep)
    return;
  u->clear_orders();
  *call.delays.start_delay = 0;
  *call.delays.state &= uint8_t(~1u);
  // Quartering the count, 40 becoming 10, brings the next decision forward: a wander when in
  // place, otherwise the return or approach.
  if (in_place) *call.delays.wander_delay >>= 2;
  else *call.delays.zone_delay >>= 2;
}

void ai_return_to_zones(const AI_CALL& call) {
  UNIT* u = call.unit;
  if (call.immobile || !ai_delay_due(call.delays.zone_delay, *call.cls->zone_wait)) return;
  const int go = zone_pair_has_units(call.view.zones, int(call.view.flags), u->owner, 2, 4);
  int x = 0, y = 0;
  const bool moving_in = moving(call) && destination_cell(u, &x, &y) && ai_cell_in_zones(x, y, call.view.zones);
  // When the return condition lapses, a unit already heading into the zones is stopped; other
  // orders are left alone.
  if (!go) {
    if (moving_in) u->clear_orders();
    return;
  }
  if (moving_in || !ai_pick_zone_cell(call, call.cls->return_pick, call.view.zones, &x, &y)) return;
  u->clear_orders();
  ai_send_to(call, x, y);
}

void ai_wander(const AI_CALL& call) {
  UNIT* u = call.unit;
  if (!(call.view.flags & AIG_WANDER) || u->action != ACTION_STAND || call.immobile) return;
  if (!ai_delay_due(call.delays.wander_delay, *call.cls->wander_wait)) return;
  int x = 0, y = 0;
  if (ai_pick_zone_cell(call, call.cls->wander_pick, call.view.zones, &x, &y)) ai_send_to(call, x, y);
}

void ai_point_contribution(const AI_CALL& call) {
  for (int i = 0; i < call.target_count; ++i) {
    const UNIT* t = call.targets[i];
    // Null starts as repeated, which keeps it from being dereferenced. For the list {A, A} the
    // first entry counts and the second finds it at j = 0.
    bool repeated = !t;
    for (int j = 0; j < i && !repeated; ++j) repeated = call.targets[j] == t;
    if (!repeated) point_accumulate(call.view.group, t->cell_x, t->cell_y);
  }
}

void ai_hold_zones(const AI_CALL& call, int phase) {
  const int in = ai_in_zones(call.unit, call.view.zones);
  switch (phase) {
    case 1: if (in) ai_point_contribution(call); break;
    case 3: ai_advance(call); break;
    // Passing in decides which counter a dropped advance shortens.
    case 4: ai_advance_check(call, in); break;
    case 6: if (!in) ai_return_to_zones(call); break;
    case 7: if (in) ai_wander(call); break;
    default: break;
  }
}

namespace {

void approach(const AI_CALL& call, const UNIT* target) {
  UNIT* u = call.unit;
  if (!ai_delay_due(call.delays.zone_delay, *call.cls->zone_wait)) return;
  int x = 0, y = 0;
  // A destination 9 cells from the target is kept, one 10 cells away is replaced.
  if (moving(call) && destination_cell(u, &x, &y) &&
      cell_distance(x, y, target->cell_x, target->cell_y) < kApproachKeep)
    return;
  pick_cell_near(target->cell_x, target->cell_y, kTargetSpread, 0, &x, &y);
  u->clear_orders();
  ai_send_to(call, x, y);
}

void hunting_wander(const AI_CALL& call) {
  UNIT* u = call.unit;
  if (!(call.view.flags & AIG_HUNT_WANDER) || u->action != ACTION_STAND) return;
  if (!ai_delay_due(call.delays.wander_delay, *call.cls->wander_wait)) return;
  const UNIT* t = ai_pick_random_target(u, call.view.targets, kAllClasses);
  if (!t) return;
  int x = 0, y = 0;
  pick_cell_near(t->cell_x, t->cell_y, kTargetSpread, 0, &x, &y);
  u->clear_orders();
  ai_send_to(call, x, y);
}

}  // namespace

void ai_hunt(const AI_CALL& call, int phase) {
  UNIT* u = call.unit;
  // Must run before ai_target is read, as the branch below depends on its verdict.
  ai_check_target(u, call.view.targets);
  if (!u->ai_target) {
    ai_hold_zones(call, phase);
    // Comes after ai_hold_zones because ai_advance has then already worked on the start counter in
    // this phase.
    if (phase == 3 && *call.delays.start_delay == 1) ai_pick_random_target(u, call.view.targets, kAllClasses);
    return;
  }
  const UNIT* target = u->ai_target;
  const bool near = cell_distance(u, target) <= kNear;
  switch (phase) {
    case 1: if (near) ai_point_contribution(call); break;
    case 3: ai_advance(call); break;
    case 4: ai_advance_check(call, near); break;
    case 6: if (!near) approach(call, target); break;
    case 7: if (near) hunting_wander(call); break;
    default: break;
  }
}
