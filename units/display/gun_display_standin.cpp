// Stand-in drawing of the crewed guns until their own display: the carriage picture of
// the gun's facing in layer 0, through the unit display protocol, with its area marked
// when it moves, turns, packs or shows and hides.
#include <cstdint>

#include "units/classes/gun_units.h"
#include "units/display/unit_display.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/view/row_draw_list.h"

namespace {
// Draws a gun as a single carriage picture chosen by facing and limber state. The refresh compares
// position and sprite bits with the stored record and marks the old and new areas when they
// differ. Queueing stores the fresh record and adds one node for layer 0, which paints the picture
// the stored bits select.
constexpr uint16_t PASS_CARRIAGE = 1u << 0;
constexpr uint16_t PACKED_BIT = 1u << 5;

const RLE_SPRITE* carriage_picture(const GUN_UNIT* gun, uint16_t bits) {
  const int facing = bits & 31;
  // A szenit's carriage depends on facing alone; the packed bit is not used for it.
  if (const auto* s = dynamic_cast<const SZENIT_DESC*>(gun->description)) return s->own_sprites[32 + facing];
  const auto* d = dynamic_cast<const TOWGUN_DESC*>(gun->description);
  if (!d) return nullptr;
  // The packed bit moves on by one block of 32: facing 3 takes sprite 35, or 67 when packed.
  return d->sprites[32 + ((bits & PACKED_BIT) ? 32 : 0) + facing];
}

const uint16_t* gun_palette(const GUN_UNIT* gun) {
  const auto* d = dynamic_cast<const TOWGUN_DESC*>(gun->description);
  return d ? d->colours : nullptr;
}

SCREEN_RECORD fresh_record(GUN_UNIT* gun) {
  // Copying the stored record keeps x for a hidden gun, so one that stays hidden compares as
  // unchanged.
  SCREEN_RECORD r = gun->screen;
  if (gun->is_shown() && !(gun->flags & UF_DEAD))
    unit_screen_point(gun, &r.x, &r.y);
  else
    r.y = SCREEN_HIDDEN;
  r.sprite_bits = uint16_t((gun->facing & 31) | (gun->limber >= 2 ? PACKED_BIT : 0));
  return r;
}

void mark(GUN_UNIT* gun, const SCREEN_RECORD& r, uint8_t flag) {
  if (record_hidden(r)) return;
  mark_picture(view_x(r.x), view_y(r.y), carriage_picture(gun, r.sprite_bits), flag);
}
}  // namespace

void GUN_UNIT::refresh_screen_area() {
  flags &= uint16_t(~UF_DRAW_QUEUED);
  const SCREEN_RECORD now = fresh_record(this);
  if (now.x == screen.x && now.y == screen.y && now.sprite_bits == screen.sprite_bits) return;
  // The old area is marked to remove the former picture, the new one to show the current picture.
  mark(this, screen, MARK_CHANGED);
  mark(this, now, MARK_CHANGED);
}

void GUN_UNIT::queue_draw() {
  const bool was_hidden = record_hidden(screen);
  screen = fresh_record(this);
  if (record_hidden(screen)) return;
  if (was_hidden) mark(this, screen, MARK_CHANGED);
  DRAW_RECORD node = {};
  node.flags = PASS_CARRIAGE;
  node.x = view_x(screen.x);
  node.y = view_y(screen.y);
  node.row_key = node.y;
  node.id = id;
  // Set before the node is added and taken back if adding fails. The record then also becomes
  // hidden, so the next queue_draw marks the area again.
  flags |= UF_DRAW_QUEUED;
  if (!add_draw_node(&node, DRAW_KIND_UNIT)) {
    flags &= uint16_t(~UF_DRAW_QUEUED);
    screen.y = SCREEN_HIDDEN;
  }
}

void GUN_UNIT::draw_layer_0(const DRAW_RECORD* node) {
  draw_unit_picture(node->x, node->y, node->row_key, gun_palette(this), carriage_picture(this, screen.sprite_bits),
                    false);
}

void GUN_UNIT::draw_minimap_dot(int x, int y, int) { unit_draw_minimap_dot(this, x, y); }
