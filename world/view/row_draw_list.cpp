// The row draw list: a fixed node pool, one bucket per screen row, six passes back to
// front, and the after-draw list through which units mark their old areas.
#include "world/view/row_draw_list.h"

#include "engine/module/memory.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "controls/field/field_view.h"
#include "units/unit_services.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/map/cell_walks.h"
#include "world/map/map_state.h"
#include "world/players/players_services.h"

namespace {

// Nodes of one preallocated pool circulate between the free list, the row buckets and the
// after-draw list. Queueing moves a node from the free list to a bucket, and the passes take it
// out once it is finished. Finished unit nodes wait on the after-draw list until the next collect
// refreshes their units' screen areas and frees them. All three lists link through the same next
// field, so a node can be on only one at a time.
struct ROW_DRAW_LIST {
  DRAW_RECORD* pool;
  int32_t count;
  DRAW_RECORD* free_head;
  DRAW_RECORD* buckets[DRAW_BUCKETS];
  DRAW_RECORD* after_draw;
};
ROW_DRAW_LIST g_list = {};

void free_node(DRAW_RECORD* node) {
  node->next = g_list.free_head;
  g_list.free_head = node;
}

void (*const UNIT_PASS[DRAW_PASSES])(UNIT*, const DRAW_RECORD*) = {draw_layer_0, draw_layer_1, draw_layer_2,
                                                                    draw_layer_3, draw_layer_4, draw_layer_5};

// Hands one node of pass k to its owner; false when the node left the bucket.
bool draw_node(DRAW_RECORD* node, int k) {
  const uint16_t bit = uint16_t(1u << k);
  if (node->flags & DRAW_KIND_UNIT) {
    // The id is looked up afresh in each pass, so a unit gone since queueing is skipped while its
    // node still runs out its bits and moves on.
    if (UNIT* unit = unit_by_id(node->id)) UNIT_PASS[k](unit, node);
    node->flags &= uint16_t(~bit);
    // Flags 0x1005 become 0x1004 after pass 0 and the node stays; after pass 2 they are 0x1000 and
    // it leaves.
    if (node->flags & DRAW_OPEN_BITS) return true;
    node->next = g_list.after_draw;
    g_list.after_draw = node;
    return false;
  }
  if (node->flags & DRAW_KIND_EFFECT) {
    // An effect is drawn once, in the first pass whose bit it carries, and its node is freed
    // whatever other bits remain.
    if (EFFECT* effect = effect_at(node->id)) draw_effect(effect, node);
    free_node(node);
    return false;
  }
  if (node->flags & DRAW_KIND_GAME_MODE) {
    if (g_game.game_mode) g_game.game_mode->draw_record(node);
    node->flags &= uint16_t(~bit);
    if (node->flags & DRAW_OPEN_BITS) return true;
    free_node(node);
    return false;
  }
  return true;   // a pass bit without a kind is never produced: left where it is
}

void run_pass(int k) {
  const uint16_t bit = uint16_t(1u << k);
  // Buckets run from the top screen row down, which gives the back-to-front order within a pass.
  for (DRAW_RECORD*& head : g_list.buckets) {
    DRAW_RECORD** link = &head;
    while (DRAW_RECORD* node = *link) {
      // Saved first, because draw_node may relink the node into another list through this same
      // field.
      DRAW_RECORD* next = node->next;
      if ((node->flags & bit) && !draw_node(node, k))
        *link = next;
      else
        link = &node->next;
    }
  }
}

}  // namespace

int alloc_draw_list(int node_count) {
  free_draw_list();
  if (node_count <= 0) return 0;
  auto* pool = static_cast<DRAW_RECORD*>(mem_alloc(sizeof(DRAW_RECORD) * size_t(node_count), "flist[%i]", node_count));
  if (!pool) return 0;
  g_list.pool = pool;
  g_list.count = node_count;
  for (int i = 0; i < node_count; ++i) pool[i].next = i + 1 < node_count ? &pool[i + 1] : nullptr;
  g_list.free_head = pool;
  return 1;
}

void free_draw_list() {
  if (g_list.pool) mem_free(g_list.pool);
  // Clears every head along with the pool, since buckets and the after-draw list point into the
  // freed memory.
  g_list = ROW_DRAW_LIST{};
}

DRAW_RECORD* add_draw_node(const DRAW_RECORD* record, uint16_t pass_bits) {
  // Row keys -160 to 863 map to buckets 0 to 1023; anything else is turned away before a node is
  // taken.
  const int bucket = record->row_key + DRAW_ROW_OFFSET;
  if (bucket < 0 || bucket >= DRAW_BUCKETS) return nullptr;
  DRAW_RECORD* node = g_list.free_head;
  if (!node) return nullptr;
  g_list.free_head = node->next;
  *node = *record;
  node->flags |= pass_bits;
  // Replaces the next copied from the caller's record. Pushing at the front means that items of
  // one row are drawn in the reverse of their queueing order.
  node->next = g_list.buckets[bucket];
  g_list.buckets[bucket] = node;
  return node;
}

// Only the after-draw list is walked, as it holds unit ids over to the next frame. Just unit nodes
// get there, so the id needs no kind test.
void rename_draw_object(uint16_t old_id, uint16_t new_id) {
  for (DRAW_RECORD* node = g_list.after_draw; node; node = node->next)
    if (node->id == old_id) node->id = new_id;
}

void remove_draw_object(uint16_t id) {
  DRAW_RECORD** link = &g_list.after_draw;
  while (DRAW_RECORD* node = *link) {
    if (node->id == id) {
      *link = node->next;
      // Unlinking comes first, because free_node overwrites next.
      free_node(node);
    } else {
      link = &node->next;
    }
  }
}

int queue_cell_items(int cell_x, int cell_y, int screen_x, int screen_y) {
  const int index = map_cell_index(cell_x, cell_y);
  for (UNIT* unit = unit_by_id(g_map.unit_ids[index]); unit; unit = unit->next_on_cell) queue_draw(unit);
  const int visible = (g_map.fog[index] & g_game.local_side_bit & 0x0F) != 0;
  const int view_x = screen_x - g_field_view.camera_x, view_y = screen_y - g_field_view.camera_y;
  // The walk holds the link rather than the effect, so after effect_unlink the same link is read
  // again and yields the successor.
  uint16_t* link = &g_map.effect_heads[index];
  while (EFFECT* effect = effect_at(*link)) {
    if (queue_effect(effect, view_x, view_y, visible))
      link = &effect->next;
    else
      effect_unlink(link);   // its run is over: back to the pool
  }
  return 1;
}

void field_collect_draw_items() {
  // Runs before anything is queued, so the old areas are marked ahead of the restores and last
  // frame's nodes are free for this one.
  while (DRAW_RECORD* node = g_list.after_draw) {
    g_list.after_draw = node->next;
    if (UNIT* unit = unit_by_id(node->id)) refresh_screen_area(unit);
    free_node(node);
  }
  const FIELD_VIEW& view = g_field_view;
  // The margins take in cells outside the view, whose pictures can still reach into it.
  map_walk_cells_reverse(view.camera_x - 96, view.camera_y - 64, view.camera_x + view.view_width + 95,
                         view.camera_y + view.view_height + 127, [](int x, int y, int sx, int sy) {
                           return queue_cell_items(x, y, sx, sy);
                         });
  if (g_game.game_mode) g_game.game_mode->draw_map();
  air_wings_refresh();
  mark_flying_shots();
}

void draw_list_pass1() { run_pass(PASS_LAY); }

void draw_list_pass2() {
  run_pass(PASS_SHADOW);
  // Plane marks go above the shadow pass and below the units; shots and then the planes come after
  // the last pass, over everything queued.
  air_wings_draw_marks();
  for (int k = PASS_TANK; k < DRAW_PASSES; ++k) run_pass(k);
  draw_flying_shots();
  air_wings_draw();
}

const DRAW_RECORD* draw_list_bucket(int bucket) {
  return bucket >= 0 && bucket < DRAW_BUCKETS ? g_list.buckets[bucket] : nullptr;
}
const DRAW_RECORD* draw_list_after_draw() { return g_list.after_draw; }
int draw_list_free_count() {
  int n = 0;
  for (const DRAW_RECORD* node = g_list.free_head; node; node = node->next) ++n;
  return n;
}
