// Picking: the depth under the point finds a house picture, the octagonal distance the
// nearest unit.
#include "world/view/picking.h"

#include <cstdlib>
#include <initializer_list>

#include "engine/maths/math.h"
#include "engine/module/module_globals.h"
#include "game/game_state.h"
#include "controls/field/field_view.h"
#include "renderer/draw_interface.h"
#include "world/descriptions/unit_desc.h"
#include "world/land/buildings/building_sites.h"
#include "world/map/map_state.h"
#include "world/players/sides.h"
#include "world/view/view_sprites.h"

namespace {

// Picking works in two steps: the depth at the pixel is matched against sprite records to find a
// house, then the units are measured by distance. A house found swaps the distance limit for
// near_limit, so a unit takes the pick from it only when close enough. Both steps use the same
// filter, and the first depends on what the renderer last wrote to its depth buffer.
constexpr uint32_t MAP_OBJECT_OWNER_BASE = 0x4D4F0000u;

// The sprite depth written at a view pixel: the renderer's depth word, ring addressed.
int depth_at(int x, int y) {
  const DRAW_INTERFACE* draw = g_draw_interface;
  // The same answer as a stored depth field of 0.
  if (!draw || !draw->depth) return -64;
  // ring_origin is halved to count depth words, and rows from ring_rows on wrap to the buffer's
  // start. With width 640, height 480, ring_origin 102400 and ring_rows 400, row 400 begins at
  // 256000 + 51200 - 307200 = 0.
  int32_t index = y * draw->width + x + draw->ring_origin / 2;
  if (y >= draw->ring_rows) index -= draw->width * draw->height;
  // The depth is the ten bits above the low five, biased by 64: 0x0C80 gives 100, so 36.
  return ((draw->depth[index] >> 5) & 0x3FF) - 64;
}

// The map object record that owns a picture, null when the owner is no record in use
// (bridges, mine marks and wrecks own theirs under other keys).
const MAP_OBJECT_RECORD* owner_record(uint32_t owner) {
  // The range test keeps the 16-bit cast from folding a foreign key onto a valid record index.
  if (owner < MAP_OBJECT_OWNER_BASE || owner - MAP_OBJECT_OWNER_BASE >= MAP_NO_RECORD) return nullptr;
  const MAP_OBJECT_RECORD* record = map_object(uint16_t(owner - MAP_OBJECT_OWNER_BASE));
  return record && record->code != MAP_FREE_CODE ? record : nullptr;
}


}  // namespace

int field_object_filter(UNIT* unit, int filter) {
  const int player = int(g_game.local_player);
  switch (filter) {
    case 0: return is_seen_by(unit, player) ? 1 : 0;
    case 1:
      // The range tests must stand before the lookup: they bound the row of g_ally_masks and the
      // shift by the owner.
      return is_visible_to(unit, player) && player < 13 && unit->owner < 16 && (g_ally_masks[player] >> unit->owner & 1)
                 ? 1 : 0;
    case 2: return is_visible_to(unit, player) && is_pickable(unit) && (unit->team_sight & g_game.local_side_bit) ? 1 : 0;
    case 3: return is_shown(unit) ? 1 : 0;
    default: return 1;
  }
}

UNIT* hit_house_sprite(int view_x, int view_y, int depth, const VIEW_SPRITE* sprite) {
  // Depth must match exactly, since the box test below also accepts the picture's empty corners.
  // The picture test has to come before view_sprite_rect, which reads through it.
  if (sprite->depth != depth || !sprite->picture) return nullptr;
  const MAP_OBJECT_RECORD* record = owner_record(sprite->owner);
  if (!record || uint32_t(map_object_kind(record->code)) != HOUSE_KIND) return nullptr;
  int32_t r[4];
  view_sprite_rect(sprite, r);
  if (view_x < r[0] || view_x > r[2] || view_y < r[1] || view_y > r[3]) return nullptr;
  const int site = record->code & 0xFF;
  if (site >= HOUSE_SITES) return nullptr;
  UNIT* house = house_site_unit(site);
  return house && (house->team_sight & g_game.local_side_bit) ? house : nullptr;
}

UNIT_ID pick_view_object(int x, int y, int filter, int far_limit, int near_limit) {
  const FIELD_VIEW& view = g_field_view;
  if (x < 0 || y < 0 || x >= view.view_width || y >= view.view_height) return 0;
  const int depth = depth_at(x, y);
  UNIT* candidate = nullptr;
  for (int layer : {VIEW_OBJECT_LAYER - VIEW_PENDING_LAYERS, VIEW_OBJECT_LAYER}) {
    for (int32_t i = g_view_sprites.heads[layer]; i >= 0 && !candidate;) {
      const VIEW_SPRITE& s = g_view_sprites.records[i];
      UNIT* house = hit_house_sprite(x, y, depth, &s);
      if (house && field_object_filter(house, filter)) candidate = house;
      i = s.next == VIEW_SPRITE_NONE ? -1 : s.next;
    }
    if (candidate) break;
  }
  int bound = candidate ? near_limit : far_limit;
  // Turns the view point back into map pixels: with the camera at (0, 0), point (200, 50) gives h
  // = 100 and the map point (150, -50).
  const int h = (view.camera_x + x) >> 1;
  const int map_x = view.camera_y + h + y, map_y = view.camera_y - h + y;
  for (UNIT* unit = g_unit_table.first; unit; unit = unit->next_unit) {
    if (unit->description && (unit->description->flags & HOUSE_DESC_CLASS_BIT)) continue;
    if (!field_object_filter(unit, filter)) continue;
    // A cell spans 32 map pixels and offsets carry eight fraction bits: cell 3 with offset 0x1000
    // is 96 + 16 = 112.
    const int ux = unit->cell_x * 32 + (unit->offset_x >> 8), uy = unit->cell_y * 32 + (unit->offset_y >> 8);
    const int radius = unit->description ? unit->description->radius : 0;
    // Half the radius is taken off, so large units can be hit from further away: distance 30 with
    // radius 20 gives 20, inside a limit of 24 but not of 12. On equal values the earlier unit
    // stays.
    const int value = math_octagonal(ux - map_x, uy - map_y) - radius / 2;
    if (value < bound) {
      candidate = unit;
      bound = value;
    }
  }
  return candidate ? candidate->id : 0;
}
