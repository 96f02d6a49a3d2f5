// The crewed guns' display (anti-tank gun, howitzer, anti-aircraft gun): carriage, body,
// barrel, shadows and flash, with each crew soldier a draw record of its own sorted by its
// own row, and a small vertical health bar per soldier while the gun is selected.
#include <algorithm>
#include <cstdint>

#include "units/classes/guns/gun_units.h"
#include "units/display/crew_marks.h"
#include "units/display/soldier_pictures.h"
#include "units/display/unit_display.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/view/row_draw_list.h"

namespace {

// Keeps the look of a gun and its two crew places in one screen record, whose packed bits choose
// the pictures. The refresh builds a fresh record, works out which parts differ from the stored
// one and marks those parts in both the old and new places. Queueing stores the fresh record,
// marks a running flash, and adds one draw node for the gun and one for each soldier shown. The
// layer methods then paint from the stored record, and the palette index of the node tells layer 2
// whether it is drawing the gun or a soldier.
constexpr uint16_t PASSES_GUN = 7, PASS_CREW = 1u << 2, PASS_OVERLAY = 1u << 4;
// Soldier nodes use 2 * place + blink, at most 3, so an index below 8 identifies a soldier. As 8
// is even, bit 0 still holds the blink for the gun too.
constexpr int CREW_RECORD_PALETTE = 8;   // the gun's record: palette index 8 + blink
constexpr int RECOIL_FROM = 24;          // fire_anim at or above: the barrel recoils

// sprite_bits of a gun.
enum : uint16_t {
  GUN_FACING = 0x001F,
  GUN_PACKED = 1u << 5,        // szenit: deployed
  GUN_BARREL_SHIFT = 8,
  GUN_RECOIL = 1u << 13,
  GUN_AIR = 1u << 14,
  GUN_SEE_THROUGH = 1u << 15,
  // Facing and packed bit: a change in any of these repaints the body part.
  GUN_BODY_BITS = 0x003F,
  // Barrel facing, recoil and air bits. Bit 15, see-through, is left out because changed_parts
  // tests it separately.
  GUN_BARREL_BITS = 0x7F00,
};
// Parts of a gun record.
enum : int {
  GUN_PART_OVERLAY = 1,
  // Shifted by the place: bars take 2 and 4, pictures 8 and 16, so the places do not collide with
  // each other or with the body at 32.
  GUN_PART_CREW_BAR = 2,       // << place
  GUN_PART_CREW_PICTURE = 8,   // << place
  GUN_PART_BODY = 32,
  GUN_PART_BARREL = 64,
  GUN_PARTS = 127,
};

const SZENIT_DESC* szenit_desc(const GUN_UNIT* gun) { return desc_as<SZENIT_DESC>(gun->description, SZENIT_DESC_CLASS_BIT); }

int facing_of(const SCREEN_RECORD& r) { return r.sprite_bits & GUN_FACING; }
int barrel_of(const SCREEN_RECORD& r) { return (r.sprite_bits >> GUN_BARREL_SHIFT) & 31; }
int packed_of(const SCREEN_RECORD& r) { return (r.sprite_bits & GUN_PACKED) ? 1 : 0; }
int recoil_of(const SCREEN_RECORD& r) { return (r.sprite_bits & GUN_RECOIL) ? 1 : 0; }
int air_of(const SCREEN_RECORD& r) { return (r.sprite_bits & GUN_AIR) ? 1 : 0; }

// The pictures a record shows; null where the description has none.
struct GUN_PICTURES {
  const RLE_SPRITE* carriage = nullptr;      // layer 0 (szenit: body)
  const RLE_SPRITE* base = nullptr;          // szenit: the deployed base over its body
  const RLE_SPRITE* body = nullptr;          // layer 2 (not the szenit)
  const RLE_SPRITE* body_shadow = nullptr;
  const RLE_SPRITE* barrel = nullptr;
  const RLE_SPRITE* barrel_shadow = nullptr;
};

GUN_PICTURES pictures_of(const GUN_UNIT* gun, const SCREEN_RECORD& r) {
  GUN_PICTURES p;
  const int f = facing_of(r), b = barrel_of(r), recoil = recoil_of(r);
  if (const SZENIT_DESC* s = szenit_desc(gun)) {
    // Four blocks of 32 barrel facings. Air 1, recoil 1 and facing 5 give 3 * 32 + 5 = 101, so the
    // barrel is sprite 229 and its shadow 357.
    const int set = (air_of(r) + 2 * recoil) * 32 + b;
    p.carriage = s->own_sprites[32 + f];
    if (packed_of(r)) p.base = s->own_sprites[f];
    p.body_shadow = s->own_sprites[64 + (packed_of(r) ? 32 : 0) + f];
    p.barrel = s->own_sprites[128 + set];
    p.barrel_shadow = s->own_sprites[256 + set];
    return p;
  }
  const TOWGUN_DESC* d = gun_desc(gun);
  // Sprites lie in blocks of 32 facings: the body first, then two carriage blocks and two body
  // shadow blocks chosen by the packed bit, then two barrel and two barrel shadow blocks chosen by
  // recoil. Facing 3 with the packed bit set takes carriage 32 + 32 + 3 = 67.
  p.carriage = d->sprites[32 + packed_of(r) * 32 + f];
  p.body = d->sprites[f];
  p.body_shadow = d->sprites[96 + packed_of(r) * 32 + f];
  p.barrel = d->sprites[160 + recoil * 32 + b];
  p.barrel_shadow = d->sprites[224 + recoil * 32 + b];
  return p;
}

// The description holds two palettes of 256 colours one after the other; bit 0 picks the second
// for the highlight blink.
const uint16_t* gun_palette(const GUN_UNIT* gun, int index) { return gun_desc(gun)->colours + 256 * (index & 1); }

const ANI_FILE* flash_animation(GUN_UNIT* gun, const SCREEN_RECORD& r) {
  const WEAPON_RECORD* air = gun_air_weapon(gun);
  // The air weapon supplies the flash only when the gun has one and the record has the air bit;
  // otherwise the gun's main weapon does.
  return firing_animation(air && air_of(r) ? air : gun_weapon(gun));
}

void flash_point(GUN_UNIT* gun, int x, int y, int* fx, int* fy) {
  // The offset is clamped to 1024 pixels either way before it is added, so an extreme value cannot
  // overflow the sum or throw the flash far away.
  int mx = 0, my = 0;
  gun->weapon_origin(0, &mx, &my);
  *fx = x + std::clamp(mx, -1024, 1024);
  *fy = y + std::clamp(my, -1024, 1024);
}

SCREEN_RECORD fresh_record(GUN_UNIT* gun) {
  SCREEN_RECORD r = gun->screen;
  if (unit_seen_locally(gun) && !(gun->flags & UF_DEAD))
    unit_screen_point(gun, &r.x, &r.y);
  else
    r.y = SCREEN_HIDDEN;
  const SZENIT_UNIT* s = szenit_desc(gun) ? dynamic_cast<const SZENIT_UNIT*>(gun) : nullptr;
  // The bit has opposite senses: it is set for a szenit while limber is below 2, and for the other
  // guns from 2 upwards. At limber 2 a szenit clears it and a towed gun sets it.
  const bool packed = s ? gun->limber < 2 : gun->limber >= 2;
  const int see = unit_in_view_range(view_x(r.x), view_y(r.y), gun->is_selected());
  r.sprite_bits = uint16_t((gun->facing & 31) | (packed ? GUN_PACKED : 0) | (gun->barrel_facing & 31) << GUN_BARREL_SHIFT |
                           (gun->fire_anim >= RECOIL_FROM ? GUN_RECOIL : 0) | (s && s->elevation ? GUN_AIR : 0) |
                           (see ? GUN_SEE_THROUGH : 0));
  unit_bar_values(gun, &r.health_bar, &r.experience_bar, &r.ammo_bars[0], &r.ammo_bars[1], &r.group_mark);
  // The stored record was packed too, so packing must come before any comparison; an unpacked 255
  // would differ from the stored 63 on each refresh.
  pack_bar_fields(&r);
  const UNIT_DESC* crew_kind = gun_desc(gun)->crew;
  for (int i = 0; i < GUN_CREW_PLACES && i < 2; ++i) {
    // Clears the mark copied from the stored record, so that a towed gun or an empty place does
    // not keep its former soldier.
    r.crew[i] = CREW_MARK{};
    const CREW_RECORD& c = gun->crew[i];
    if (gun_towed(gun) || !c.snapshot.description) continue;
    int32_t a = 0, b = 0;
    int d = 0;
    gun_crew_offset(gun, i, &a, &b, &d);
    r.crew[i] = make_crew_mark(crew_kind, c, a, b, d, gun->is_selected());
  }
  return r;
}

void gun_mark_dirty(GUN_UNIT* gun, const SCREEN_RECORD& r, int parts, uint8_t flag) {
  if (!parts) return;
  const int x = view_x(r.x), y = view_y(r.y);
  const UNIT_DESC* d = gun->description;
  if ((parts & GUN_PART_OVERLAY) && r.health_bar != BAR_NONE) {
    SCREEN_RECT bars, mark;
    unit_bar_rects(x, y, bar_half_width(d), ammo_kinds(d), r.group_mark, &bars, &mark);
    mark_rect(bars, flag);
    mark_rect(mark, flag);
  }
  // Pictures and crew marks are placed relative to the record's point, and a hidden record has
  // none to use.
  if (record_hidden(r)) return;
  const UNIT_DESC* crew_kind = gun_desc(gun)->crew;
  for (int i = 0; i < 2; ++i) {
    if (parts & (GUN_PART_CREW_BAR << i)) mark_crew_bar(x, y, r.crew[i], flag);
    if (parts & (GUN_PART_CREW_PICTURE << i)) mark_crew_picture(crew_kind, x, y, r.crew[i], flag);
  }
  const GUN_PICTURES p = pictures_of(gun, r);
  if (parts & GUN_PART_BODY) {
    mark_picture(x, y, p.body_shadow, flag);
    mark_picture(x, y, p.carriage, flag);
    mark_picture(x, y, p.base, flag);
    mark_picture(x, y, p.body, flag);
  }
  if (parts & GUN_PART_BARREL) {
    mark_picture(x, y, p.barrel_shadow, flag);
    mark_picture(x, y, p.barrel, flag);
  }
}

int changed_parts(const SCREEN_RECORD& was, const SCREEN_RECORD& now) {
  // Starts with all parts and removes those proven equal, so anything not compared is repainted
  // rather than left stale. A move of the gun keeps all of them.
  int parts = GUN_PARTS;
  if (was.x != now.x || was.y != now.y) return parts;
  if (bar_fields_equal(was, now)) parts &= ~GUN_PART_OVERLAY;
  for (int i = 0; i < 2; ++i) {
    // A soldier who shifted needs both bar and picture repainted, even if their contents are the
    // same.
    if (was.crew[i].dx != now.crew[i].dx || was.crew[i].dy != now.crew[i].dy) continue;
    if (was.crew[i].bar == now.crew[i].bar) parts &= ~(GUN_PART_CREW_BAR << i);
    if (was.crew[i].bits == now.crew[i].bits) parts &= ~(GUN_PART_CREW_PICTURE << i);
  }
  // A change of see-through alters how body and barrel are painted although their pictures stay
  // the same, so both are kept.
  if (((was.sprite_bits ^ now.sprite_bits) & GUN_SEE_THROUGH) == 0) {
    if (((was.sprite_bits ^ now.sprite_bits) & GUN_BODY_BITS) == 0) parts &= ~GUN_PART_BODY;
    if (((was.sprite_bits ^ now.sprite_bits) & GUN_BARREL_BITS) == 0) parts &= ~GUN_PART_BARREL;
  }
  return parts;
}

bool see_through(const GUN_UNIT* gun) { return (gun->screen.sprite_bits & GUN_SEE_THROUGH) != 0; }

void draw_flash(GUN_UNIT* gun, const DRAW_RECORD* node) {
  const ANI_FILE* file = flash_animation(gun, gun->screen);
  int fx, fy;
  flash_point(gun, node->x, node->y, &fx, &fy);
  // Frame and point come from the same barrel facing, fire_anim and helper functions that
  // queue_draw used to mark the flash area.
  draw_ani_frame(file, fx, fy, node->row_key, flash_frame(file, barrel_of(gun->screen), gun->fire_anim));
}

}  // namespace

void GUN_UNIT::refresh_screen_area() {
  flags &= uint16_t(~UF_DRAW_QUEUED);
  const SCREEN_RECORD now = fresh_record(this);
  // A highlighted gun is marked in full without comparing records.
  if (highlight_count(this)) {
    gun_mark_dirty(this, now, GUN_PARTS, MARK_RUNNING);
    gun_mark_dirty(this, screen, GUN_PARTS, MARK_CHANGED);
    return;
  }
  const int parts = changed_parts(screen, now);
  gun_mark_dirty(this, now, parts, MARK_CHANGED);
  gun_mark_dirty(this, screen, parts, MARK_CHANGED);
}

void GUN_UNIT::queue_draw() {
  // Must be read before the stored record is replaced below.
  const bool was_hidden = record_hidden(screen);
  screen = fresh_record(this);
  if (record_hidden(screen)) return;
  if (was_hidden) gun_mark_dirty(this, screen, GUN_PARTS, MARK_CHANGED);
  const int x = view_x(screen.x), y = view_y(screen.y), blink = highlight_blink(this);
  // The flash is not among the compared parts, so its area is marked here each time the gun is
  // queued while firing.
  if (fire_anim) {
    const ANI_FILE* file = flash_animation(this, screen);
    int fx, fy;
    flash_point(this, x, y, &fx, &fy);
    mark_ani_frame(file, fx, fy, flash_frame(file, barrel_of(screen), fire_anim));
  }
  // Only this node carries the overlay pass, so layer 4 gets the gun's own point, from which the
  // crew bars are offset.
  bool queued = unit_queue_node(this, x, y, y, uint16_t(PASSES_GUN | (is_selected() ? PASS_OVERLAY : 0)),
                           CREW_RECORD_PALETTE + blink);
  for (int i = 0; i < 2; ++i) {
    const CREW_MARK& m = screen.crew[i];
    if (m.dy == CREW_MARK_NONE) continue;
    // The soldier's own row is the sort key, so he can fall in front of or behind the gun. The
    // call stands before the || on purpose: the other way round, a queued gun would short-circuit
    // it and the soldiers would never be added.
    queued = unit_queue_node(this, x + m.dx, y + m.dy, y + m.dy, PASS_CREW, 2 * i + blink) || queued;
  }
  // Only when neither the gun nor a soldier was queued is the record stored as hidden, which makes
  // the next successful queueing mark everything again.
  if (!queued) {
    flags &= uint16_t(~UF_DRAW_QUEUED);
    screen.y = SCREEN_HIDDEN;
  }
}

void GUN_UNIT::draw_layer_0(const DRAW_RECORD* node) {
  const GUN_PICTURES p = pictures_of(this, screen);
  const uint16_t* palette = gun_palette(this, node->extra);
  // The base goes on after the carriage picture so that it lies on top.
  draw_unit_picture(node->x, node->y, node->row_key, palette, p.carriage, see_through(this));
  draw_unit_picture(node->x, node->y, node->row_key, palette, p.base, see_through(this));
}

void GUN_UNIT::draw_layer_1(const DRAW_RECORD* node) {
  const GUN_PICTURES p = pictures_of(this, screen);
  draw_unit_shadow(node->x, node->y, p.body_shadow);
  draw_unit_shadow(node->x, node->y, p.barrel_shadow);
}

void GUN_UNIT::draw_layer_2(const DRAW_RECORD* node) {
  if (node->extra < CREW_RECORD_PALETTE) {
    const UNIT_DESC* kind = gun_desc(this)->crew;
    // Decodes the index set in queue_draw: 3 is place 1 with the blink bit set.
    const CREW_RECORD& c = crew[(node->extra >> 1) & 1];
    draw_crew_soldier(kind, c, screen.crew[(node->extra >> 1) & 1], node, see_through(this));
    return;
  }
  const GUN_PICTURES p = pictures_of(this, screen);
  const uint16_t* palette = gun_palette(this, node->extra);
  draw_unit_picture(node->x, node->y, node->row_key, palette, p.body, see_through(this));
  // The barrel covers the body, and the flash drawn after it covers both.
  draw_unit_picture(node->x, node->y, node->row_key, palette, p.barrel, see_through(this));
  draw_flash(this, node);
}

void GUN_UNIT::draw_layer_4(const DRAW_RECORD* node) {
  const UNIT_DESC* d = description;
  unit_draw_bars(node->x, node->y, bar_half_width(d), screen.health_bar, screen.experience_bar, screen.ammo_bars[0],
                 screen.ammo_bars[1], unit_bar_colour(d, health, owner), screen.group_mark);
  for (int i = 0; i < 2; ++i) draw_crew_bar(crew[i], screen.crew[i], node->x, node->y, owner);
}

void GUN_UNIT::draw_minimap_dot(int x, int y, int) { unit_draw_minimap_dot(this, x, y); }
