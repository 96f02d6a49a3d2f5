// The crate's display: a soldier kind's animation set shown in one of eight directions,
// its bars (health and both ammunition counters, whoever owns it) while selected.
#include <algorithm>
#include <cstdint>

#include "game/game_state.h"
#include "units/classes/unit_classes.h"
#include "units/display/soldier_pictures.h"
#include "units/display/unit_display.h"
#include "world/descriptions/units/light_desc.h"
#include "world/view/row_draw_list.h"

namespace {

// Shows a crate through one stored screen record that the marking and drawing steps share. The
// refresh builds a fresh record and compares it with the stored one, marking the areas that differ
// as dirty without storing the new values. Queueing then replaces the stored record and adds a
// draw node, and the layer methods paint from that record, so they use the same picture and bar
// values that were marked. A crate that could not be queued is stored as hidden, which makes the
// next successful queueing mark its whole area again.
constexpr uint16_t PASS_BODY = 1u << 2, PASS_OVERLAY = 1u << 4;
enum : uint16_t { CRATE_FRAME = 0x7F, CRATE_SEE_THROUGH = 0x80 };
enum : int { CRATE_PART_OVERLAY = 1, CRATE_PART_PICTURE = 2, CRATE_PARTS = 3 };

const CRATE_DESC* crate_desc(const CRATE_UNIT* c) { return desc_as<CRATE_DESC>(c->description, CRATE_DESC_CLASS_BIT); }
const UNIT_DESC* art_of(const CRATE_UNIT* c) { return crate_desc(c) ? crate_desc(c)->crew : nullptr; }
// The set the crate shows; -1 for an ani outside the ten kinds.
int set_of(const CRATE_UNIT* c) {
  const CRATE_DESC* d = crate_desc(c);
  if (!d || d->animation_group < 0 || d->animation_group >= PARA_ANIMATIONS) return -1;
  // Eight sets per animation group, one for each direction: group 2 facing 5 gives 5 + 8 * 2 = 21.
  return (c->facing & 7) + 8 * d->animation_group;
}
const RLE_SPRITE* record_picture(const CRATE_UNIT* c, const SCREEN_RECORD& r) {
  return soldier_frame(art_of(c), set_of(c), r.sprite_bits & CRATE_FRAME);
}

// Scales a value to a bar of 2 * w steps. With w 10, a value of 30 out of 40 gives 30 * 10 * 2 /
// 40 = 15 of 20. The product is taken in 64 bits, a maximum below 1 counts as 1 to avoid dividing
// by zero, and the clamp keeps values outside the range within the bar.
uint8_t bar_of(int64_t value, int64_t most, int w) {
  return uint8_t(std::clamp<int64_t>(value * w * 2 / (most < 1 ? 1 : most), 0, 2 * w));
}

SCREEN_RECORD fresh_record(CRATE_UNIT* c) {
  // Starts from the stored record so that fields not set below, such as x of a hidden crate or the
  // ammunition bars of an unselected one, compare as unchanged.
  SCREEN_RECORD r = c->screen;
  if (unit_seen_locally(c) && !(c->flags & UF_DEAD))
    unit_screen_point(c, &r.x, &r.y);
  else
    r.y = SCREEN_HIDDEN;
  const UNIT_DESC* d = c->description;
  if (c->is_selected()) {
    // The ammunition bars do not depend on the owner.
    const int w = bar_half_width(d);
    r.health_bar = bar_of(c->health, d->health, w);
    r.ammo_bars[0] = d->ammo1 ? bar_of(c->ammunition[0], d->ammo1, w) : BAR_NONE;
    r.ammo_bars[1] = d->ammo2 ? bar_of(c->ammunition[1], d->ammo2, w) : BAR_NONE;
  } else {
    r.health_bar = BAR_NONE;
  }
  // A crate without a valid set uses frame 0. The mask keeps the frame in seven bits, clear of the
  // see-through bit stored above it.
  const int frame = set_of(c) < 0 ? 0 : soldier_phase_frame(art_of(c), set_of(c), c->anim_phase) & CRATE_FRAME;
  const int see = unit_in_view_range(view_x(r.x), view_y(r.y), c->is_selected());
  r.sprite_bits = uint16_t(frame | (see ? CRATE_SEE_THROUGH : 0));
  return r;
}

void crate_mark_dirty(CRATE_UNIT* c, const SCREEN_RECORD& r, int parts, uint8_t flag) {
  const int x = view_x(r.x), y = view_y(r.y);
  if ((parts & CRATE_PART_OVERLAY) && r.health_bar != BAR_NONE) {
    SCREEN_RECT bars, mark;
    unit_bar_rects(x, y, bar_half_width(c->description), 2, 0, &bars, &mark);
    mark_rect(bars, flag);
  }
  if ((parts & CRATE_PART_PICTURE) && !record_hidden(r)) mark_picture(x, y, record_picture(c, r), flag);
}

}  // namespace

void CRATE_UNIT::refresh_screen_area() {
  flags &= uint16_t(~UF_DRAW_QUEUED);
  const SCREEN_RECORD now = fresh_record(this);
  // A highlighted crate skips the comparison and marks all parts, even when its record has not
  // changed.
  if (highlight_count(this)) {
    crate_mark_dirty(this, screen, CRATE_PARTS, MARK_CHANGED);
    crate_mark_dirty(this, now, CRATE_PARTS, MARK_RUNNING);
    return;
  }
  int parts = CRATE_PARTS;
  // Parts may be dropped only while the crate stands still; after a move both the picture and the
  // bars have to be repainted.
  if (now.x == screen.x && now.y == screen.y) {
    if (now.health_bar == screen.health_bar && now.ammo_bars[0] == screen.ammo_bars[0] &&
        now.ammo_bars[1] == screen.ammo_bars[1])
      parts &= ~CRATE_PART_OVERLAY;
    // The see-through bit alone does not repaint a standing crate.
    if (((now.sprite_bits ^ screen.sprite_bits) & CRATE_FRAME) == 0) parts &= ~CRATE_PART_PICTURE;
  }
  // Both areas are needed: the new one to show the crate, the old one to restore what it covered.
  crate_mark_dirty(this, now, parts, MARK_CHANGED);
  crate_mark_dirty(this, screen, parts, MARK_CHANGED);
}

void CRATE_UNIT::queue_draw() {
  // Must be read before the stored record is overwritten on the next line.
  const bool was_hidden = record_hidden(screen);
  screen = fresh_record(this);
  if (record_hidden(screen)) return;
  if (was_hidden) crate_mark_dirty(this, screen, CRATE_PARTS, MARK_CHANGED);
  const int y = view_y(screen.y);
  if (!unit_queue_node(this, view_x(screen.x), y, y, uint16_t(PASS_BODY | (is_selected() ? PASS_OVERLAY : 0)),
                       highlight_blink(this))) {
    // Undoes the queueing state. Storing the record as hidden makes the next queue_draw see
    // was_hidden and mark the full area again.
    flags &= uint16_t(~UF_DRAW_QUEUED);
    screen.y = SCREEN_HIDDEN;
  }
}

void CRATE_UNIT::draw_layer_2(const DRAW_RECORD* node) {
  draw_unit_picture(node->x, node->y, node->row_key, soldier_palette(description->camouflage, node->extra),
                    record_picture(this, screen), (screen.sprite_bits & CRATE_SEE_THROUGH) != 0);
}

void CRATE_UNIT::draw_layer_4(const DRAW_RECORD* node) {
  // Always the colour scale of own units, whoever owns the crate.
  const int colour = unit_bar_colour(description, health, g_game.local_player);
  unit_draw_bars(node->x, node->y, bar_half_width(description), screen.health_bar, BAR_NONE, screen.ammo_bars[0],
                 screen.ammo_bars[1], colour, 0);
}

void CRATE_UNIT::draw_minimap_dot(int x, int y, int) { unit_draw_minimap_dot(this, x, y); }
