// The order ring of a unit: the pushers every order source uses, and the forgetting of a
// unit that leaves the game.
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
