// Orders into actions: the fixed tables from order codes to acceptors and from action codes
// to handlers, the acceptance, the taking of the next order and the per-tick run, with the
// base halt, clear_orders and move acceptor.
#include <cstddef>

#include "units/unit_movement.h"
#include "units/unit_orders.h"

namespace {
// Turns queued orders into a unit's current action and runs that action one step per call.
// unit_run_action finds the handler by action code; when the handler answers nonzero, or the code
// has none, unit_take_next_order pulls entries from the unit's ring. Each pulled entry goes to
// unit_accept_order, which picks an acceptor by code, and the first nonzero answer ends the
// pulling. When no order is accepted, halt returns the unit to standing, the state in which it
// looks at its ring before acting.
typedef int (UNIT::*ACCEPTOR)(const ORDER_ENTRY*);
typedef int (UNIT::*HANDLER)();

struct ORDER_ACCEPTOR {
  uint8_t first_code, last_code;
  ACCEPTOR acceptor;
};

// Scanned from the top, the first range holding the code wins; the build entry alone is written as
// a span.
const ORDER_ACCEPTOR kAcceptors[] = {
    {ORDER_LAY_MINE, ORDER_LAY_MINE, &UNIT::order_lay_mine},
    {ORDER_COLLECT_MINES, ORDER_COLLECT_MINES, &UNIT::order_collect_mines},
    {ORDER_REPAIR_BRIDGE, ORDER_REPAIR_BRIDGE, &UNIT::order_repair_bridge},
    {ORDER_TAKE_COVER, ORDER_TAKE_COVER, &UNIT::order_take_cover},
    {ORDER_SCATTER, ORDER_SCATTER, &UNIT::order_scatter},
    {ORDER_MOVE, ORDER_MOVE, &UNIT::order_move},
    {ORDER_ATTACK_POINT, ORDER_ATTACK_POINT, &UNIT::order_attack_point},
    {ORDER_UNLOAD, ORDER_UNLOAD, &UNIT::order_unload},
    {ORDER_ATTACK_MOVE, ORDER_ATTACK_MOVE, &UNIT::order_attack_move},
    {ORDER_ADVANCE, ORDER_ADVANCE, &UNIT::order_advance},
    {ORDER_TURN_TO, ORDER_TURN_TO, &UNIT::order_turn_to},
    {ORDER_BUILD, ORDER_BUILD_LAST, &UNIT::order_build},
    {ORDER_ATTACK_UNIT, ORDER_ATTACK_UNIT, &UNIT::order_attack_unit},
    {ORDER_ENTER, ORDER_ENTER, &UNIT::order_enter},
    {ORDER_PICK_UP, ORDER_PICK_UP, &UNIT::order_pick_up},
    {ORDER_TOW, ORDER_TOW, &UNIT::order_tow},
    {ORDER_SERVE, ORDER_SERVE, &UNIT::order_serve},
    {ORDER_SERVE_UNIT, ORDER_SERVE_UNIT, &UNIT::order_serve_unit},
};

// Handlers by action code; null where the next order is taken instead.
const HANDLER kHandlers[] = {
    nullptr,                     // 0
    &UNIT::act_stand,            // 1
    &UNIT::act_move,             // 2
    &UNIT::act_attack_unit,      // 3
    &UNIT::act_attack_point,     // 4
    &UNIT::act_unload,           // 5
    &UNIT::act_enter,            // 6
    &UNIT::act_pick_up,          // 7
    &UNIT::act_tow,              // 8
    &UNIT::act_serve,            // 9
    &UNIT::act_attack_move,      // 10
    &UNIT::act_retaliate,        // 11
    &UNIT::act_advance,          // 12
    nullptr,                     // 13
    &UNIT::act_serve_unit,       // 14
    &UNIT::act_lay_mine,         // 15
    &UNIT::act_collect_mines,    // 16
    &UNIT::act_repair_bridge,    // 17
    &UNIT::act_build,            // 18
    &UNIT::act_turn_to,          // 19
    &UNIT::act_take_cover,       // 20
    &UNIT::act_scatter,          // 21
};
constexpr size_t kHandlerCount = sizeof kHandlers / sizeof kHandlers[0];
// Wraps correctly only while ORDER_RING_SIZE is a power of two: a size of 8 would give mask 7, and
// index 7 + 1 becomes 0.
constexpr uint8_t kRingMask = ORDER_RING_SIZE - 1;
}  // namespace

int unit_accept_order(UNIT* unit, const ORDER_ENTRY* entry) {
  // Cleared before the lookup, so a code without an acceptor also loses the old argument and
  // target, while action keeps its value.
  unit->action_arg.clear();
  unit->target = nullptr;
  for (const ORDER_ACCEPTOR& a : kAcceptors)
    if (entry->code >= a.first_code && entry->code <= a.last_code) return (unit->*a.acceptor)(entry);
  return 0;
}

void unit_take_next_order(UNIT* unit) {
  ORDER_RING& ring = unit->orders;
  bool tried = false;
  // Equal masked indexes mean empty. With head 3 and tail 5, entries 3 and 4 are tried.
  while ((ring.head & kRingMask) != (ring.tail & kRingMask)) {
    // A copy: the acceptor may push orders into this ring.
    const ORDER_ENTRY entry = ring.entries[ring.head & kRingMask];
    // The head moves on before the acceptor runs, so orders pushed by the acceptor meet a ring
    // that no longer holds this entry.
    ring.head = uint8_t((ring.head + 1) & kRingMask);
    // A zero code does not count as tried, so a standing unit with nothing else queued is not
    // halted again.
    if (entry.code == 0) continue;
    tried = true;
    if (unit_accept_order(unit, &entry)) return;
  }
  // Reached when the ring ran dry without an accepted order. A unit already standing with nothing
  // tried is left alone, which keeps its retaliation fields.
  if (tried || unit->action != ACTION_STAND) unit->halt();
}

void unit_run_action(UNIT* unit) {
  // A standing unit looks for orders first, so a newly accepted one already runs in this call;
  // action must therefore be read afterwards.
  if (unit->action == ACTION_STAND) unit_take_next_order(unit);
  const uint8_t action = unit->action;
  const HANDLER handler = action < kHandlerCount ? kHandlers[action] : nullptr;
  if (!handler) {
    unit_take_next_order(unit);
    return;
  }
  // Nonzero means the action is over. The handler of the action taken next waits for the next
  // call.
  if ((unit->*handler)()) unit_take_next_order(unit);
}

void UNIT::clear_orders() {
  orders.head = orders.tail = 0;
  halt();
}

void UNIT::halt() {
  target = nullptr;
  retaliation_target = nullptr;
  retaliation_age = 0;
  retaliation_damage = 0;
  action = ACTION_STAND;
  action_arg.set_xy(cell_x, cell_y);
}

// Giving up the wanted facing drops an unfinished turn.
void LARGE_UNIT::halt() {
  wanted_facing = facing;
  UNIT::halt();
}

int UNIT::order_move(const ORDER_ENTRY* entry) {
  action = ACTION_MOVE;
  action_arg.set_xy(entry->arg.x(), entry->arg.y());
  return 1;
}

// When the unit already goes to that cell, the destination call returns early and the path record
// survives a repeated order.
int LARGE_UNIT::order_move(const ORDER_ENTRY* entry) {
  UNIT::order_move(entry);
  unit_set_destination_point(this, DESTINATION_CELL, entry->arg.x(), entry->arg.y());
  return 1;
}
