// Stand-in drawing of the soldier until its own display: the first picture of the
// group of its heading, in layer 2, through the unit display protocol, with its area
// marked when it moves, turns or shows and hides.
#include <cstdint>

#include "units/classes/guner_unit.h"
#include "units/display/unit_display.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/view/row_draw_list.h"

namespace {
// Shows a soldier as one still picture per heading. Refreshing compares a freshly built record
// with the stored one and marks both places when they differ. Queueing stores the fresh record and
// adds a draw node, and the layer 2 drawing reads that stored record, so the picture drawn agrees
// with the area marked. Refreshing has to come before queueing, which overwrites the record of
// where the soldier was last shown.
constexpr uint16_t PASS_BODY = 1u << 2;

const RLE_SPRITE* standing_picture(const GUNER_UNIT* s, int heading) {
  const SOLDIER_DESC* d = soldier_desc_of(s);
  const int g = heading & 7;
  if (d->graphics.counts[g] < 1 || !d->graphics.groups[g]) return nullptr;
  return soldier_group_sprites(&d->graphics, g)[0];
}

const uint16_t* soldier_palette(const GUNER_UNIT* s) {
  if (!g_soldier_colours) return nullptr;
  return g_soldier_colours + 512 * (s->description->camouflage & 15);
}

SCREEN_RECORD fresh_record(GUNER_UNIT* s) {
  // Starting from the stored record keeps the old x while the soldier is out of sight, so one that
  // stays hidden and does not turn compares equal in the refresh.
  SCREEN_RECORD r = s->screen;
  if (unit_seen_locally(s) && !(s->flags & UF_DEAD))
    unit_screen_point(s, &r.x, &r.y);
  else
    r.y = SCREEN_HIDDEN;
  r.sprite_bits = uint16_t(s->heading & 7);
  return r;
}

void mark(GUNER_UNIT* s, const SCREEN_RECORD& r, uint8_t flag) {
  if (record_hidden(r)) return;
  mark_picture(view_x(r.x), view_y(r.y), standing_picture(s, r.sprite_bits), flag);
}
}  // namespace

void GUNER_UNIT::refresh_screen_area() {
  flags &= uint16_t(~UF_DRAW_QUEUED);
  const SCREEN_RECORD now = fresh_record(this);
  if (now.x == screen.x && now.y == screen.y && now.sprite_bits == screen.sprite_bits) return;
  mark(this, screen, MARK_CHANGED);
  mark(this, now, MARK_CHANGED);
}

void GUNER_UNIT::queue_draw() {
  const bool was_hidden = record_hidden(screen);
  screen = fresh_record(this);
  if (record_hidden(screen)) return;
  if (was_hidden) mark(this, screen, MARK_CHANGED);
  DRAW_RECORD node = {};
  node.flags = PASS_BODY;
  node.x = view_x(screen.x);
  node.y = view_y(screen.y);
  node.row_key = node.y;
  node.id = id;
  // Set before the node is added and taken back if that fails; the hidden y then makes the next
  // queueing mark the whole picture again.
  flags |= UF_DRAW_QUEUED;
  if (!add_draw_node(&node, DRAW_KIND_UNIT)) {
    flags &= uint16_t(~UF_DRAW_QUEUED);
    screen.y = SCREEN_HIDDEN;
  }
}

void GUNER_UNIT::draw_layer_2(const DRAW_RECORD* node) {
  draw_unit_picture(node->x, node->y, node->row_key, soldier_palette(this), standing_picture(this, screen.sprite_bits),
                    false);
}

void GUNER_UNIT::draw_minimap_dot(int x, int y, int) { unit_draw_minimap_dot(this, x, y); }
