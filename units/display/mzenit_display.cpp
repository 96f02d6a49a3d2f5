// The mobile anti-aircraft vehicle's display: the tank's record with its air mode in the
// class flag, the turret drawn from the ground or the air set, the four barrels' flashes
// at the barrel points of that mode with its animation, and a wreck without a turret.
#include <algorithm>
#include <cstdint>

#include "units/classes/unit_classes.h"
#include "units/display/tank_display.h"
#include "units/display/unit_display.h"
#include "units/display/vehicle_origins.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/view/row_draw_list.h"

namespace {

enum : int {
  PICTURE_HULL_SHADOW = 160,
  PICTURE_TURRET = 192,          // + 32 for the air set
  PICTURE_TURRET_SHADOW = 256,
};
constexpr int BARRELS = 4;
constexpr int32_t OFFSET_LIMIT = 1024;   // barrel offsets from a file, kept so sums never overflow
constexpr uint16_t PASSES_INTACT = 14, PASSES_WRECK = 15, PASS_OVERLAY = 16;

// Null for a unit made from a description of another class: nothing of it is drawn.
const MZENIT_DESC* mzenit_desc(const MZENIT_UNIT* u) { return desc_as<MZENIT_DESC>(u->description, MZENIT_DESC_CLASS_BIT); }
const RLE_SPRITE* picture(const MZENIT_UNIT* u, int index) { return mzenit_desc(u)->graphics.sprites[index]; }
const uint16_t* palette_of(const MZENIT_UNIT* u, int index) {
  const uint16_t* colours = mzenit_desc(u)->graphics.colours;
  return colours ? colours + 256 * (index & 1) : nullptr;
}

bool is_wreck(const SCREEN_RECORD& r) { return record_condition(r) == CONDITION_WRECK; }
int air_of(const SCREEN_RECORD& r) { return (r.sprite_bits & SPRITE_CLASS_FLAG) ? 1 : 0; }
bool see_through(const MZENIT_UNIT* u) { return record_see_through(u->screen); }

SCREEN_RECORD fresh_record(MZENIT_UNIT* u) {
  SCREEN_RECORD r = tank_fresh_record(u);
  if (u->air_engaged & 1) r.sprite_bits |= SPRITE_CLASS_FLAG;
  return r;
}

uint8_t barrel_timer(const MZENIT_UNIT* u, int b) { return b < 2 ? u->flash_timers[b] : u->barrel_flash[b - 2]; }

// The flashes take the animation of the mode: the anti-aircraft weapon's in the air,
// weapon 0's on the ground.
const ANI_FILE* mode_animation(const MZENIT_UNIT* u, int air) {
  return firing_animation(air ? &mzenit_desc(u)->air_weapon : &mzenit_desc(u)->weapons[0]);
}

// Barrel b's running flash at the mount point (mx, my): its frame and point; false when
// it shows none.
bool barrel_flash(MZENIT_UNIT* u, const SCREEN_RECORD& r, int b, int mx, int my, const ANI_FILE** file,
                  const RLE_SPRITE** frame, int* fx, int* fy) {
  const int air = air_of(r);
  *file = mode_animation(u, air);
  *frame = flash_frame(*file, record_turret(r), barrel_timer(u, b));
  if (!*frame) return false;
  int ox = 0, oy = 0;
  u->weapon_origin(4 * air + b, &ox, &oy);
  if (ox == NO_ORIGIN) return false;
  *fx = mx + std::clamp(ox, -OFFSET_LIMIT, OFFSET_LIMIT);
  *fy = my + std::clamp(oy, -OFFSET_LIMIT, OFFSET_LIMIT);
  return true;
}

void barrel_flashes(MZENIT_UNIT* u, int x, int y, int depth, bool draw) {
  const SCREEN_RECORD& r = u->screen;
  if (is_wreck(r)) return;
  int mx = 0, my = 0;
  tank_mount(u, record_hull(r), &mx, &my);
  for (int b = 0; b < BARRELS; ++b) {
    const ANI_FILE* file;
    const RLE_SPRITE* frame;
    int fx, fy;
    if (!barrel_flash(u, r, b, x + mx, y + my, &file, &frame, &fx, &fy)) continue;
    if (draw)
      draw_ani_frame(file, fx, fy, depth, frame);
    else
      mark_ani_frame(file, fx, fy, frame);
  }
}

// The tank's overlay and body; the turret of the record's set, none for a wreck.
void mzenit_mark_dirty(MZENIT_UNIT* u, const SCREEN_RECORD& r, int parts, uint8_t flag) {
  tank_mark_dirty(r, parts & ~PART_TURRET, flag, u, 0);
  if (!(parts & PART_TURRET) || record_hidden(r) || is_wreck(r)) return;
  int mx = 0, my = 0;
  tank_mount(u, record_hull(r), &mx, &my);
  const int x = view_x(r.x) + mx, y = view_y(r.y) + my, turret = record_turret(r);
  mark_picture(x, y, picture(u, PICTURE_TURRET_SHADOW + turret), flag);
  mark_picture(x, y, picture(u, PICTURE_TURRET + 32 * air_of(r) + turret), flag);
}

}  // namespace

void MZENIT_UNIT::refresh_screen_area() {
  flags &= uint16_t(~UF_DRAW_QUEUED);
  if (!mzenit_desc(this)) return;
  const SCREEN_RECORD now = fresh_record(this);
  if (highlight_count(this)) {
    mzenit_mark_dirty(this, screen, PARTS_ALL, MARK_CHANGED);
    mzenit_mark_dirty(this, now, PARTS_ALL, MARK_RUNNING);
    return;
  }
  // The air flag is one of the turret bits: a change of mode re-marks the turret.
  const int parts = tank_changed_parts(screen, now);
  mzenit_mark_dirty(this, screen, parts, MARK_CHANGED);
  mzenit_mark_dirty(this, now, parts, MARK_CHANGED);
}

void MZENIT_UNIT::queue_draw() {
  if (!mzenit_desc(this)) return;
  const bool was_hidden = record_hidden(screen);
  screen = fresh_record(this);
  if (record_hidden(screen)) return;
  if (was_hidden) mzenit_mark_dirty(this, screen, PARTS_ALL, MARK_CHANGED);
  const int x = view_x(screen.x), y = view_y(screen.y);
  barrel_flashes(this, x, y, y, false);
  const uint16_t passes = uint16_t((is_wreck(screen) ? PASSES_WRECK : PASSES_INTACT) | (is_selected() ? PASS_OVERLAY : 0));
  if (!unit_queue_node(this, x, y, y, passes, highlight_blink(this))) {
    // Not drawn and not refreshed: shown again later, its whole area is marked then.
    flags &= uint16_t(~UF_DRAW_QUEUED);
    screen.y = SCREEN_HIDDEN;
  }
}

void MZENIT_UNIT::draw_layer_1(const DRAW_RECORD* node) {
  if (!mzenit_desc(this)) return;
  const int hull = record_hull(screen);
  draw_unit_shadow(node->x, node->y, picture(this, PICTURE_HULL_SHADOW + hull));
  if (is_wreck(screen)) return;
  int mx = 0, my = 0;
  tank_mount(this, hull, &mx, &my);
  draw_unit_shadow(node->x + mx, node->y + my, picture(this, PICTURE_TURRET_SHADOW + record_turret(screen)));
}

void MZENIT_UNIT::draw_layer_2(const DRAW_RECORD* node) {
  if (mzenit_desc(this)) tank_draw_hull(this, node);
}

void MZENIT_UNIT::draw_layer_3(const DRAW_RECORD* node) {
  if (is_wreck(screen) || !mzenit_desc(this)) return;
  int mx = 0, my = 0;
  tank_mount(this, record_hull(screen), &mx, &my);
  draw_unit_picture(node->x + mx, node->y + my, node->row_key, palette_of(this, node->extra),
                    picture(this, PICTURE_TURRET + 32 * air_of(screen) + record_turret(screen)), see_through(this));
  barrel_flashes(this, node->x, node->y, node->row_key, true);
}

// Leaving the map, the unit is refreshed no more: what it showed is restored now.
void MZENIT_UNIT::leave_map() {
  if (mzenit_desc(this)) mzenit_mark_dirty(this, screen, PARTS_ALL, MARK_CHANGED);
  LARGE_UNIT::leave_map();
}
