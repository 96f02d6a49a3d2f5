// The order ring of a unit: the pushers every order source uses, the forgetting of a unit
// that leaves the game, and the acceptance of orders and the per-tick run of the action.
#pragma once
#include <cstdint>

#include "units/unit.h"

// Empty: head = tail = 0 and every entry zeroed.
void unit_init_orders(ORDER_RING* ring);
// Append an order; 1, or 0 when the ring is full (the order is dropped). unit_push_order
// keeps the argument the slot held before.
int unit_push_order(ORDER_RING* ring, uint8_t code);
int unit_push_order_xy(ORDER_RING* ring, uint8_t code, int16_t x, int16_t y);
int unit_push_order_arg(ORDER_RING* ring, uint8_t code, const UNIT_ARG& arg);
int unit_push_order_unit(ORDER_RING* ring, uint8_t code, UNIT* unit);
// Prepend an order; on a full ring the newest queued order is dropped.
void unit_push_order_front(ORDER_RING* ring, uint8_t code, UNIT* unit);
// Every entry of the eight (queued or not) naming the unit is cancelled: code 0, argument
// cleared.
void unit_forget_orders_for(ORDER_RING* ring, const UNIT* unit);
// Entries waiting in the ring, cancelled ones included.
int unit_orders_waiting(const ORDER_RING* ring);

// Action codes (UNIT::action); 0, 13 and above 21 have no handler: the next order is taken.
enum : uint8_t {
  ACTION_NONE = 0, ACTION_STAND = 1, ACTION_MOVE = 2, ACTION_ATTACK_UNIT = 3, ACTION_ATTACK_POINT = 4,
  ACTION_UNLOAD = 5, ACTION_ENTER = 6, ACTION_PICK_UP = 7, ACTION_TOW = 8, ACTION_SERVE = 9,
  ACTION_ATTACK_MOVE = 10, ACTION_RETALIATE = 11, ACTION_ADVANCE = 12, ACTION_SERVE_UNIT = 14,
  ACTION_LAY_MINE = 15, ACTION_COLLECT_MINES = 16, ACTION_REPAIR_BRIDGE = 17, ACTION_BUILD = 18,
  ACTION_TURN_TO = 19, ACTION_TAKE_COVER = 20, ACTION_SCATTER = 21,
};
// Order codes the acceptors know; every other code is refused. 80 .. 83 build kind code - 80.
enum : uint8_t {
  ORDER_LAY_MINE = 12, ORDER_COLLECT_MINES = 13, ORDER_REPAIR_BRIDGE = 14, ORDER_TAKE_COVER = 20,
  ORDER_SCATTER = 21, ORDER_MOVE = 65, ORDER_ATTACK_POINT = 66, ORDER_UNLOAD = 68, ORDER_ATTACK_MOVE = 73,
  ORDER_ADVANCE = 74, ORDER_TURN_TO = 79, ORDER_BUILD = 80, ORDER_BUILD_LAST = 83, ORDER_ATTACK_UNIT = 131,
  ORDER_ENTER = 133, ORDER_PICK_UP = 134, ORDER_TOW = 135, ORDER_SERVE = 136, ORDER_SERVE_UNIT = 139,
};

// Clears the action's argument and target, then hands the entry to the acceptor of its
// code; the acceptor's answer, 0 (refused) for a code no acceptor takes.
int unit_accept_order(UNIT* unit, const ORDER_ENTRY* entry);
// Pops orders until one is accepted (a refused one is dropped). An exhausted ring halts
// the unit when something was tried, or when nothing was and the unit was not standing.
void unit_take_next_order(UNIT* unit);
// One tick of the unit's action, from its tick_alive: a standing unit first takes the next
// order; the handler of the action runs, and when it has finished the next order is taken.
void unit_run_action(UNIT* unit);

// What a busy unit adds to an order's cost: 1000 while it acts, 500 per waiting order.
inline int64_t unit_busy_cost(uint8_t action, const ORDER_RING* ring) {
  return (action != ACTION_STAND ? 1000 : 0) + 500 * int64_t(unit_orders_waiting(ring));
}
