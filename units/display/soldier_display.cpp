// The soldier's and the paratrooper's display: a soldier drawn at the anchor of its cell
// quarter with its bars at its true point, lying in layer 0 while crouched or fallen; the
// paratrooper repainted every frame, above every other unit while it falls.
#include <cstdint>

#include "units/classes/unit_classes.h"
#include "units/display/soldier_pictures.h"
#include "units/display/unit_display.h"
#include "world/descriptions/units/light_desc.h"
#include "world/view/row_draw_list.h"

namespace {

// Shows soldiers on foot and paratroopers in two different ways. A soldier keeps a snapshot in
// screen: refresh_screen_area marks what differs from it, queue_draw replaces it and queues the
// nodes, and the draw_layer methods paint from it, so refreshing must precede queueing. A
// paratrooper keeps no snapshot; its queue_draw marks soldier, canopy and shadow as running each
// time, and the draw methods repeat the same offsets. The pass bits put into a node match the
// numbers of the draw_layer methods.
constexpr uint16_t PASS_GROUND = 1u << 0, PASS_CANOPY_SHADOW = 1u << 1, PASS_BODY = 1u << 2, PASS_OVERLAY = 1u << 4,
                   PASS_ABOVE = 1u << 5;
constexpr int FALLEN_PHASE = 48;    // a dying soldier's body lies on the ground after this phase
// Compared with the raw fall height, whose low 8 bits are a fraction of a pixel: at 20 or less the
// drawn lift is already 0.
constexpr uint32_t LANDED_HEIGHT = 20;   // fall heights up to this draw as a standing unit
constexpr int CANOPY_LIFT = 10;

// sprite_bits of a soldier: set s (bits 0-3), frame (4-7), heading (8-10), see-through (11).
enum : uint16_t { SOLDIER_SEE_THROUGH = 1u << 11 };
// Has to give the same index as heading + 8 * set_kind in fresh_record: set 3 with heading 5 is
// 29.
int record_set(const SCREEN_RECORD& r) { return (r.sprite_bits & 15) * 8 + ((r.sprite_bits >> 8) & 7); }
int record_frame(const SCREEN_RECORD& r) { return (r.sprite_bits >> 4) & 15; }

// The anchors of the four quarters, from the cell's top corner.
constexpr int8_t QUARTER_ANCHOR[4][2] = {{0, 8}, {16, 16}, {-16, 16}, {0, 24}};

const RLE_SPRITE* record_picture(const GUNER_UNIT* s, const SCREEN_RECORD& r) {
  return soldier_frame(s->description, record_set(r), record_frame(r));
}

// A living soldier's picture snaps to its quarter's anchor while bar_dx and bar_dy keep the
// distance to its true point. Walking within a quarter therefore moves the bars without moving the
// picture. A dead one is drawn at the true point, with no offset.
SCREEN_RECORD fresh_record(GUNER_UNIT* s) {
  SCREEN_RECORD r = s->screen;
  int16_t tx, ty;
  unit_screen_point(s, &tx, &ty);
  if (!unit_seen_locally(s)) {
    r.y = SCREEN_HIDDEN;   // a dead soldier the local side sees stays shown while it dies
  } else if (s->flags & UF_DEAD) {
    r.x = tx, r.y = ty;
    r.bar_dx = r.bar_dy = 0;
  } else {
    // For cell (5, 3) and quarter 1 the anchor is x = 2 * 32 + 16 = 80 and y = 8 * 16 + 16 = 144.
    const int q = s->quarter & 3;
    r.x = int16_t((s->cell_x - s->cell_y) * 32 + QUARTER_ANCHOR[q][0]);
    r.y = int16_t((s->cell_x + s->cell_y) * 16 + QUARTER_ANCHOR[q][1]);
    r.bar_dx = int8_t(tx - r.x);
    r.bar_dy = int8_t(ty - r.y);
  }
  // Posture becomes bit 0 of the set, which queue_draw later reads as crouched. The masks keep
  // each value inside its own field of sprite_bits.
  const int set_kind = (s->anim * 2 + (s->posture & 1)) & 15, heading = s->heading & 7;
  const int frame = soldier_phase_frame(s->description, heading + 8 * set_kind, s->anim_phase) & 15;
  const int see = unit_in_view_range(view_x(r.x), view_y(r.y), s->is_selected());
  // Set 5, frame 3 and heading 6 without see-through pack to 0x635.
  r.sprite_bits = uint16_t(set_kind | frame << 4 | heading << 8 | (see ? SOLDIER_SEE_THROUGH : 0));
  unit_bar_values(s, &r.health_bar, &r.experience_bar, &r.ammo_bars[0], &r.ammo_bars[1], &r.group_mark);
  return r;
}

enum : int { SOLDIER_PART_PICTURE = 1, SOLDIER_PART_BARS = 2, SOLDIER_PARTS = 3 };

void soldier_mark_dirty(GUNER_UNIT* s, const SCREEN_RECORD& r, int parts, uint8_t flag) {
  const int x = view_x(r.x), y = view_y(r.y);
  if ((parts & SOLDIER_PART_PICTURE) && !record_hidden(r)) mark_picture(x, y, record_picture(s, r), flag);
  // The bars are placed from the true point, not the anchor, and have their own condition: a
  // health bar of BAR_NONE means there are none to mark.
  if ((parts & SOLDIER_PART_BARS) && r.health_bar != BAR_NONE) {
    const UNIT_DESC* d = s->description;
    SCREEN_RECT bars, mark;
    unit_bar_rects(x + r.bar_dx, y + r.bar_dy, bar_half_width(d), ammo_kinds(d), r.group_mark, &bars, &mark);
    mark_rect(bars, flag);
    mark_rect(mark, flag);
  }
}

// The offsets count as part of the bars, so a step that leaves the anchor unchanged still re-marks
// them.
bool bars_equal(const SCREEN_RECORD& a, const SCREEN_RECORD& b) {
  return a.health_bar == b.health_bar && a.experience_bar == b.experience_bar && a.ammo_bars[0] == b.ammo_bars[0] &&
         a.ammo_bars[1] == b.ammo_bars[1] && a.group_mark == b.group_mark && a.bar_dx == b.bar_dx &&
         a.bar_dy == b.bar_dy;
}

}  // namespace

// ---- soldier ----

void GUNER_UNIT::refresh_screen_area() {
  flags &= uint16_t(~UF_DRAW_QUEUED);
  const SCREEN_RECORD now = fresh_record(this);
  // Blinking is a palette change that the records cannot show, so a highlighted soldier is marked
  // whole and as running.
  if (highlight_count(this)) {
    soldier_mark_dirty(this, screen, SOLDIER_PARTS, MARK_CHANGED);
    soldier_mark_dirty(this, now, SOLDIER_PARTS, MARK_RUNNING);
    return;
  }
  int parts = SOLDIER_PARTS;
  // After a move both parts stay set, since picture and bars leave one place and appear at
  // another.
  if (now.x == screen.x && now.y == screen.y) {
    if (now.sprite_bits == screen.sprite_bits) parts &= ~SOLDIER_PART_PICTURE;
    if (bars_equal(now, screen)) parts &= ~SOLDIER_PART_BARS;
  }
  // The same parts are marked in both records: the new one for what will be drawn, the old one to
  // restore what was there.
  soldier_mark_dirty(this, now, parts, MARK_CHANGED);
  soldier_mark_dirty(this, screen, parts, MARK_CHANGED);
}

void GUNER_UNIT::queue_draw() {
  // Must be read before screen is replaced, or a soldier coming into view would not get its whole
  // area marked.
  const bool was_hidden = record_hidden(screen);
  screen = fresh_record(this);
  if (record_hidden(screen)) return;
  if (was_hidden) soldier_mark_dirty(this, screen, SOLDIER_PARTS, MARK_CHANGED);
  const bool dead = (flags & UF_DEAD) != 0, crouched = (screen.sprite_bits & 1) != 0;
  // A soldier dying upright stays in layer 2 up to phase 48 and goes to layer 0 from 49; a
  // crouched one is in layer 0 at any phase.
  const bool on_ground = crouched || (dead && anim_phase > FALLEN_PHASE);
  const int x = view_x(screen.x), y = view_y(screen.y);
  bool queued = unit_queue_node(this, x, y, y, on_ground ? PASS_GROUND : PASS_BODY,
                           uint16_t(dead ? 0 : highlight_blink(this)));
  // The bars need a node of their own because their point differs from the picture's; the row key
  // stays the anchor's y. The call comes before || so that it runs even when the first node was
  // queued.
  if (!dead && is_selected()) queued = unit_queue_node(this, x + screen.bar_dx, y + screen.bar_dy, y, PASS_OVERLAY, 0) || queued;
  if (!queued) {
    // Not drawn and not refreshed: shown again later, its whole area is marked then.
    flags &= uint16_t(~UF_DRAW_QUEUED);
    screen.y = SCREEN_HIDDEN;
  }
}

void GUNER_UNIT::draw_layer_0(const DRAW_RECORD* node) { draw_layer_2(node); }

void GUNER_UNIT::draw_layer_2(const DRAW_RECORD* node) {
  draw_unit_picture(node->x, node->y, node->row_key, soldier_palette(description->camouflage, node->extra),
                    record_picture(this, screen), (screen.sprite_bits & SOLDIER_SEE_THROUGH) != 0);
}

void GUNER_UNIT::draw_layer_4(const DRAW_RECORD* node) {
  const UNIT_DESC* d = description;
  unit_draw_bars(node->x, node->y, bar_half_width(d), screen.health_bar, screen.experience_bar, screen.ammo_bars[0],
                 screen.ammo_bars[1], unit_bar_colour(d, health, owner), screen.group_mark);
}

void GUNER_UNIT::draw_minimap_dot(int x, int y, int) { unit_draw_minimap_dot(this, x, y); }

// ---- paratrooper ----

namespace {

const PARA_DESC* para_desc(const PARA_UNIT* p) { return desc_as<PARA_DESC>(p->description, PARA_DESC_CLASS_BIT); }

// The canopy picture (shadow false) or its shadow of the current frame; null for a frame
// at or above the pack's count.
const RLE_SPRITE* canopy_picture(const PARA_UNIT* p, bool shadow) {
  const PARA_DESC* d = para_desc(p);
  if (!d || !d->pictures.block || p->canopy_frame >= d->pictures.frames) return nullptr;
  // The table holds all canopies first and then their shadows: with 10 frames, frame 3 is entry 3
  // and its shadow entry 13.
  return para_sprites(&d->pictures)[p->canopy_frame + (shadow ? d->pictures.frames : 0)];
}

// The unit that will land chooses the animation, but the pictures come from the paratrooper
// description's crew. Facing 5 with animation 2 gives set 21. An animation outside the range gives
// null instead of a wrong set.
const RLE_SPRITE* falling_soldier(const PARA_UNIT* p) {
  const PARA_DESC* d = para_desc(p);
  const UNIT_DESC* lands = p->landing.description;
  if (!d || !lands || lands->para_animation < 0 || lands->para_animation >= PARA_ANIMATIONS) return nullptr;
  const int set = (p->facing & 7) + 8 * lands->para_animation;
  return soldier_frame(d->crew, set, soldier_phase_frame(d->crew, set, p->anim_phase));
}

int height_of(const PARA_UNIT* p) { return int(p->fall_height >> 8); }

// Lifts the pictures by the height but keeps the node's row key, which is the row of the ground
// point.
void draw_falling(PARA_UNIT* p, const DRAW_RECORD* node) {
  const int h = height_of(p);
  const bool see = node->extra != 0;   // the paratrooper's see-through flag, never a palette
  const UNIT_DESC* lands = p->landing.description;
  if (lands) draw_unit_picture(node->x, node->y - h, node->row_key, soldier_palette(lands->camouflage, 0),
                               falling_soldier(p), see);
  const PARA_DESC* d = para_desc(p);
  if (d) draw_unit_picture(node->x, node->y - h - CANOPY_LIFT, node->row_key, d->colours, canopy_picture(p, false), see);
}

}  // namespace

// There is no record to compare: the running marks set in queue_draw already have the old area
// restored in the next frame.
void PARA_UNIT::refresh_screen_area() { flags &= uint16_t(~UF_DRAW_QUEUED); }

void PARA_UNIT::queue_draw() {
  if (!unit_seen_locally(this)) return;
  int16_t sx, sy;
  unit_screen_point(this, &sx, &sy);
  const int x = view_x(sx), y = view_y(sy), h = height_of(this);
  const int see = unit_in_view_range(x, y, is_selected());
  // One of the two passes is chosen, never both, so the falling soldier is painted once per node,
  // by draw_layer_2 or draw_layer_5.
  const uint16_t passes = fall_height <= LANDED_HEIGHT ? (PASS_CANOPY_SHADOW | PASS_BODY) : (PASS_CANOPY_SHADOW | PASS_ABOVE);
  mark_picture(x, y - h, falling_soldier(this), MARK_RUNNING);
  mark_picture(x, y - h - CANOPY_LIFT, canopy_picture(this, false), MARK_RUNNING);
  // The shadow slides right by the height and down by half of it, meeting the unit at touchdown. A
  // fall height of 5120 gives 20 and 10 pixels. draw_layer_1 must use the same offsets, or the
  // shadow would leave its marked cells.
  mark_picture(x + h, y + int(fall_height >> 9), canopy_picture(this, true), MARK_RUNNING);
  if (!unit_queue_node(this, x, y, y, passes, uint16_t(see))) flags &= uint16_t(~UF_DRAW_QUEUED);
}

void PARA_UNIT::draw_layer_1(const DRAW_RECORD* node) {
  draw_unit_shadow(node->x + height_of(this), node->y + int(fall_height >> 9), canopy_picture(this, true));
}
void PARA_UNIT::draw_layer_2(const DRAW_RECORD* node) { draw_falling(this, node); }
void PARA_UNIT::draw_layer_5(const DRAW_RECORD* node) { draw_falling(this, node); }
void PARA_UNIT::draw_minimap_dot(int x, int y, int) { unit_draw_minimap_dot(this, x, y); }
