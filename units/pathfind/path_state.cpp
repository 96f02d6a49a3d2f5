// The path record's ring of 4-bit step directions and its empty state.
#include "units/pathfind/path_state.h"

// Keeps directions as a circular queue, two to a byte: appends move the tail, takes move the head,
// and equal indices mean empty. Index 5 lands in the low nibble of byte 2.
void path_ring_put(PATH_STATE* record, int index, int direction) {
  int i = index & 63;
  uint8_t& byte = record->steps[i >> 1];
  uint8_t value = uint8_t(direction & 15);
  // Even entries live in the high nibble.
  if (i & 1) byte = uint8_t((byte & 0xF0) | value);
  else byte = uint8_t((byte & 0x0F) | (value << 4));
}

int path_ring_get(const PATH_STATE* record, int index) {
  int i = index & 63;
  uint8_t byte = record->steps[i >> 1];
  return (i & 1) ? (byte & 15) : (byte >> 4);
}

int path_ring_append(PATH_STATE* record, int direction) {
  int tail = record->ring_tail & 63;
  int next = (tail + 1) & 63;
  // One slot stays unused, since a full ring would look empty: with head 0 and tail 63, next is 0
  // and the append is refused.
  if (next == (record->ring_head & 63)) return 0;
  path_ring_put(record, tail, direction);
  record->ring_tail = uint8_t(next);
  return 1;
}

int path_ring_peek(const PATH_STATE* record) {
  if (path_ring_is_empty(record)) return 8;
  return path_ring_get(record, record->ring_head);
}

int path_ring_take(PATH_STATE* record) {
  if (path_ring_is_empty(record)) return 8;
  int head = record->ring_head & 63;
  int direction = path_ring_get(record, head);
  record->ring_head = uint8_t((head + 1) & 63);
  return direction;
}

void path_ring_cut(PATH_STATE* record, int n) {
  if (n < 0) n = 0;
  int length = path_ring_length(record);
  // Without this clamp the tail could move forward over stale entries. Head 60 and tail 5 hold 9,
  // so n = 10 leaves the tail at 5.
  if (n > length) n = length;
  record->ring_tail = uint8_t(((record->ring_head & 63) + n) & 63);
}

// Old nibbles stay in steps but are unreachable. Restarting at 0 lets path_search read ring_tail
// as the count written.
void path_ring_empty(PATH_STATE* record) {
  record->ring_head = 0;
  record->ring_tail = 0;
  record->ring_mark = -1;
}

void path_state_clear(PATH_STATE* record) {
  record->status = PATH_IDLE;
  record->wait_count = 0;
  record->base_length = PATH_NO_BASE;
  record->base_progress = 0.0;
  path_ring_empty(record);
  record->retry_count = 0;
  record->retry_delay = 0;
  record->search_count = 0;
}
