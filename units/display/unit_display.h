// The routines every unit class draws with: projection, see-through, bars, group digit,
// pips, highlight blink, weapon-flash frames, pictures and shadows, the minimap dot.
// Rectangles are inclusive, in camera-relative screen pixels.
#pragma once
#include <cstdint>

#include "units/display/screen_record.h"

class UNIT_DESC;
struct ANI_FILE;
struct RLE_SPRITE;
struct UNIT;
struct WEAPON_RECORD;

struct SCREEN_RECT {
  int32_t left, top, right, bottom;
};
constexpr SCREEN_RECT EMPTY_SCREEN_RECT = {1, 1, -1, -1};

// User palette entries of the overlay.
enum : int {
  USER_BAR_BACK = 1,      // bar background, pip frame
  USER_HEALTH_GOOD = 2,   // own units; pip values 1, 2, 3 take entries 2, 3, 4
  USER_HEALTH_MIDDLING = 3,
  USER_HEALTH_BAD = 4,
  USER_AMMO = 5,
  USER_HEALTH_ALLIED = 6,
  USER_HEALTH_ENEMY = 7,
  USER_EXPERIENCE = 8,
  USER_DIGIT_SHIFT = 62,  // glyph pixel index i takes entry 62 + i
};
constexpr int GROUP_DIGIT_BASE = 47;   // the digit of group g is the glyph of character 47 + g

// max(|dx|, |dy|) + min(|dx|, |dy|) / 2.
int delta_distance(int dx, int dy);
// 1 when selected, or the pointer lies within octagonal distance 256 of (sx, sy) with the
// vertical difference counted twice; sx, sy camera-relative.
int unit_in_view_range(int sx, int sy, int selected);

// The half width W of the bar block: the description's selector kept to 0 .. 127.
int bar_half_width(const UNIT_DESC* description);
// The bar values of a unit: an unselected unit only gets health 255 (the other outputs are
// left alone); every value of a selected one is kept to 0 .. 2W.
void unit_bar_values(UNIT* unit, uint8_t* health, uint8_t* experience, uint8_t* ammo0, uint8_t* ammo1, uint8_t* group);
// The user palette entry of the health bar.
int unit_bar_colour(const UNIT_DESC* description, int health, int owner);
// Number of weapons with an ammunition maximum (0, 1 or 2).
int ammo_kinds(const UNIT_DESC* description);
// Draws the bar block at (x, y) and the group digit; the first free row below it.
int unit_draw_bars(int x, int y, int w, int health, int experience, int ammo0, int ammo1, int colour, int group);
// The rectangles unit_draw_bars can cover: the bars and the digit (empty without one).
void unit_bar_rects(int x, int y, int w, int kinds, int group, SCREEN_RECT* bars, SCREEN_RECT* mark);
// The pip row of n boxes under the bars.
void unit_pips_rect(int x, int y, int w, int n, SCREEN_RECT* rect);
void unit_draw_pips(int x, int y, int w, int n, uint32_t bits);

// The highlight countdown (flags bits 10-13) and the palette it selects: 0 when it is 0,
// else (c / 3) & 1.
int highlight_count(const UNIT* unit);
int highlight_blink(const UNIT* unit);

// The firing animation of a weapon: the first file of its animation description, or null.
const ANI_FILE* firing_animation(const WEAPON_RECORD* weapon);
// The flash frame of group for a timer t (32 after the shot): null when t is 0, when
// 32 - t is not below the file's ticks per loop or the frame is missing.
const RLE_SPRITE* flash_frame(const ANI_FILE* file, int group, int timer);
// Draws a frame with the file's routine and palette and marks it with the file's bits.
void draw_ani_frame(const ANI_FILE* file, int x, int y, int depth, const RLE_SPRITE* frame);
// Marks a frame's area 88.
void mark_ani_frame(const ANI_FILE* file, int x, int y, const RLE_SPRITE* frame);

// Camera-relative point of an absolute screen point (16-bit, as the draw records hold it).
int16_t view_x(int x);
int16_t view_y(int y);
// The absolute screen point of the unit's pixel position.
void unit_screen_point(const UNIT* unit, int16_t* x, int16_t* y);
// 1 when the unit's sides share a bit with the local side.
int unit_seen_locally(const UNIT* unit);

// Hands the unit's draw record (camera-relative point, row depth, layer bits, palette
// number) to the row draw list and sets UF_DRAW_QUEUED; false when the list refused it.
bool unit_queue_node(UNIT* unit, int x, int y, int depth, uint16_t passes, int palette);

// A picture at (x, y) with depth through the description palette (checker blend when
// see_through), marked drawn; a shadow with depth flag 4, marked shadow. Nothing for a
// null picture or palette.
void draw_unit_picture(int x, int y, int depth, const uint16_t* palette, const RLE_SPRITE* picture, bool see_through);
void draw_unit_shadow(int x, int y, const RLE_SPRITE* picture);
// The area of a picture at (x, y), or a rectangle, ORed with bits into the screen grid.
void mark_picture(int x, int y, const RLE_SPRITE* picture, uint8_t bits);
void mark_rect(const SCREEN_RECT& rect, uint8_t bits);

// The description as its class, else null: the class bit turns the others away at the
// cost of a test, the checked cast (done once per description) the one that claims it
// (a bit alone proves nothing).
template <class DESC, class ANY_DESC>
const DESC* desc_as(const ANY_DESC* d, uint32_t class_bit) {
  return d && (d->flags & class_bit) && d->template is_class<DESC>() ? static_cast<const DESC*>(d) : nullptr;
}

// The map view's layer walks draw over a frame layer that, in every cell not presented
// this frame, still holds the last composite: a picture, shadow, flash or bar block
// whose area touches no presented cell changes no pixel that reaches the screen, so
// while the walks run it is neither drawn nor marked (the cell's drawn or shadow flag
// stays set until the restore that repaints it). The cells presented are taken when
// the walks begin: everything that presents a cell marks it before them. Outside the
// walks, and while the skip is not allowed, every call draws.
void unit_blits_begin_walks();
void unit_blits_end_walks();
void unit_blits_allow_skip(bool allowed);
// Whether a rectangle touches a cell presented this frame (always outside the walks).
bool unit_area_presented(int left, int top, int right, int bottom);
bool unit_picture_presented(int x, int y, const RLE_SPRITE* picture);
// The cells the last walks took as presented, bit c for column c of the row (0 for a
// row outside the grid or when the skip was not allowed).
uint64_t unit_blits_walk_row(int row);

// The minimap dot in the owner's colour when the unit is shown.
void unit_draw_minimap_dot(UNIT* unit, int x, int y);
