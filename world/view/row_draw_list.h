// The row draw list as the effects see it: the node record and the call that queues one.
#pragma once
#include <cstdint>

// One node of the list; the owner fills a record of its own and the list copies it.
struct DRAW_RECORD {
  DRAW_RECORD* next;   // bucket, free list or after-draw list
  uint16_t flags;      // bits 0-5 passes still to draw; DRAW_KIND_*
  int16_t x;           // owner's data (effects: left of the picture, view-relative)
  int16_t y;           // owner's data (effects: top of the picture)
  int16_t row_key;     // view-relative screen y of the ground point; bucket row_key + 160
  uint16_t id;         // UNIT_ID, EFFECT index or the game mode's own value
  uint16_t extra;      // owner's data (effects: age in game ticks)
};

enum : uint16_t {
  DRAW_PASS_BITS = 0x003F,
  DRAW_KIND_UNIT = 0x1000,
  DRAW_KIND_EFFECT = 0x2000,
  DRAW_KIND_GAME_MODE = 0x4000,
};

// Copies the record into a free node, ORs pass_bits (which carry the kind bit) into its
// flags and pushes it on its row's bucket; null when the row lies outside the buckets or
// no node is free.
DRAW_RECORD* add_draw_node(const DRAW_RECORD* record, uint16_t pass_bits);
