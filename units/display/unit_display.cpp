// The shared display routines of the unit classes: see-through, bars and digit, pips,
// highlight blink, flash frames, pictures, shadows and the minimap dot.
#include "units/display/unit_display.h"

#include <algorithm>
#include <cstdlib>

#include "engine/input/input.h"
#include "engine/maths/dirty_grid.h"
#include "engine/module/module_globals.h"
#include "engine/pictures/font.h"
#include "game/game_state.h"
#include "interface/resources/interface_desc.h"
#include "interface/resources/user_palette.h"
#include "controls/field/field_view.h"
#include "controls/panel/minimap.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"
#include "units/unit.h"
#include "units/unit_draw_seam.h"
#include "units/unit_services.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/units/weapon_record.h"
#include "world/players/sides.h"
#include "world/view/row_draw_list.h"

namespace {

constexpr int FLASH_START = 32;   // a flash timer's value right after the shot
constexpr int SHADOW_DEPTH_FLAG = 4;

DIRTY_GRID* grid() { return &g_window_manager.screen_grid; }

// The cells presented this frame, one bit per column, taken when the layer walks begin.
struct PRESENTED_CELLS {
  // Read only by unit_blits_begin_walks, which copies it to active, so a change made while walks
  // are running has no effect until the next ones begin.
  bool allowed = true;
  bool active = false;
  int columns = 0, rows = 0;
  uint64_t bits[DIRTY_GRID_MAX_ROWS] = {};
};
PRESENTED_CELLS g_presented;
static_assert(DIRTY_GRID_MAX_COLUMNS <= 64, "a row of cells fits one word");

// With w at most 127 the upper limit is at most 254, so a computed value can't be mistaken for
// 255, the mark for no bar.
uint8_t bar_byte(int64_t value, int w) { return uint8_t(std::clamp<int64_t>(value, 0, 2 * w)); }

// Group 0 and negative groups have no digit. Group 1 takes character 48, group 2 character 49, and
// so on.
const RLE_SPRITE* group_glyph(int group) {
  const FONT* font = interface_font(INTR_GROUP_FONT);
  return font && group > 0 ? font_glyph(font, uint8_t(GROUP_DIGIT_BASE + group)) : nullptr;
}

void hline(int x, int y, int length, int entry) {
  // A completely full or empty bar leaves one of its two parts with length 0, which is dropped
  // here.
  if (length > 0) g_draw_interface->op.draw_hline(x, y, length, user_palette_colour(entry));
}

}  // namespace

// The queued flag is set whatever the list answers, so only the return value tells whether the
// node was accepted. The point, the depth and the palette number are narrowed to 16 bits.
bool unit_queue_node(UNIT* unit, int x, int y, int depth, uint16_t passes, int palette) {
  DRAW_RECORD node = {};
  node.flags = passes;
  node.x = int16_t(x);
  node.y = int16_t(y);
  node.row_key = int16_t(depth);
  node.id = unit->id;
  node.extra = uint16_t(palette);
  unit->flags |= UF_DRAW_QUEUED;
  return add_draw_node(&node, DRAW_KIND_UNIT);
}

// Approximates the straight-line distance without a square root: (30, -40) gives 40 + 15 = 55,
// where the true distance is 50.
int delta_distance(int dx, int dy) {
  const int a = std::abs(dx), b = std::abs(dy);
  return std::max(a, b) + std::min(a, b) / 2;
}

int unit_in_view_range(int sx, int sy, int selected) {
  if (selected) return 1;
  // Doubling the vertical part makes up for the halved y of unit_screen_point. A pointer 100
  // pixels across and 80 down counts as (100, 160), giving 160 + 50 = 210, which is in range.
  return delta_distance(sx - g_pointer_x, 2 * (sy - g_pointer_y)) < 256;
}

int bar_half_width(const UNIT_DESC* d) { return std::clamp<int32_t>(d->selector, 0, BAR_HALF_WIDTH_MAX); }

void unit_bar_values(UNIT* unit, uint8_t* health, uint8_t* experience, uint8_t* ammo0, uint8_t* ammo1,
                     uint8_t* group) {
  // unit_draw_bars returns on BAR_NONE before it looks at the other values, so they need not be
  // filled for an unselected unit.
  if (!unit->is_selected()) {
    *health = BAR_NONE;
    return;
  }
  const UNIT_DESC* d = unit->description;
  // Values are pixels of a bar 2 * w wide: with w 20, health 50 of 200 gives 50 * 40 / 200 = 10.
  // Experience is a fraction of 32768, so 16384 fills half the bar. The products are taken in 64
  // bits so that large values don't overflow before the division.
  const int w = bar_half_width(d);
  // A maximum below 1 counts as 1: the bar divides by it.
  const int64_t most = d->health < 1 ? 1 : d->health;
  *health = bar_byte(int64_t(unit->health) * w * 2 / most, w);
  *experience = bar_byte((int64_t(unit->experience) * w * 2) >> 15, w);
  // Ammunition and group are revealed for the local player's own units only. An ammunition maximum
  // of 0 gives BAR_NONE, which hides that bar and also avoids dividing by zero.
  if (unit->owner == g_game.local_player) {
    *group = unit->group_key;
    *ammo0 = d->ammo1 ? bar_byte(int64_t(unit->ammunition[0]) * w * 2 / d->ammo1, w) : BAR_NONE;
    *ammo1 = d->ammo2 ? bar_byte(int64_t(unit->ammunition[1]) * w * 2 / d->ammo2, w) : BAR_NONE;
  } else {
    *ammo0 = *ammo1 = BAR_NONE;
    *group = 0;
  }
}

int unit_bar_colour(const UNIT_DESC* d, int health, int owner) {
  // With a maximum of 200 and no vehicle bit, health below 50 is bad, 50 to 99 middling and 100 or
  // more good. A vehicle replaces the upper limit of 100 with its immobility threshold.
  if (owner == int(g_game.local_player)) {
    const int quarter = d->health >> 2;
    const int threshold = (d->flags & VEHICLE_DESC_CLASS_BIT) ? d->immobility_threshold() : d->health >> 1;
    if (health < quarter) return USER_HEALTH_BAD;
    return health < threshold ? USER_HEALTH_MIDDLING : USER_HEALTH_GOOD;
  }
  // The range tests come first because the local player indexes the mask table and the owner is a
  // shift count. Numbers outside them fall through to the allied colour.
  const bool enemy = g_game.local_player < 13 && owner >= 0 && owner < 16 &&
                     (g_enemy_masks[g_game.local_player] >> owner) & 1;
  return enemy ? USER_HEALTH_ENEMY : USER_HEALTH_ALLIED;
}

int ammo_kinds(const UNIT_DESC* d) { return (d->ammo1 != 0) + (d->ammo2 != 0); }

int unit_draw_bars(int x, int y, int w, int health, int experience, int ammo0, int ammo1, int colour, int group) {
  // With w 20 the block starts 15 pixels below y and spans x - 20 to x + 19.
  const int top = y + ((3 * w) >> 2), left = x - w;
  if (health == BAR_NONE) return top;
  // A bar of 63 or more is not shown and takes no row; health takes two.
  const int rows = (ammo0 < BAR_SHOWN_BELOW) + (ammo1 < BAR_SHOWN_BELOW) + (experience < BAR_SHOWN_BELOW) + 2;
  if (unit_area_presented(left, top, x + w - 1, top + rows - 1)) {
    int row = top;
    // The row advances only when a bar is drawn, so hidden bars leave no gap. With w 20, a value
    // of 10 gives 10 coloured pixels and 30 of background.
    const auto thin_bar = [&](int value, int full) {
      if (value >= BAR_SHOWN_BELOW) return;
      hline(left + value, row, 2 * w - value, USER_BAR_BACK);
      if (value) hline(left, row, value, full);
      ++row;
    };
    thin_bar(ammo0, USER_AMMO);
    thin_bar(ammo1, USER_AMMO);
    thin_bar(experience, USER_EXPERIENCE);
    for (int r = 0; r < 2; ++r, ++row) {
      hline(left + health, row, 2 * w - health, USER_BAR_BACK);
      if (health) hline(left, row, health, colour);
    }
    // The row counter now stands one past the last health row, hence the - 1 for the inclusive
    // rectangle.
    dirty_grid_mark(grid(), left, top, x + w - 1, row - 1, DIRTY_DRAWN);
  }
  // The digit is placed above the top of the bars and may lie in other cells, so it is tested and
  // marked separately.
  const RLE_SPRITE* glyph = group_glyph(group);
  if (glyph && unit_picture_presented(x + w - 4, top - 5, glyph)) {
    g_draw_interface->op.blit_sprite(x + w - 4, top - 5, &g_user_palette[USER_DIGIT_SHIFT], glyph);
    dirty_grid_mark_sprite(grid(), x + w - 4, top - 5, glyph, DIRTY_DRAWN);
  }
  return top + rows;
}

void unit_bar_rects(int x, int y, int w, int kinds, int group, SCREEN_RECT* bars, SCREEN_RECT* mark) {
  // Room is kept for the experience row even when it is hidden: two kinds of ammunition give 2 + 1
  // + 2 = 5 rows, top to top + 4.
  const int top = y + ((3 * w) >> 2);
  *bars = {x - w, top, x + w - 1, top + kinds + 2};
  *mark = EMPTY_SCREEN_RECT;
  if (const RLE_SPRITE* glyph = group_glyph(group)) {
    // Must use the same anchor as the blit in unit_draw_bars, or the rectangle would miss the
    // drawn digit. The glyph stores its width less one but its full height, so only the height
    // needs the - 1.
    const int gx = x + w - 4 + glyph->dx, gy = top - 5 + glyph->dy;
    *mark = {gx, gy, gx + glyph->width_m1, gy + glyph->height - 1};
  }
}

void unit_pips_rect(int x, int y, int w, int n, SCREEN_RECT* rect) {
  // Boxes are 4 pixels wide and centred on x: three span x - 6 to x + 5. The row ends at top - 2,
  // leaving one free line above the bars.
  const int top = y + ((3 * w) >> 2);
  *rect = {x - 2 * n, top - 5, x + 2 * n - 1, top - 2};
}

void unit_draw_pips(int x, int y, int w, int n, uint32_t bits) {
  SCREEN_RECT r;
  unit_pips_rect(x, y, w, n, &r);
  if (!unit_area_presented(r.left, r.top, r.right, r.bottom)) return;
  n = std::clamp(n, 0, 16);   // two bits per box in a 32-bit word
  for (int i = 0; i < n; ++i) {
    const int bx = r.left + 4 * i;
    g_draw_interface->op.draw_rect(bx, r.top, 4, 4, user_palette_colour(USER_BAR_BACK));
    // Box i reads bits 2i and 2i + 1. For bits 9, box 0 has value 1 and takes entry 2, box 1 has
    // value 2 and takes entry 3. Value 0 leaves just the frame.
    const int v = (bits >> (2 * i)) & 3;
    if (v) g_draw_interface->op.fill_rect(bx + 1, r.top + 1, 2, 2, user_palette_colour(USER_BAR_BACK + v));
  }
  mark_rect(r, DIRTY_DRAWN);
}

int highlight_count(const UNIT* unit) { return (unit->flags & UF_HIGHLIGHT_MASK) >> UF_HIGHLIGHT_SHIFT; }
// The palette changes every three counts: 8 to 6 give 0, 5 to 3 give 1, and 2 to 0 give 0, so the
// countdown ends on the normal palette.
int highlight_blink(const UNIT* unit) {
  const int c = highlight_count(unit);
  return c ? (c / 3) & 1 : 0;
}

const ANI_FILE* firing_animation(const WEAPON_RECORD* weapon) {
  const ANIMAT_DESC* a = weapon ? weapon->animation : nullptr;
  return a && a->file_count > 0 ? a->files[0] : nullptr;
}

const RLE_SPRITE* flash_frame(const ANI_FILE* file, int group, int timer) {
  if (!file || timer <= 0 || timer > FLASH_START) return nullptr;
  // The timer runs down while the frame tick runs up: 32 is tick 0 and 30 is tick 2. A file of 10
  // ticks stops showing at timer 22, so the flash plays once and doesn't loop.
  const int k = FLASH_START - timer;
  if (k >= file->ticks_per_loop) return nullptr;
  return ani_frame(file, group, uint32_t(k));
}

void draw_ani_frame(const ANI_FILE* file, int x, int y, int depth, const RLE_SPRITE* frame) {
  if (!file || !frame || !unit_picture_presented(x, y, frame)) return;
  ani_draw(file, x, y, depth, frame);
  dirty_grid_mark_sprite(grid(), x, y, frame, uint8_t(file->dirty_bits));
}

// Unlike draw_ani_frame, this doesn't ask whether the area is presented, so the mark is made
// during the walks too.
void mark_ani_frame(const ANI_FILE*, int x, int y, const RLE_SPRITE* frame) { mark_picture(x, y, frame, MARK_RUNNING); }

int16_t view_x(int x) { return int16_t(x - g_field_view.camera_x); }
int16_t view_y(int y) { return int16_t(y - g_field_view.camera_y); }

// Turns map pixels into the diagonal view: (320, 100) becomes (220, 210). The camera is not
// subtracted here; view_x and view_y do that.
void unit_screen_point(const UNIT* unit, int16_t* x, int16_t* y) {
  const int32_t px = unit->pixel_x(), py = unit->pixel_y();
  *x = int16_t(px - py);
  *y = int16_t((px + py) >> 1);
}

int unit_seen_locally(const UNIT* unit) { return (unit->team_sight & g_game.local_side_bit) != 0; }

void draw_unit_picture(int x, int y, int depth, const uint16_t* palette, const RLE_SPRITE* picture,
                       bool see_through) {
  if (!picture || !palette || !unit_picture_presented(x, y, picture)) return;
  if (see_through)
    g_draw_interface->op.blit_sprite_blend_depth_checker(x, y, depth, palette, picture);
  else
    g_draw_interface->op.blit_sprite_blend_depth(x, y, depth, palette, picture);
  dirty_grid_mark_sprite(grid(), x, y, picture, DIRTY_DRAWN);
}

void draw_unit_shadow(int x, int y, const RLE_SPRITE* picture) {
  if (!picture || !unit_picture_presented(x, y, picture)) return;
  g_draw_interface->op.blit_shadow(x, y, SHADOW_DEPTH_FLAG, picture);
  dirty_grid_mark_sprite(grid(), x, y, picture, DIRTY_SHADOW);
}

void unit_blits_begin_walks() {
  PRESENTED_CELLS& p = g_presented;
  p.active = p.allowed;
  if (!p.active) {
    // Zero rows make unit_blits_walk_row answer 0 for every row when the skip is off.
    p.columns = p.rows = 0;
    return;
  }
  const DIRTY_GRID* g = grid();
  p.columns = std::clamp<int32_t>(g->columns, 0, DIRTY_GRID_MAX_COLUMNS);
  p.rows = std::clamp<int32_t>(g->rows, 0, DIRTY_GRID_MAX_ROWS);
  for (int r = 0; r < p.rows; ++r) {
    // Either present flag sets the column's bit, so presented columns 0 and 3 give 9. This is a
    // snapshot: marks added to the grid during the walks don't change it.
    uint64_t bits = 0;
    for (int c = 0; c < p.columns; ++c)
      bits |= uint64_t((g->cells[r][c] & (DIRTY_PRESENT | DIRTY_PRESENT_PLAIN)) != 0) << c;
    p.bits[r] = bits;
  }
}

// Rows and bits are kept, so unit_blits_walk_row can still report the last walks afterwards.
void unit_blits_end_walks() { g_presented.active = false; }

void unit_blits_allow_skip(bool allowed) { g_presented.allowed = allowed; }

uint64_t unit_blits_walk_row(int row) { return row >= 0 && row < g_presented.rows ? g_presented.bits[row] : 0; }

bool unit_area_presented(int left, int top, int right, int bottom) {
  const PRESENTED_CELLS& p = g_presented;
  if (!p.active) return true;
  // Clipped to the grid as the marks are: an area beside it is off the screen.
  const int c1 = std::max(left >> 4, 0), r1 = std::max(top >> 3, 0);
  // Cells are 16 pixels wide and 8 high, so pixels 40 to 70 across touch columns 2 to 4.
  const int c2 = std::min(right >> 4, p.columns - 1), r2 = std::min(bottom >> 3, p.rows - 1);
  // Must stay ahead of the shifts below: with no columns, c2 is -1 and the shift count would be
  // 64, which is undefined for a 64-bit word.
  if (c1 > c2 || r1 > r2) return false;
  // Sets bits c1 to c2: columns 2 to 4 give 31 with the low two bits removed, which is 28. One AND
  // then tests the whole row.
  const uint64_t span = (~uint64_t(0) >> (63 - c2)) & (~uint64_t(0) << c1);
  for (int r = r1; r <= r2; ++r)
    if (p.bits[r] & span) return true;
  return false;
}

// The picture must not be null; the callers here test it first.
bool unit_picture_presented(int x, int y, const RLE_SPRITE* picture) {
  const int left = x + picture->dx, top = y + picture->dy;
  return unit_area_presented(left, top, left + picture->width_m1, top + picture->height - 1);
}

void mark_picture(int x, int y, const RLE_SPRITE* picture, uint8_t bits) {
  if (picture) dirty_grid_mark_sprite(grid(), x, y, picture, bits);
}

void mark_rect(const SCREEN_RECT& r, uint8_t bits) { dirty_grid_mark(grid(), r.left, r.top, r.right, r.bottom, bits); }

void unit_draw_minimap_dot(UNIT* unit, int x, int y) {
  if (!is_shown(unit)) return;
  const uint32_t colour = user_palette_colour(USER_PALETTE_PLAYER_FIRST + unit->owner);
  // A plot routine supplied through unit_draw_doubles replaces minimap_plot, so the dot goes to
  // one of them and never to both.
  if (const auto plot = unit_draw_doubles().minimap_plot) return plot(x, y, colour);
  minimap_plot(x, y, colour);
}
