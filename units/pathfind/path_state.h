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
