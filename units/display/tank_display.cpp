// The turreted armour's display (tank, tank2, apc; the anti-aircraft vehicle takes its
// record, marks, layer 2's body and layers 0 and 4): its screen record, the parts it
// marks, its six layers and its muzzle points from the description's hot tables.
#include "units/display/tank_display.h"

#include <cstdint>

#include "game/game_state.h"
#include "units/classes/unit_classes.h"
#include "units/display/unit_display.h"
#include "units/unit_services.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/view/row_draw_list.h"

namespace {

// Pictures of the tank family's 288, by table.
enum : int {
  PICTURE_HULL = 0,
  // Condition 1 at hull facing 5 is picture 32 + 32 * 1 + 5 = 69. The four rows fill 32 to 159,
  // right up to the hull shadows.
  PICTURE_CONDITION = 32,        // row * 32 + hull facing: intact, immobile, wreck body, wreck base
  PICTURE_HULL_SHADOW = 160,
  PICTURE_TURRET = 192,          // + 32 for a wreck
  PICTURE_TURRET_SHADOW = 256,
};
enum : int { ROW_WRECK_BODY = 2, ROW_WRECK_BASE = 3 };
// First index of the hot tables. The mount and the hull weapon are looked up by hull facing, the
// muzzle by turret facing.
enum : int { HOT_MOUNT = 0, HOT_MUZZLE = 1, HOT_HULL_WEAPON = 2 };
constexpr int32_t NO_HOT_POINT = 0x7fffffff;
// Bit n asks for layer n: 14 is layers 1, 2 and 3, 15 adds layer 0 for the wreck's base, and 16
// adds layer 4 with the bars.
constexpr uint16_t PASSES_TANK = 14, PASSES_WRECK = 15, PASS_OVERLAY = 16;

const TANK_DESC* tank_desc(const UNIT* unit) { return static_cast<const TANK_DESC*>(unit->description); }

const RLE_SPRITE* picture(const UNIT* unit, int index) { return tank_desc(unit)->graphics.sprites[index]; }
// A hot point of the description's tables kept to +-HOT_LIMIT (the hull weapon's "none"
// stays as it is), so that the offsets add up without overflow wherever they are used.
constexpr int32_t HOT_LIMIT = 1024;
int32_t hot_bound(int32_t v) { return v < -HOT_LIMIT ? -HOT_LIMIT : v > HOT_LIMIT ? HOT_LIMIT : v; }
HOT_POINT hot(const UNIT* unit, int table, int facing) {
  const HOT_POINT p = tank_desc(unit)->graphics.hot[table][facing & 31];
  // Tested before the bounds are applied: otherwise the marker would become 1024 and pass for a
  // real offset in the callers' comparisons with NO_HOT_POINT.
  if (table == HOT_HULL_WEAPON && p.x == NO_HOT_POINT) return p;
  return {hot_bound(p.x), hot_bound(p.y)};
}

// The description's palette number index (normal or highlight); null before the graphics.
const uint16_t* palette_of(const uint16_t* colours, int index) { return colours ? colours + 256 * (index & 1) : nullptr; }

bool is_wreck(const SCREEN_RECORD& r) { return record_condition(r) == CONDITION_WRECK; }

const ANI_FILE* weapon_animation(const UNIT* unit, int weapon) {
  return firing_animation(&tank_desc(unit)->weapons[weapon]);
}

SCREEN_RECORD fresh_record(TURRET_UNIT* unit) {
  // Built on the stored record, so fields not set below, such as the pips, carry over, and a
  // hidden unit keeps its last x.
  SCREEN_RECORD r = unit->screen;
  if (unit_seen_locally(unit))
    unit_screen_point(unit, &r.x, &r.y);
  else
    r.y = SCREEN_HIDDEN;
  // Death takes precedence over the immobile state, so a dead unit is shown as a wreck whatever
  // immobile holds.
  const int condition = (unit->flags & UF_DEAD) ? CONDITION_WRECK : unit->immobile & 3;
  const int see_through = unit_in_view_range(view_x(r.x), view_y(r.y), unit->is_selected());
  // Turret facing sits in the low five bits, with hull facing, condition and the see-through flag
  // shifted above it. One word thus holds what selects the pictures, and changed_parts finds a
  // difference with a single xor.
  r.sprite_bits = uint16_t((unit->turret_facing & 31) | (unit->facing & 31) << SPRITE_HULL_SHIFT |
                           condition << SPRITE_CONDITION_SHIFT | (see_through ? SPRITE_SEE_THROUGH : 0));
  unit_bar_values(unit, &r.health_bar, &r.experience_bar, &r.ammo_bars[0], &r.ammo_bars[1], &r.group_mark);
  return r;
}

// A carrier's pips: rebuilt while it is selected and the local player's, else kept.
void rebuild_pips(APC_UNIT* apc, SCREEN_RECORD* r) {
  // Returning early leaves the pips as copied from the stored record, so passengers getting in or
  // out of an unselected carrier do not by themselves cause its overlay to be marked.
  if (!apc->is_selected() || apc->owner != g_game.local_player) return;
  const int stock = static_cast<const APC_DESC*>(apc->description)->stock;
  uint32_t pips = 0;
  // Two bits per place, 1 for a filled one: passengers in places 0 and 2 give 1 + 16 = 17. The
  // second bound keeps the loop inside the array if the description's stock is larger.
  for (int i = 0; i < stock && i < APC_PASSENGERS; ++i)
    if (apc->passengers[i].description) pips |= 1u << (2 * i);
  r->pips = pips;
}

bool overlay_equal(const SCREEN_RECORD& a, const SCREEN_RECORD& b) {
  return a.health_bar == b.health_bar && a.experience_bar == b.experience_bar && a.ammo_bars[0] == b.ammo_bars[0] &&
         a.ammo_bars[1] == b.ammo_bars[1] && a.group_mark == b.group_mark && a.pips == b.pips;
}

// Starts from all parts and drops those found unchanged. The turret is dropped only when the body
// is unchanged too, because its mount offset depends on the hull facing: a turning hull moves the
// turret even if the turret's own facing stays the same.
int changed_parts(const SCREEN_RECORD& was, const SCREEN_RECORD& now) {
  int mask = PARTS_ALL;
  if (was.x != now.x || was.y != now.y) return mask;
  if (overlay_equal(was, now)) mask &= ~PART_OVERLAY;
  if (((was.sprite_bits ^ now.sprite_bits) & SPRITE_BODY_BITS) == 0) {
    mask &= ~PART_BODY;
    if (((was.sprite_bits ^ now.sprite_bits) & SPRITE_TURRET_BITS) == 0) mask &= ~PART_TURRET;
  }
  return mask;
}

uint16_t passes_of(UNIT* unit, const SCREEN_RECORD& r) {
  return uint16_t((is_wreck(r) ? PASSES_WRECK : PASSES_TANK) | (unit->is_selected() ? PASS_OVERLAY : 0));
}

}  // namespace

SCREEN_RECORD tank_fresh_record(TURRET_UNIT* unit) { return fresh_record(unit); }
int tank_changed_parts(const SCREEN_RECORD& was, const SCREEN_RECORD& now) { return changed_parts(was, now); }
void tank_mount(const UNIT* unit, int hull_facing, int* x, int* y) {
  const HOT_POINT mount = hot(unit, HOT_MOUNT, hull_facing);
  *x = mount.x;
  *y = mount.y;
}

// ---- marks ----

void tank_mark_dirty(const SCREEN_RECORD& r, int parts, uint8_t flag, UNIT* unit, int pip_count) {
  const int px = view_x(r.x), py = view_y(r.y);
  const UNIT_DESC* d = unit->description;
  // The overlay comes before the hidden test below and depends on the health bar alone; a record
  // without one has no bar, group mark or pip area to mark.
  if ((parts & PART_OVERLAY) && r.health_bar != BAR_NONE) {
    SCREEN_RECT bars, mark;
    unit_bar_rects(px, py, bar_half_width(d), ammo_kinds(d), r.group_mark, &bars, &mark);
    mark_rect(bars, flag);
    mark_rect(mark, flag);
    if (pip_count > 0 && unit->owner == g_game.local_player) {
      SCREEN_RECT pips;
      unit_pips_rect(px, py, bar_half_width(d), pip_count, &pips);
      mark_rect(pips, flag);
    }
  }
  if (record_hidden(r)) return;
  // Facings and condition come from the record, not from the unit, so an old record marks the
  // pictures that were on the screen and a fresh one those about to be drawn.
  const int hull = record_hull(r), turret = record_turret(r);
  const bool wreck = is_wreck(r);
  if (parts & PART_BODY) {
    mark_picture(px, py, picture(unit, PICTURE_HULL_SHADOW + hull), flag);
    // A wreck is drawn as two pictures, the base in layer 0 and the body in layer 2, so both areas
    // are marked; an intact unit has its hull and condition pictures instead.
    if (wreck) {
      mark_picture(px, py, picture(unit, PICTURE_CONDITION + 32 * ROW_WRECK_BASE + hull), flag);
      mark_picture(px, py, picture(unit, PICTURE_CONDITION + 32 * ROW_WRECK_BODY + hull), flag);
    } else {
      mark_picture(px, py, picture(unit, PICTURE_HULL + hull), flag);
      mark_picture(px, py, picture(unit, PICTURE_CONDITION + 32 * record_condition(r) + hull), flag);
    }
  }
  if (parts & PART_TURRET) {
    // The mount belongs to the record's hull facing, which puts the turret and its shadow where
    // draw_turret and layer 1 place them for that record.
    const HOT_POINT mount = hot(unit, HOT_MOUNT, hull);
    mark_picture(px + mount.x, py + mount.y, picture(unit, PICTURE_TURRET_SHADOW + turret), flag);
    mark_picture(px + mount.x, py + mount.y, picture(unit, PICTURE_TURRET + (wreck ? 32 : 0) + turret), flag);
  }
}

// Marks both weapons' flashes at the points where layers 2 and 3 draw them, choosing the frames
// with the same arguments. It reads the stored record, so queue calls it after storing the fresh
// one.
void tank_mark_flashes(TURRET_UNIT* unit) {
  const SCREEN_RECORD& r = unit->screen;
  const int px = view_x(r.x), py = view_y(r.y), hull = record_hull(r), turret = record_turret(r);
  const HOT_POINT hull_weapon = hot(unit, HOT_HULL_WEAPON, hull);
  // A wreck's layer 2 ends before the hull weapon's flash, so no area is marked for it here.
  if (!is_wreck(r) && hull_weapon.x != NO_HOT_POINT) {
    const ANI_FILE* file = weapon_animation(unit, 1);
    mark_ani_frame(file, px + hull_weapon.x, py + hull_weapon.y, flash_frame(file, hull, unit->flash_timers[1]));
  }
  // The offsets chain: the hull facing gives the mount, the turret facing the muzzle relative to
  // it. A mount of (3, -10) and a muzzle of (12, 4) put the flash at (15, -6) from the unit's
  // point.
  const HOT_POINT mount = hot(unit, HOT_MOUNT, hull), muzzle = hot(unit, HOT_MUZZLE, turret);
  const ANI_FILE* file = weapon_animation(unit, 0);
  mark_ani_frame(file, px + mount.x + muzzle.x, py + mount.y + muzzle.y, flash_frame(file, turret, unit->flash_timers[0]));
}

namespace {

// The class bit decides whether the description may be read as a carrier's; other descriptions
// give 0, which keeps tank_mark_dirty from marking a pip row.
int pip_count_of(TURRET_UNIT* unit) {
  return (unit->description->flags & APC_DESC_CLASS_BIT) ? static_cast<const APC_DESC*>(unit->description)->stock : 0;
}

// Stores what the unit shows now, marks its flashes and adds its node. carrier is the same unit
// seen as a carrier, or null for a class without pips.
void queue(TURRET_UNIT* unit, APC_UNIT* carrier) {
  const bool was_hidden = record_hidden(unit->screen);
  SCREEN_RECORD r = fresh_record(unit);
  if (carrier) rebuild_pips(carrier, &r);
  unit->screen = r;
  if (record_hidden(r)) return;
  // A unit coming into sight has no earlier picture to compare with, so its whole area is marked
  // here; for one already visible the refresh marks the changes.
  if (was_hidden) tank_mark_dirty(r, PARTS_ALL, MARK_CHANGED, unit, pip_count_of(unit));
  tank_mark_flashes(unit);
  const int y = view_y(r.y);
  // y serves both as position and as row key. The blink value arrives in the node's extra field,
  // whose low bit selects the normal or highlight palette.
  if (!unit_queue_node(unit, view_x(r.x), y, y, passes_of(unit, r), highlight_blink(unit))) {
    // Not drawn and not refreshed: shown again later, its whole area is marked then.
    unit->flags &= uint16_t(~UF_DRAW_QUEUED);
    unit->screen.y = SCREEN_HIDDEN;
  }
}

// Compares and marks without storing the fresh record: the stored one has to stay until queue
// replaces it, or the old area would no longer be known.
void refresh(TURRET_UNIT* unit, APC_UNIT* carrier) {
  unit->flags &= uint16_t(~UF_DRAW_QUEUED);
  SCREEN_RECORD now = fresh_record(unit);
  const SCREEN_RECORD& was = unit->screen;
  const int pips = pip_count_of(unit);
  if (carrier) rebuild_pips(carrier, &now);
  // A blinking highlight changes the palette without changing the record, so the comparison below
  // would miss it; the full old and new areas are marked instead.
  if (highlight_count(unit)) {
    tank_mark_dirty(was, PARTS_ALL, MARK_CHANGED, unit, pips);
    tank_mark_dirty(now, PARTS_ALL, MARK_RUNNING, unit, pips);
    return;
  }
  const int parts = changed_parts(was, now);
  // The same parts are marked in both records: the old area to remove what was there, the new one
  // to show what takes its place.
  tank_mark_dirty(was, parts, MARK_CHANGED, unit, pips);
  tank_mark_dirty(now, parts, MARK_CHANGED, unit, pips);
}

bool see_through(const TURRET_UNIT* unit) { return record_see_through(unit->screen); }

// The palette block is a parameter so that tank2 can pass its own, while position, wreck choice
// and flash stay shared.
void draw_turret(TURRET_UNIT* unit, const DRAW_RECORD* node, const uint16_t* colours) {
  const SCREEN_RECORD& r = unit->screen;
  const int hull = record_hull(r), turret = record_turret(r);
  const HOT_POINT mount = hot(unit, HOT_MOUNT, hull), muzzle = hot(unit, HOT_MUZZLE, turret);
  const int mx = node->x + mount.x, my = node->y + mount.y;
  draw_unit_picture(mx, my, node->row_key, palette_of(colours, node->extra),
                    picture(unit, PICTURE_TURRET + (is_wreck(r) ? 32 : 0) + turret), see_through(unit));
  const ANI_FILE* file = weapon_animation(unit, 0);
  draw_ani_frame(file, mx + muzzle.x, my + muzzle.y, node->row_key, flash_frame(file, turret, unit->flash_timers[0]));
}

}  // namespace

// ---- slot 1 ----

void TURRET_UNIT::weapon_origin(int weapon, int* screen_x, int* screen_y) {
  // Works from the unit's current facings, not the stored record, so the result does not depend on
  // whether the unit has been queued. Any weapon other than 0 is taken as the hull weapon, and a
  // facing without a point for it gives offset 0, 0.
  if (weapon == 0) {
    const HOT_POINT mount = hot(this, HOT_MOUNT, facing), muzzle = hot(this, HOT_MUZZLE, turret_facing);
    *screen_x = mount.x + muzzle.x;
    *screen_y = mount.y + muzzle.y;
    return;
  }
  const HOT_POINT hull = hot(this, HOT_HULL_WEAPON, facing);
  const bool none = hull.x == NO_HOT_POINT;
  *screen_x = none ? 0 : hull.x;
  *screen_y = none ? 0 : hull.y;
}

// ---- slots 123 to 131 ----

void TURRET_UNIT::refresh_screen_area() { refresh(this, nullptr); }
void TURRET_UNIT::queue_draw() { queue(this, nullptr); }

void TURRET_UNIT::draw_layer_0(const DRAW_RECORD* node) {
  const int hull = record_hull(screen);
  draw_unit_picture(node->x, node->y, node->row_key, palette_of(tank_desc(this)->graphics.colours, node->extra),
                    picture(this, PICTURE_CONDITION + 32 * ROW_WRECK_BASE + hull), see_through(this));
}

void TURRET_UNIT::draw_layer_1(const DRAW_RECORD* node) {
  const int hull = record_hull(screen);
  const HOT_POINT mount = hot(this, HOT_MOUNT, hull);
  draw_unit_shadow(node->x, node->y, picture(this, PICTURE_HULL_SHADOW + hull));
  draw_unit_shadow(node->x + mount.x, node->y + mount.y, picture(this, PICTURE_TURRET_SHADOW + record_turret(screen)));
}

bool tank_draw_hull(TURRET_UNIT* unit, const DRAW_RECORD* node) {
  const int hull = record_hull(unit->screen), depth = node->row_key;
  const uint16_t* palette = palette_of(tank_desc(unit)->graphics.colours, node->extra);
  if (is_wreck(unit->screen)) {
    draw_unit_picture(node->x, node->y, depth, palette, picture(unit, PICTURE_CONDITION + 32 * ROW_WRECK_BODY + hull),
                      see_through(unit));
    // False tells draw_layer_2 to stop, so a wreck shows no hull weapon flash.
    return false;
  }
  draw_unit_picture(node->x, node->y, depth, palette, picture(unit, PICTURE_HULL + hull), see_through(unit));
  // Drawn after the hull at the same point and depth, so the condition picture goes on top of it.
  draw_unit_picture(node->x, node->y, depth, palette,
                    picture(unit, PICTURE_CONDITION + 32 * record_condition(unit->screen) + hull), see_through(unit));
  return true;
}

void TURRET_UNIT::draw_layer_2(const DRAW_RECORD* node) {
  if (!tank_draw_hull(this, node)) return;
  const int hull = record_hull(screen), depth = node->row_key;
  const HOT_POINT weapon = hot(this, HOT_HULL_WEAPON, hull);
  if (weapon.x == NO_HOT_POINT) return;
  const ANI_FILE* file = weapon_animation(this, 1);
  draw_ani_frame(file, node->x + weapon.x, node->y + weapon.y, depth, flash_frame(file, hull, flash_timers[1]));
}

void TURRET_UNIT::draw_layer_3(const DRAW_RECORD* node) { draw_turret(this, node, tank_desc(this)->graphics.colours); }

void TURRET_UNIT::draw_layer_4(const DRAW_RECORD* node) {
  const UNIT_DESC* d = description;
  // Bar values come from the stored record, while the bar colour is worked out from the unit's
  // current health and owner.
  unit_draw_bars(node->x, node->y, bar_half_width(d), screen.health_bar, screen.experience_bar, screen.ammo_bars[0],
                 screen.ammo_bars[1], unit_bar_colour(d, health, owner), screen.group_mark);
}

void TURRET_UNIT::draw_minimap_dot(int x, int y, int) { unit_draw_minimap_dot(this, x, y); }

// Leaving the map, the unit is refreshed no more: what it showed is restored now.
void TURRET_UNIT::leave_map() {
  tank_mark_dirty(screen, PARTS_ALL, MARK_CHANGED, this, pip_count_of(this));
  LARGE_UNIT::leave_map();
}

// tank2: its turret in its own palette.
void TANK2_UNIT::draw_layer_3(const DRAW_RECORD* node) {
  // The cast is unchecked and relies on a TANK2_UNIT having a TANK2_DESC as its description.
  draw_turret(this, node, static_cast<const TANK2_DESC*>(description)->own_colours);
}

// apc: the pips under the bars.
void APC_UNIT::refresh_screen_area() { refresh(this, this); }
void APC_UNIT::queue_draw() { queue(this, this); }
void APC_UNIT::draw_layer_4(const DRAW_RECORD* node) {
  TURRET_UNIT::draw_layer_4(node);
  // The same owner test as in tank_mark_dirty, so pips are drawn just where their row was marked.
  if (owner != g_game.local_player) return;
  unit_draw_pips(node->x, node->y, bar_half_width(description), pip_count_of(this), screen.pips);
}
