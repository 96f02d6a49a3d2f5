// The trucks' and the self-propelled gun's display: one body of pictures by hull facing
// and condition, shadows, the van's and command car's load pips, the engineer truck's
// two workers as draw records of their own, the command car's passengers' and the gun's
// flashes, the rocket truck's launcher.
#include <algorithm>
#include <cstdint>

#include "game/game_state.h"
#include "units/classes/unit_classes.h"
#include "units/display/crew_marks.h"
#include "units/display/soldier_pictures.h"
#include "units/display/unit_display.h"
#include "units/display/vehicle_origins.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/view/row_draw_list.h"

namespace {

// Draws five vehicle classes through one set of functions: a macro gives each class its slot
// methods, which pass the unit, its stored record and its kind in a TRUCK. Refreshing builds a
// fresh record and marks the parts that differ from the stored one; queueing stores the fresh
// record and adds the draw nodes; the layer methods then read it. Marking and drawing share
// body_of for pictures and flash_of for flashes, so the marked area fits what is drawn. Refreshing
// has to come before queueing, which overwrites the record of what was last shown.
constexpr uint16_t PASS_OVERLAY = 16;
// Worker nodes carry 2 * i + blink, so with a blink of 0 or 1 they use 0 to 3 and the body 8 or 9.
// This limit tells them apart, and the low bit picks the highlight palette in both.
constexpr int WORKER_PALETTE_LIMIT = 8;   // the engineer truck's body record: 8 + blink
// The crew bit is shifted by the worker's index: 4 for worker 0 and 8 for worker 1, which is why
// the full set is 15.
enum : int { TRUCK_PART_OVERLAY = 1, TRUCK_PART_BODY = 2, TRUCK_PART_CREW = 4, TRUCK_PARTS = 15 };

// One picture of a body: its layer and whether it is a shadow.
struct BODY_PICTURE {
  int layer;
  const RLE_SPRITE* picture;
  bool shadow;
};
// Pictures are kept in the order they are added, which is also the drawing order within a layer.
// body_of adds at most three; one beyond the fourth would be dropped.
struct BODY {
  BODY_PICTURE p[4];
  int n = 0;
  const uint16_t* colours = nullptr;
  void add(int layer, const RLE_SPRITE* picture, bool shadow = false) {
    if (n < 4) p[n++] = {layer, picture, shadow};
  }
};

// The classes drawn here, told by the slot bodies (each knows its class).
enum TRUCK_KIND : int { KIND_FURG, KIND_GRUZ, KIND_JEEP, KIND_KATYA, KIND_SAMO };
// Holds pointers only: record is the unit's own stored record, so writing through it changes the
// unit. kind selects the casts made on u.
struct TRUCK {
  UNIT* u;
  SCREEN_RECORD* record;
  TRUCK_KIND kind;
};

const FURG_DESC* furg_desc(const UNIT* u) { return desc_as<FURG_DESC>(u->description, FURG_DESC_CLASS_BIT); }
const GRUZ_DESC* gruz_desc(const UNIT* u) { return desc_as<GRUZ_DESC>(u->description, GRUZ_DESC_CLASS_BIT); }
const JEEP_DESC* jeep_desc(const UNIT* u) { return desc_as<JEEP_DESC>(u->description, JEEP_DESC_CLASS_BIT); }
const KATYA_DESC* katya_desc(const UNIT* u) { return desc_as<KATYA_DESC>(u->description, KATYA_DESC_CLASS_BIT); }
const SAMO_DESC* samo_desc(const UNIT* u) { return desc_as<SAMO_DESC>(u->description, SAMO_DESC_CLASS_BIT); }

// An index outside the table, such as one from an unexpected condition row, gives null instead of
// a read past the end.
const RLE_SPRITE* at(RLE_SPRITE* const* sprites, int count, int index) {
  return index >= 0 && index < count ? sprites[index] : nullptr;
}

// The pictures of a record of each class (f hull facing, c condition); none for a unit
// whose description is of another class.
BODY body_of(const TRUCK& t, const SCREEN_RECORD& r) {
  BODY b;
  const int f = record_hull(r), c = record_condition(r);
  const bool wreck = c == CONDITION_WRECK;
  switch (t.kind) {
    case KIND_FURG:
      if (const FURG_DESC* d = furg_desc(t.u)) {
        b.colours = d->graphics.colours;
        b.add(1, at(d->graphics.sprites, 256, (wreck ? 224 : 192) + f), true);
        // Each condition has 64 pictures, the first 32 for layer 3 and the next 32 for layer 2:
        // condition 1 at facing 5 gives 101 here and 69 below.
        b.add(2, at(d->graphics.sprites, 256, 64 * c + 32 + f));
        b.add(3, at(d->graphics.sprites, 256, 64 * c + f));
      }
      break;
    case KIND_GRUZ:
      if (const GRUZ_DESC* g = gruz_desc(t.u)) {
        b.colours = g->colours;
        b.add(1, at(g->sprites, 160, (wreck ? 128 : 96) + f), true);
        b.add(2, at(g->sprites, 160, 32 * c + f));
      }
      break;
    case KIND_JEEP:
      if (const JEEP_DESC* j = jeep_desc(t.u)) {
        b.colours = j->graphics.colours;
        b.add(1, at(j->graphics.sprites, 160, (wreck ? 128 : 96) + f), true);
        b.add(2, at(j->graphics.sprites, 160, 32 * c + f));
      }
      break;
    case KIND_KATYA:
      if (const KATYA_DESC* k = katya_desc(t.u)) {
        b.colours = k->colours;
        // Here the shadow has a row per condition: condition 1 at facing 5 is 160 + 32 + 5 = 197.
        // A wreck has one body picture in layer 2 and none in layer 3, which passes_of follows.
        b.add(1, at(k->sprites, 256, 160 + 32 * c + f), true);
        if (wreck) {
          b.add(2, at(k->sprites, 256, 128 + f));
        } else {
          b.add(2, at(k->sprites, 256, 64 * c + 32 + f));
          b.add(3, at(k->sprites, 256, 64 * c + f));
        }
      }
      break;
    case KIND_SAMO:
      if (const SAMO_DESC* d = samo_desc(t.u)) {
        b.colours = d->colours;
        b.add(1, at(d->sprites, 192, 160 + f), true);
        if (wreck) {
          // The wreck's base goes in layer 0 and its body in layer 2, so a wreck needs the extra
          // pass that passes_of gives it.
          b.add(0, at(d->sprites, 192, 32 + 32 * 3 + f));
          b.add(2, at(d->sprites, 192, 32 + 32 * 2 + f));
        } else {
          // Both pictures are in layer 2, so the order matters: the hull first, then the condition
          // picture over it.
          b.add(2, at(d->sprites, 192, f));
          b.add(2, at(d->sprites, 192, 32 + 32 * c + f));
        }
      }
      break;
  }
  return b;
}

// Pip boxes of a carrier (0 for the others) and the value of one passenger.
int pip_count(const TRUCK& t) {
  // Clamping to the class's number of places keeps a negative or oversized stock from giving a
  // wrong row length.
  if (t.kind == KIND_FURG)
    if (const FURG_DESC* d = furg_desc(t.u)) return std::clamp(d->stock, 0, FURG_PASSENGERS);
  if (t.kind == KIND_JEEP)
    if (const JEEP_DESC* d = jeep_desc(t.u)) return std::clamp(d->stock, 0, JEEP_PASSENGERS);
  return 0;
}

void rebuild_pips(const TRUCK& t, SCREEN_RECORD* r) {
  UNIT* u = t.u;
  // Otherwise the pips stay as copied from the stored record.
  if (!u->is_selected() || u->owner != g_game.local_player) return;
  int capacity = 0;
  uint8_t* count = nullptr;
  const UNIT_SNAPSHOT* places = u->passenger_places(&capacity, &count);
  const bool van = t.kind == KIND_FURG;
  uint32_t pips = 0;
  for (int i = 0; i < pip_count(t) && i < capacity && places; ++i) {
    const UNIT_DESC* d = places[i].description;
    if (!d) continue;
    // Two bits per place: a soldier in the van counts 1, anything else 2, and every passenger of
    // the car 1. A soldier in place 0 of the van and another kind in place 1 give 1 + 8 = 9.
    const uint32_t v = !van || (d->flags & SOLDIER_DESC_CLASS_BIT) ? 1 : 2;
    pips |= v << (2 * i);
  }
  r->pips = pips;
}

// The ammunition bars each class shows: the van and the car none, the rocket truck one.
void keep_shown_bars(const TRUCK& t, SCREEN_RECORD* r) {
  // Without a health bar no overlay is marked, so there is nothing to adjust.
  if (r->health_bar == BAR_NONE) return;
  if (t.kind == KIND_FURG || t.kind == KIND_JEEP) r->ammo_bars[0] = r->ammo_bars[1] = BAR_NONE;
  if (t.kind == KIND_KATYA) r->ammo_bars[1] = BAR_NONE;
  if (t.kind == KIND_GRUZ) pack_bar_fields(r);
}
// Has to agree with keep_shown_bars: this count sizes the marked rectangle, those fields decide
// which bars are shown.
int shown_ammo_kinds(const TRUCK& t) {
  if (t.kind == KIND_FURG || t.kind == KIND_JEEP) return 0;
  if (t.kind == KIND_KATYA) return t.u->description->ammo1 != 0;
  return ammo_kinds(t.u->description);
}

// The engineer truck's workers.
void worker_marks(GRUZ_UNIT* g, SCREEN_RECORD* r) {
  const GRUZ_DESC* d = gruz_desc(g);
  for (int i = 0; i < 2; ++i) {
    // Cleared first, so a worker that has become hidden does not keep the place copied from the
    // stored record.
    r->crew[i] = CREW_MARK{};
    const uint8_t state = g->worker_anim[i][0];
    if (state == GRUZ_WORKER_HIDDEN || !d) continue;
    const int a = g->worker_offset[i][0], b = g->worker_offset[i][1], dir = g->worker_direction[i] & 7;
    const int kind = state & 127;
    CREW_MARK m;
    // Turns the two ground offsets into screen ones, with height halved: offsets 10 and 4 give dx
    // 6 and dy 7.
    m.dx = int8_t(a - b);
    m.dy = int8_t((a + b) >> 1);
    // This dy value means no worker, so a real offset that happens to equal it is moved by one
    // pixel to keep the worker visible.
    if (m.dy == CREW_MARK_NONE) m.dy = CREW_MARK_NONE + 1;
    // The mask keeps the frame within its six bits, so it cannot spill into the kind stored above
    // it.
    const int frame = soldier_phase_frame(d->crew, dir + 8 * kind, g->worker_anim[i][1]) & 63;
    // Three bits of direction, six of frame, then the kind: direction 3, frame 10 and kind 2 give
    // 3 + 80 + 1024 = 1107. worker_picture takes it apart the same way.
    m.bits = uint16_t(dir | frame << 3 | kind << 9);
    r->crew[i] = m;
  }
}
const RLE_SPRITE* worker_picture(const GRUZ_UNIT* g, const CREW_MARK& m) {
  const GRUZ_DESC* d = gruz_desc(g);
  if (!d || m.dy == CREW_MARK_NONE) return nullptr;
  return soldier_frame(d->crew, (m.bits & 7) + 8 * (m.bits >> 9), (m.bits >> 3) & 63);
}

SCREEN_RECORD fresh_record(const TRUCK& t) {
  UNIT* u = t.u;
  SCREEN_RECORD r = *t.record;
  if (unit_seen_locally(u))
    unit_screen_point(u, &r.x, &r.y);
  else
    r.y = SCREEN_HIDDEN;
  const auto* m = static_cast<const MOVING_UNIT*>(u);
  const int condition = (u->flags & UF_DEAD) ? CONDITION_WRECK : m->immobile & 1;
  const int see = unit_in_view_range(view_x(r.x), view_y(r.y), u->is_selected());
  r.sprite_bits = uint16_t((m->facing & 31) << SPRITE_HULL_SHIFT | condition << SPRITE_CONDITION_SHIFT |
                           (see ? SPRITE_SEE_THROUGH : 0));
  unit_bar_values(u, &r.health_bar, &r.experience_bar, &r.ammo_bars[0], &r.ammo_bars[1], &r.group_mark);
  // Follows unit_bar_values, which fills in both ammunition bars; run earlier, its changes would
  // be overwritten.
  keep_shown_bars(t, &r);
  rebuild_pips(t, &r);
  if (t.kind == KIND_GRUZ) worker_marks(static_cast<GRUZ_UNIT*>(u), &r);
  return r;
}

void mark_dirty(const TRUCK& t, const SCREEN_RECORD& r, int parts, uint8_t flag) {
  UNIT* u = t.u;
  const int x = view_x(r.x), y = view_y(r.y);
  const UNIT_DESC* d = u->description;
  if ((parts & TRUCK_PART_OVERLAY) && r.health_bar != BAR_NONE) {
    SCREEN_RECT bars, mark;
    unit_bar_rects(x, y, bar_half_width(d), shown_ammo_kinds(t), r.group_mark, &bars, &mark);
    mark_rect(bars, flag);
    mark_rect(mark, flag);
    if (pip_count(t) && u->owner == g_game.local_player) {
      SCREEN_RECT pips;
      unit_pips_rect(x, y, bar_half_width(d), pip_count(t), &pips);
      mark_rect(pips, flag);
    }
  }
  if (record_hidden(r)) return;
  if (parts & TRUCK_PART_BODY) {
    const BODY b = body_of(t, r);
    for (int i = 0; i < b.n; ++i) mark_picture(x, y, b.p[i].picture, flag);
  }
  // Only the engineer truck has workers, and the cast below depends on this test.
  if (t.kind != KIND_GRUZ) return;
  const auto* g = static_cast<const GRUZ_UNIT*>(u);
  for (int i = 0; i < 2; ++i)
    if (parts & (TRUCK_PART_CREW << i)) mark_picture(x + r.crew[i].dx, y + r.crew[i].dy, worker_picture(g, r.crew[i]), flag);
}

int changed_parts(const SCREEN_RECORD& was, const SCREEN_RECORD& now) {
  int parts = TRUCK_PARTS;
  if (was.x != now.x || was.y != now.y) return parts;
  if (bar_fields_equal(was, now) && was.pips == now.pips) parts &= ~TRUCK_PART_OVERLAY;
  // The workers are drawn with the truck's see-through state, which their own marks do not hold,
  // so a change of it has to mark them even if they stand still.
  const bool see_same = ((was.sprite_bits ^ now.sprite_bits) & SPRITE_SEE_THROUGH) == 0;
  if (was.sprite_bits == now.sprite_bits) parts &= ~TRUCK_PART_BODY;
  for (int i = 0; i < 2; ++i)
    if (see_same && was.crew[i].dx == now.crew[i].dx && was.crew[i].dy == now.crew[i].dy &&
        was.crew[i].bits == now.crew[i].bits)
      parts &= ~(TRUCK_PART_CREW << i);
  return parts;
}

// A running flash: the command car's passenger i or the gun's weapon i.
bool flash_of(const TRUCK& t, const SCREEN_RECORD& r, int i, int x, int y, const ANI_FILE** file,
              const RLE_SPRITE** frame, int* fx, int* fy) {
  // A wreck shows no flashes, whatever its timers still hold.
  if (record_condition(r) == CONDITION_WRECK) return false;
  int ox = 0, oy = 0;
  if (t.kind == KIND_JEEP) {
    auto* j = static_cast<JEEP_UNIT*>(t.u);
    // The timer array has JEEP_PASSENGERS entries, so i is checked against that as well as against
    // the passenger count before it is used.
    if (i >= j->passenger_count || i >= JEEP_PASSENGERS || !j->window_timers[i]) return false;
    const GUNER_DESC* g = desc_as<GUNER_DESC>(j->passengers[i].description, GUNER_DESC_CLASS_BIT);
    if (!g) return false;
    *file = firing_animation(&g->weapons[0]);
    *frame = flash_frame(*file, j->fire_directions[i] & 31, j->window_timers[i]);
    j->weapon_origin(i, &ox, &oy);
    if (ox == NO_ORIGIN) return false;
  } else if (t.kind == KIND_SAMO) {
    auto* s = static_cast<SAMO_UNIT*>(t.u);
    if (i > 1 || !s->flash_timers[i]) return false;
    const SAMO_DESC* d = samo_desc(s);
    if (!d) return false;
    *file = firing_animation(&d->weapons[i]);
    *frame = flash_frame(*file, record_hull(r), s->flash_timers[i]);
    s->weapon_origin(i, &ox, &oy);
    if (ox == 0 || ox == NO_ORIGIN) return false;   // offset x 0: no weapon in this facing
  } else {
    return false;
  }
  // The outputs are complete only when true is returned; flashes skips the entry otherwise. The
  // offsets are bounded to 1024 either way before they are added, so an offset of 5000 counts as
  // 1024.
  if (!*frame) return false;
  *fx = x + std::clamp(ox, -1024, 1024);
  *fy = y + std::clamp(oy, -1024, 1024);
  return true;
}

// One routine both marks and draws, so the two use the same frame and point. The loop runs over
// the car's places; for the gun, flash_of turns down indexes above 1.
void flashes(const TRUCK& t, const SCREEN_RECORD& r, int x, int y, int depth, bool draw) {
  if (t.kind != KIND_JEEP && t.kind != KIND_SAMO) return;
  for (int i = 0; i < JEEP_PASSENGERS; ++i) {
    const ANI_FILE* file;
    const RLE_SPRITE* frame;
    int fx, fy;
    if (!flash_of(t, r, i, x, y, &file, &frame, &fx, &fy)) continue;
    if (draw)
      draw_ani_frame(file, fx, fy, depth, frame);
    else
      mark_ani_frame(file, fx, fy, frame);
  }
}

// Bit n stands for layer n: 6 is layers 1 and 2, 14 adds layer 3 and 7 adds layer 0. The value has
// to cover the layers body_of uses for the kind, or those pictures would not be drawn.
uint16_t passes_of(const TRUCK& t, const SCREEN_RECORD& r) {
  const bool wreck = record_condition(r) == CONDITION_WRECK;
  uint16_t p = 6;
  if (t.kind == KIND_FURG) p = 14;
  if (t.kind == KIND_KATYA) p = wreck ? 6 : 14;
  if (t.kind == KIND_SAMO) p = wreck ? 7 : 6;
  return uint16_t(p | (t.u->is_selected() ? PASS_OVERLAY : 0));
}

void truck_refresh(const TRUCK& t) {
  UNIT* u = t.u;
  u->flags &= uint16_t(~UF_DRAW_QUEUED);
  SCREEN_RECORD* stored = t.record;
  SCREEN_RECORD now = fresh_record(t);
  if (!u->is_selected() || u->owner != g_game.local_player) now.pips = stored->pips;
  // The blink changes the palette but not the record, so comparing would find nothing to mark;
  // both areas are marked whole.
  if (highlight_count(u)) {
    mark_dirty(t, *stored, TRUCK_PARTS, MARK_CHANGED);
    mark_dirty(t, now, TRUCK_PARTS, MARK_RUNNING);
    return;
  }
  const int parts = changed_parts(*stored, now);
  mark_dirty(t, now, parts, MARK_CHANGED);
  mark_dirty(t, *stored, parts, MARK_CHANGED);
}

void truck_queue(const TRUCK& t) {
  UNIT* u = t.u;
  SCREEN_RECORD* stored = t.record;
  const bool was_hidden = record_hidden(*stored);
  *stored = fresh_record(t);
  const SCREEN_RECORD& r = *stored;
  if (record_hidden(r)) return;
  // Nothing was shown before, so there is no old area to compare with and the whole unit is
  // marked.
  if (was_hidden) mark_dirty(t, r, TRUCK_PARTS, MARK_CHANGED);
  const int x = view_x(r.x), y = view_y(r.y), blink = highlight_blink(u);
  // Flash timers are not part of the record, so changed_parts cannot see them; the flash areas are
  // marked at each queueing of a visible unit instead.
  flashes(t, r, x, y, y, false);
  const bool gruz = t.kind == KIND_GRUZ;
  // Each visible worker gets a node with its own y as row key, so it is ordered by where it stands
  // and not by the truck. In the loop the call stands before the || so that it is made even when
  // an earlier node was already queued.
  bool queued = unit_queue_node(u, x, y, y, passes_of(t, r), gruz ? WORKER_PALETTE_LIMIT + blink : blink);
  if (gruz)
    for (int i = 0; i < 2; ++i)
      if (r.crew[i].dy != CREW_MARK_NONE)
        queued = unit_queue_node(u, x + r.crew[i].dx, y + r.crew[i].dy, y + r.crew[i].dy, 4, 2 * i + blink) || queued;
  // Reached only when not one node was added. The hidden y makes the next queueing mark the whole
  // unit again.
  if (!queued) {
    u->flags &= uint16_t(~UF_DRAW_QUEUED);
    stored->y = SCREEN_HIDDEN;
  }
}

void truck_layer(const TRUCK& t, const DRAW_RECORD* node, int layer) {
  const SCREEN_RECORD& r = *t.record;
  const bool see = record_see_through(r);
  if (t.kind == KIND_GRUZ && layer == 2 && node->extra < WORKER_PALETTE_LIMIT) {
    const auto* g = static_cast<const GRUZ_UNIT*>(t.u);
    const GRUZ_DESC* d = gruz_desc(g);
    if (!d) return;
    // Bit 1 of extra is the worker's index and bit 0 the highlight: extra 3 is worker 1 in the
    // highlight palette.
    const CREW_MARK& m = r.crew[(node->extra >> 1) & 1];
    draw_unit_picture(node->x, node->y, node->row_key, soldier_palette(d->camouflage, node->extra & 1),
                      worker_picture(g, m), see);
    return;
  }
  const BODY b = body_of(t, r);
  const uint16_t* palette = b.colours ? b.colours + 256 * (node->extra & 1) : nullptr;
  for (int i = 0; i < b.n; ++i) {
    if (b.p[i].layer != layer) continue;
    if (b.p[i].shadow)
      draw_unit_shadow(node->x, node->y, b.p[i].picture);
    else
      draw_unit_picture(node->x, node->y, node->row_key, palette, b.p[i].picture, see);
  }
  // Drawn after the body pictures of the layer, at the node's own point and row key.
  if (layer == 2) flashes(t, r, node->x, node->y, node->row_key, true);
}

void truck_overlay(const TRUCK& t, const DRAW_RECORD* node) {
  UNIT* u = t.u;
  const SCREEN_RECORD& r = *t.record;
  const UNIT_DESC* d = u->description;
  unit_draw_bars(node->x, node->y, bar_half_width(d), r.health_bar, r.experience_bar, r.ammo_bars[0], r.ammo_bars[1],
                 unit_bar_colour(d, u->health, u->owner), r.group_mark);
  // The same test as in mark_dirty, so pips appear only where their row was marked.
  if (pip_count(t) && u->owner == g_game.local_player)
    unit_draw_pips(node->x, node->y, bar_half_width(d), pip_count(t), r.pips);
}

}  // namespace

// KIND has to match CLASS: worker_marks and flash_of cast the unit by its kind without checking
// the object itself.
#define TRUCK_DISPLAY_BODIES(CLASS, KIND)                                                                  \
  void CLASS::refresh_screen_area() { truck_refresh({this, &screen, KIND}); }                              \
  void CLASS::queue_draw() { truck_queue({this, &screen, KIND}); }                                         \
  void CLASS::draw_layer_0(const DRAW_RECORD* node) { truck_layer({this, &screen, KIND}, node, 0); }       \
  void CLASS::draw_layer_1(const DRAW_RECORD* node) { truck_layer({this, &screen, KIND}, node, 1); }       \
  void CLASS::draw_layer_2(const DRAW_RECORD* node) { truck_layer({this, &screen, KIND}, node, 2); }       \
  void CLASS::draw_layer_3(const DRAW_RECORD* node) { truck_layer({this, &screen, KIND}, node, 3); }       \
  void CLASS::draw_layer_4(const DRAW_RECORD* node) { truck_overlay({this, &screen, KIND}, node); }        \
  void CLASS::draw_minimap_dot(int x, int y, int) { unit_draw_minimap_dot(this, x, y); }

TRUCK_DISPLAY_BODIES(FURG_UNIT, KIND_FURG)
TRUCK_DISPLAY_BODIES(GRUZ_UNIT, KIND_GRUZ)
TRUCK_DISPLAY_BODIES(JEEP_UNIT, KIND_JEEP)
TRUCK_DISPLAY_BODIES(KATYA_UNIT, KIND_KATYA)
TRUCK_DISPLAY_BODIES(SAMO_UNIT, KIND_SAMO)
