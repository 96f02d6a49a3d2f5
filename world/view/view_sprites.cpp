// The view-sprite layers: sorted insertion with duplicate rejection, merging, removal by
// owner, scrolling and culling, and the cell walk that fills the uncovered areas.
#include "world/view/view_sprites.h"

#include "interface/windows/compositor.h"
#include "controls/field/field_view.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"
#include "world/map/cell_walks.h"
#include "world/map/land_base.h"
#include "world/map/map_state.h"
#include "world/map/mines.h"

// Pictures live in sorted lists, a pending and a drawn one for each kind of layer, linked by index
// through one fixed pool of records. Adding checks the picture against the fill area, inserts it
// into a pending list and marks the terrain under it; the merge later moves it to the drawn list.
// Positions are view-relative, so scrolling shifts every record, culling drops those that left the
// view, and the cell walk supplies pictures for the fill area.
VIEW_SPRITE_LAYERS g_view_sprites;
// Inclusive corners in absolute screen coordinates. They must be set before add_view_sprite or
// walk_visible_cells runs, since both read them.
int32_t g_map_fill_area[4];

namespace {

VIEW_SPRITE& at(int32_t index) { return g_view_sprites.records[index]; }
// Records store the end of a list as VIEW_SPRITE_NONE because next is unsigned; heads and local
// indices use -1. These two helpers convert between the forms.
int32_t link_of(uint16_t next) { return next == VIEW_SPRITE_NONE ? -1 : int32_t(next); }
uint16_t next_of(int32_t index) { return index < 0 ? VIEW_SPRITE_NONE : uint16_t(index); }

// Layer order: depth, then y, then x, then picture address.
int compare(const VIEW_SPRITE& a, const VIEW_SPRITE& b) {
  // Equal in all four fields means duplicate. Owner and palette are not compared, so the same
  // picture at the same place counts as one even for two owners.
  if (a.depth != b.depth) return a.depth < b.depth ? -1 : 1;
  if (a.y != b.y) return a.y < b.y ? -1 : 1;
  if (a.x != b.x) return a.x < b.x ? -1 : 1;
  if (a.picture != b.picture) return a.picture < b.picture ? -1 : 1;
  return 0;
}

// The coding that the operation of the drawn layer reads.
uint8_t coding_of_layer(int pending_layer) {
  const int drawn = pending_layer + VIEW_PENDING_LAYERS;
  return drawn == VIEW_OBJECT_LAYER ? RLE_OPAQUE : drawn == VIEW_SHADOW_LAYER ? RLE_SHADOW : RLE_BLEND;
}

// The record must already be out of its layer, because its next now links the free list.
void free_record(int32_t index) {
  at(index).owner = 0;
  at(index).next = next_of(g_view_sprites.free_head);
  g_view_sprites.free_head = index;
}

void mark_terrain(const VIEW_SPRITE& s) {
  int32_t r[4];
  view_sprite_rect(&s, r);
  dirty_grid_mark(&g_window_manager.screen_grid, r[0], r[1], r[2], r[3], SCREEN_TERRAIN);
}

void set_link(int layer, int32_t previous, int32_t index) {
  if (previous < 0)
    g_view_sprites.heads[layer] = index;
  else
    at(previous).next = next_of(index);
}

// Unlinks and frees every record of a layer for which drop answers true.
template <class F>
void drop_where(int layer, F&& drop) {
  int32_t previous = -1;
  for (int32_t index = g_view_sprites.heads[layer]; index >= 0;) {
    // Read before the record can be freed, since free_record redirects next.
    const int32_t next = link_of(at(index).next);
    if (drop(at(index))) {
      set_link(layer, previous, next);
      free_record(index);
    } else {
      previous = index;
    }
    index = next;
  }
}

bool overlaps(const int32_t a[4], const int32_t b[4]) {
  return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

// Merges pending layer n into layer n + 8; both are sorted.
void merge_view_layer(int n) {
  const int drawn = n + VIEW_PENDING_LAYERS;
  int32_t pending = g_view_sprites.heads[n];
  // The list is detached whole; each of its records then ends up either in the drawn layer or on
  // the free list.
  g_view_sprites.heads[n] = -1;
  int32_t previous = -1;
  int32_t current = g_view_sprites.heads[drawn];
  while (pending >= 0) {
    const int32_t next_pending = link_of(at(pending).next);
    // As both lists are sorted, current never has to go back. Drawn depths 10 and 30 with pending
    // 20 and 30 give 10, 20, 30 when the two at 30 are otherwise equal.
    while (current >= 0 && compare(at(current), at(pending)) < 0) {
      previous = current;
      current = link_of(at(current).next);
    }
    if (current >= 0 && compare(at(current), at(pending)) == 0) {
      // The record already drawn stays, with its owner and palette, and the pending one is given
      // up.
      free_record(pending);
    } else {
      at(pending).next = next_of(current);
      set_link(drawn, previous, pending);
      // The next pending record sorts after this one, so it is linked behind it.
      previous = pending;
    }
    pending = next_pending;
  }
}

// The layers start empty, as after a reset, so that removals before the field starts
// find nothing.
struct EMPTY_AT_LOAD {
  EMPTY_AT_LOAD() { reset_view_sprites(); }
} g_empty_at_load;

}  // namespace

void view_sprite_rect(const VIEW_SPRITE* s, int32_t rect[4]) {
  const RLE_SPRITE* p = s->picture;
  // Corners are inclusive, and width is stored less one while height is not: x 100, dx -5,
  // width_m1 19 gives 95 to 114, and y 50, dy 0, height 10 gives 50 to 59. The picture must not be
  // null.
  rect[0] = s->x + p->dx;
  rect[1] = s->y + p->dy;
  rect[2] = rect[0] + p->width_m1;
  rect[3] = rect[1] + p->height - 1;
}

void reset_view_sprites() {
  for (int32_t& head : g_view_sprites.heads) head = -1;
  for (int32_t i = 0; i < VIEW_SPRITE_COUNT; ++i) {
    at(i).owner = 0;
    at(i).next = next_of(i + 1 < VIEW_SPRITE_COUNT ? i + 1 : -1);
  }
  g_view_sprites.free_head = 0;
}

int insert_view_sprite(int layer, const VIEW_SPRITE* record) {
  // The layers' blits trust their pictures: only the coding each one reads gets in.
  if (layer < 0 || layer >= VIEW_PENDING_LAYERS || !record->picture) return -1;
  if (record->picture->format != coding_of_layer(layer)) return -1;
  int32_t previous = -1, current = g_view_sprites.heads[layer];
  while (current >= 0) {
    const int c = compare(at(current), *record);
    // Only the pending layer is searched here; a duplicate of a drawn record gets in and is
    // dropped by the merge.
    if (c == 0) return -1;
    if (c > 0) break;
    previous = current;
    current = link_of(at(current).next);
  }
  // An exhausted pool gives the same -1 as a duplicate, with the layer unchanged.
  const int32_t index = g_view_sprites.free_head;
  if (index < 0) return -1;
  // The free link has to be read before the copy below overwrites the record.
  g_view_sprites.free_head = link_of(at(index).next);
  at(index) = *record;
  at(index).next = next_of(current);
  set_link(layer, previous, index);
  return index;
}

int add_view_sprite(int layer, const VIEW_SPRITE* record) {
  if (!record->picture) return -1;
  int32_t rect[4];
  view_sprite_rect(record, rect);
  const int32_t cx = g_field_view.camera_x, cy = g_field_view.camera_y;
  // The fill area is brought to view coordinates, in which the record's position is given.
  const int32_t fill[4] = {g_map_fill_area[0] - cx, g_map_fill_area[1] - cy, g_map_fill_area[2] - cx,
                           g_map_fill_area[3] - cy};
  if (!overlaps(rect, fill)) return -1;
  const int index = insert_view_sprite(layer, record);
  // Marked only on success, so a rejected picture causes no repaint.
  if (index >= 0) mark_terrain(at(index));
  return index;
}

void remove_view_sprites(uint32_t owner, uint32_t layer_mask) {
  for (int layer = 0; layer < VIEW_LAYERS; ++layer) {
    // One mask bit covers a pending layer and its drawn partner: 0x01 selects layers 0 and 8.
    if (!(layer_mask & (1u << (layer % VIEW_PENDING_LAYERS)))) continue;
    drop_where(layer, [owner](const VIEW_SPRITE& s) {
      if (s.owner != owner) return false;
      // The rectangle is marked so that the next terrain pass repaints the background without this
      // picture.
      mark_terrain(s);
      return true;
    });
  }
}

void scroll_view_sprites(int dx, int dy) {
  for (int layer = 0; layer < VIEW_LAYERS; ++layer) {
    for (int32_t i = g_view_sprites.heads[layer]; i >= 0; i = link_of(at(i).next)) {
      at(i).x = int16_t(at(i).x + dx);
      at(i).y = int16_t(at(i).y + dy);
      // Depth moves with y. All records shift by the same amount, so the lists stay sorted without
      // a new sort.
      at(i).depth = int16_t(at(i).depth + dy);
    }
  }
}

void cull_view_sprites() {
  const int32_t w = g_field_view.view_width, h = g_field_view.view_height;
  for (int layer = 0; layer < VIEW_LAYERS; ++layer) {
    drop_where(layer, [w, h](const VIEW_SPRITE& s) {
      int32_t r[4];
      view_sprite_rect(&s, r);
      // A record also goes when scrolling has carried its depth out of range, even if its
      // rectangle still touches the view. Unlike removal by owner, culling marks nothing for
      // repaint.
      return r[0] >= w || r[1] >= h || r[2] < 0 || r[3] < 0 || s.depth < VIEW_DEPTH_MIN || s.depth > VIEW_DEPTH_MAX;
    });
  }
}

void merge_view_layers() {
  for (int n = 0; n < VIEW_PENDING_LAYERS; ++n) merge_view_layer(n);
}

int draw_cell_objects(int cell_x, int cell_y, int screen_x, int screen_y) {
  for (CELL_RECORD_WALK walk(cell_x, cell_y); MAP_OBJECT_RECORD* record = walk.next();) {
    // Records whose code has no land kind are passed over.
    if (LAND_BASE* kind = land_kind_of(record->code)) kind->draw_record(cell_x, cell_y, record);
  }
  add_mine_mark(cell_x, cell_y, screen_x - g_field_view.camera_x, screen_y - g_field_view.camera_y);
  return 1;
}

void walk_visible_cells() {
  // The walk reaches well beyond the fill area because a picture can extend into it from a cell
  // outside; the overlap test in add_view_sprite turns away those that do not.
  map_walk_cells_reverse(g_map_fill_area[0] - 128, g_map_fill_area[1] - 64, g_map_fill_area[2] + 128,
                         g_map_fill_area[3] + 192, [](int x, int y, int sx, int sy) {
                           return draw_cell_objects(x, y, sx, sy);
                         });
}
