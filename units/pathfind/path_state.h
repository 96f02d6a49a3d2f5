// The path record every moving unit holds: the state of its path request and the ring of
// grid directions it follows.
#pragma once
#include <cstdint>

struct UNIT;

enum : uint8_t {
  PATH_IDLE = 0,
  PATH_REQUESTED = 1,
  PATH_FAILED = 2,
  PATH_NEW = 3,
};

constexpr int32_t PATH_NO_BASE = 0x7fffff;   // base_length not measured yet
constexpr int PATH_RING_SIZE = 64;           // holds at most 63 directions

struct PATH_STATE {
  uint8_t status;            // PATH_IDLE .. PATH_NEW
  UNIT* request_next;        // request chain of the current pass only
  uint16_t wait_count;
  int32_t base_length;       // unobstructed length to the destination, PATH_NO_BASE unknown
  double base_progress;
  uint8_t ring_head;         // 0 .. 63
  uint8_t ring_tail;         // 0 .. 63
  int8_t ring_mark;          // -1 whenever the ring is emptied
  uint8_t steps[PATH_RING_SIZE / 2];   // 4-bit directions, entry i in byte i / 2, even ones high
  uint8_t retry_count;
  uint8_t retry_delay;       // ticks a repeated request is not served
  uint32_t search_count;
};

// Ring operations. A record may come from a saved game, so every index is masked with 63
// before it is used.

// Writes the 4-bit entry index (masked) of the ring; direction is masked to 4 bits.
void path_ring_put(PATH_STATE* record, int index, int direction);
// The 4-bit entry index (masked) of the ring.
int path_ring_get(const PATH_STATE* record, int index);
inline bool path_ring_is_empty(const PATH_STATE* record) {
  return (record->ring_head & 63) == (record->ring_tail & 63);
}
// Directions held, 0 .. 63.
inline int path_ring_length(const PATH_STATE* record) {
  return (record->ring_tail - record->ring_head) & 63;
}
// Appends a direction at the tail unless the ring holds 63 already; 1 when appended.
int path_ring_append(PATH_STATE* record, int direction);
// The direction at the head, 8 (no step) when the ring is empty; nothing is taken.
int path_ring_peek(const PATH_STATE* record);
// Takes the direction at the head: head advances; 8 and nothing taken when empty.
int path_ring_take(PATH_STATE* record);
// Keeps only the first n directions (a path toward a unit is planned again soon).
void path_ring_cut(PATH_STATE* record, int n);
// Head and tail 0, the mark -1: the ring is empty.
void path_ring_empty(PATH_STATE* record);
// The empty state a set or cleared destination starts from: idle, nothing measured, no
// retries, the ring emptied. request_next is the pass's and is left alone.
void path_state_clear(PATH_STATE* record);
