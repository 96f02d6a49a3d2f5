// The row draw list: what stands or moves on the map, queued per drawn frame into one
// bucket per screen row and drawn back to front in six passes.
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
  DRAW_OPEN_BITS = 0x0FFF,   // a node is done when none of these is left
  DRAW_KIND_UNIT = 0x1000,
  DRAW_KIND_EFFECT = 0x2000,
  DRAW_KIND_GAME_MODE = 0x4000,
};

constexpr int DRAW_BUCKETS = 1024;
constexpr int DRAW_ROW_OFFSET = 160;      // bucket = row key + 160
constexpr int DRAW_LIST_NODES = 4096;     // what the game field allocates
enum : int { PASS_LAY = 0, PASS_SHADOW, PASS_TANK, PASS_GUN, PASS_SELECT, PASS_SMOKE, DRAW_PASSES };

// Allocates the pool of n nodes ("flist[n]"), chains the free list in pool order and
// empties the buckets and the after-draw list. 0 (reported) without memory. An existing
// pool is freed first.
int alloc_draw_list(int node_count);
// Frees the pool; nothing when there is none.
void free_draw_list();

// Copies the record into a free node, ORs pass_bits (which carry the kind bit) into its
// flags and pushes it on its row's bucket; null when the row lies outside the buckets or
// no node is free (also before the pool exists).
DRAW_RECORD* add_draw_node(const DRAW_RECORD* record, uint16_t pass_bits);
// The unit table's bookkeeping on the after-draw list: a new id, or the unit's nodes freed.
void rename_draw_object(uint16_t old_id, uint16_t new_id);
void remove_draw_object(uint16_t id);

// The per-frame steps of the object pass, in this order (the restore scans go between the
// first and the second): collect, pass 0, passes 1-5 with the shots and the planes.
void field_collect_draw_items();
void draw_list_pass1();
void draw_list_pass2();
// The collect step's cell callback (absolute screen position of the cell's top corner).
int queue_cell_items(int cell_x, int cell_y, int screen_x, int screen_y);

// What the list holds, for the map view's tests and the benchmarks: a bucket's head, the
// after-draw list's head, the free nodes.
const DRAW_RECORD* draw_list_bucket(int bucket);
const DRAW_RECORD* draw_list_after_draw();
int draw_list_free_count();
