// The order ring: eight entries, at most seven waiting; read at head, written at tail.
#include "units/unit_orders.h"

#include <cassert>

namespace {
// The AND wraps an index only because the ring size is a power of two: with eight entries,
// stepping back from 0 gives 7.
constexpr uint8_t kRingMask = ORDER_RING_SIZE - 1;

// Refuses when the advanced tail would meet head, since equal indices mean an empty ring; one slot
// therefore stays free. The argument is left for the caller to fill.
ORDER_ENTRY* append_slot(ORDER_RING* ring, uint8_t code) {
  const uint8_t next = uint8_t((ring->tail + 1) & kRingMask);
  if (next == (ring->head & kRingMask)) return nullptr;
  ORDER_ENTRY* entry = &ring->entries[ring->tail & kRingMask];
  entry->code = code;
  ring->tail = next;
  return entry;
}
}  // namespace

void unit_init_orders(ORDER_RING* ring) { *ring = ORDER_RING{}; }

int unit_push_order(ORDER_RING* ring, uint8_t code) {
  // Codes from this bound up have their argument read as a unit, and this pusher leaves a stale
  // one in the slot.
  assert(code < ORDER_FIRST_UNIT_CODE);
  return append_slot(ring, code) != nullptr;
}

int unit_push_order_xy(ORDER_RING* ring, uint8_t code, int16_t x, int16_t y) {
  ORDER_ENTRY* entry = append_slot(ring, code);
  if (!entry) return 0;
  entry->arg.set_xy(x, y);
  return 1;
}

int unit_push_order_arg(ORDER_RING* ring, uint8_t code, const UNIT_ARG& arg) {
  ORDER_ENTRY* entry = append_slot(ring, code);
  if (!entry) return 0;
  entry->arg = arg;
  return 1;
}

int unit_push_order_unit(ORDER_RING* ring, uint8_t code, UNIT* unit) {
  ORDER_ENTRY* entry = append_slot(ring, code);
  if (!entry) return 0;
  entry->arg.set_unit(unit);
  return 1;
}

void unit_push_order_front(ORDER_RING* ring, uint8_t code, UNIT* unit) {
  ring->head = uint8_t((ring->head - 1) & kRingMask);
  // With head 3 and tail 2 the ring is full; head becomes 2, so tail retreats to 1 and still seven
  // wait. Without this the ring would read as empty.
  if (ring->head == (ring->tail & kRingMask)) ring->tail = uint8_t((ring->tail - 1) & kRingMask);
  ORDER_ENTRY* entry = &ring->entries[ring->head];
  entry->code = code;
  entry->arg.set_unit(unit);
}

void unit_forget_orders_for(ORDER_RING* ring, const UNIT* unit) {
  // Cancelled entries keep their place, so head and tail stay valid.
  for (ORDER_ENTRY& entry : ring->entries)
    if (entry.code >= ORDER_FIRST_UNIT_CODE && entry.arg.unit() == unit) {
      entry.code = 0;
      entry.arg.clear();
    }
}

// The mask also handles a wrapped tail: head 6 and tail 1 give -5 & 7 = 3.
int unit_orders_waiting(const ORDER_RING* ring) { return (ring->tail - ring->head) & kRingMask; }
