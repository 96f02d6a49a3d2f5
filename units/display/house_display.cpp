// The house unit's display: the garrison's firing flashes at the windows, the selection
// bar and group digit above the building, the column of the occupants' bars, and its
// minimap dot; it keeps no screen record and marks its overlay every frame.
#include <algorithm>
#include <cstdint>

#include "engine/module/module_globals.h"
#include "engine/pictures/font.h"
#include "game/game_state.h"
#include "interface/resources/interface_desc.h"
#include "interface/resources/user_palette.h"
#include "renderer/draw_interface.h"
#include "units/classes/house_unit.h"
#include "units/display/unit_display.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/view/row_draw_list.h"

namespace {

// Draws the signs of a garrisoned house over its building: window flashes in layer 3, selection
// bar, group digit and occupant column in layer 4. With no stored record to compare, the refresh
// marks the overlay area whenever it is shown, and the geometry is worked out anew from the
// building's site in both marking and drawing. Queueing decides which passes are wanted and marks
// the flashes on the way, so its node needs its point first. What the local player sees depends on
// two side masks, one for spotting the house and one for knowing its garrison.
constexpr uint16_t PASS_FLASHES = 1u << 3, PASS_OVERLAY = 1u << 4;
constexpr int COLUMN_WIDTH = 12;

// The building's overlay geometry at its camera-relative screen point.
struct HOUSE_LAYOUT {
  int bar_left, bar_top, width;
  int column_x, digit_x;
};

bool local_knows(uint8_t sides) { return (sides & g_game.local_side_bit) != 0; }

HOUSE_LAYOUT layout_of(const HOUSE_KIND_INFO& info) {
  HOUSE_LAYOUT l;
  const int bx = view_x(info.site_x - info.site_y), by = view_y((info.site_x + info.site_y) >> 1);
  l.width = std::max(1, info.bar_width);
  l.bar_left = bx + info.bar_x;
  l.bar_top = by + info.bar_y;
  // Puts the occupant column at the bar end that lies further from the site point and the digit at
  // the other. With bar_x -20 and width 50 the right end is at 30, so the column starts 40 pixels
  // into the bar and the digit at its left. With bar_x -40 the right end is only at 10, so the
  // column goes left and the digit 45 pixels in.
  if (info.bar_x + l.width >= -info.bar_x) {
    l.column_x = l.bar_left + l.width - 10;
    l.digit_x = l.bar_left;
  } else {
    l.column_x = l.bar_left;
    l.digit_x = l.bar_left + l.width - 5;
  }
  return l;
}

const GUNER_DESC* occupant_soldier(const UNIT_SNAPSHOT& s) { return desc_as<GUNER_DESC>(s.description, GUNER_DESC_CLASS_BIT); }

// The ammunition maximum of the kind the occupant's first weapon uses; 0 none.
int32_t occupant_ammo_most(const UNIT_SNAPSHOT& s, int* kind) {
  const GUNER_DESC* g = occupant_soldier(s);
  // Leaves kind untouched for an occupant that is no such soldier, so callers set it to 0
  // beforehand.
  if (!g) return 0;
  *kind = g->weapons[0].ammo_counter ? 1 : 0;
  return *kind ? s.description->ammo2 : s.description->ammo1;
}

bool ammo_line(const HOUSE_UNIT* h, const UNIT_SNAPSHOT& s) {
  int kind = 0;
  return h->owner == g_game.local_player && occupant_ammo_most(s, &kind) > 0;
}

// The top row the occupant column reaches, from r0 upwards.
int column_top(const HOUSE_UNIT* h, const HOUSE_KIND_INFO& info, int r0) {
  // The steps must match those in draw_layer_4, or the marked area would not fit the column drawn:
  // 6 rows with an ammunition line, 5 without. From row 100, three occupants of whom one has the
  // line reach 100 - 6 - 5 - 5 = 84.
  int r = r0;
  for (int i = 0; i < house_place_count(info); ++i)
    if (h->places[i].description) r -= ammo_line(h, h->places[i]) ? 6 : 5;
  return r;
}

// Place i's running flash: its file, frame and point; false when it shows none.
bool place_flash(HOUSE_UNIT* h, const HOUSE_KIND_INFO& info, int i, int x, int y, const ANI_FILE** file,
                 const RLE_SPRITE** frame, int* fx, int* fy, int* depth_add) {
  const int t = h->window_countdowns[i];
  const GUNER_DESC* g = occupant_soldier(h->places[i]);
  if (!t || !g) return false;
  *file = firing_animation(&g->weapons[0]);
  *frame = flash_frame(*file, 8 * (info.place[i].window & 3), t);
  if (!*frame) return false;
  int mx = 0, my = 0;
  h->weapon_origin(i, &mx, &my);
  // This value means there is no point to draw at. It has to be tested before the clamp below,
  // which would turn it into an ordinary offset of 1024.
  if (mx == 0x7fffffff) return false;
  // The firing place is a map offset: x minus y gives the screen column, half the sum the row.
  // That row plus 1 is also handed back as the depth to add to the node's row key.
  const int px = info.place[i].fire_x, py = info.place[i].fire_y;
  *fx = x + (px - py) + std::clamp(mx, -1024, 1024);
  *fy = y + ((px + py) >> 1) + std::clamp(my, -1024, 1024);
  *depth_add = ((px + py) >> 1) + 1;
  return true;
}

const RLE_SPRITE* digit_glyph(int group) {
  const FONT* font = interface_font(INTR_GROUP_FONT);
  return font && group > 0 ? font_glyph(font, uint8_t(GROUP_DIGIT_BASE + group)) : nullptr;
}

void fill(int x, int y, int w, int h, int entry) {
  // A width or height of zero or less draws nothing, so callers need not test for empty bars.
  if (w > 0 && h > 0) g_draw_interface->op.fill_rect(x, y, w, h, user_palette_colour(entry));
}
void hline(int x, int y, int length, int entry) {
  if (length > 0) g_draw_interface->op.draw_hline(x, y, length, user_palette_colour(entry));
}

}  // namespace

// Marks the running flashes with 88; whether any runs.
bool house_mark_flashes(HOUSE_UNIT* h, const DRAW_RECORD* node) {
  HOUSE_KIND_INFO info;
  if (!house_info(h, &info)) return false;
  bool any = false;
  for (int i = 0; i < house_place_count(info); ++i) {
    const ANI_FILE* file;
    const RLE_SPRITE* frame;
    int fx, fy, dz;
    if (!place_flash(h, info, i, node->x, node->y, &file, &frame, &fx, &fy, &dz)) continue;
    mark_ani_frame(file, fx, fy, frame);
    any = true;
  }
  return any;
}

void HOUSE_UNIT::refresh_screen_area() {
  flags &= uint16_t(~UF_DRAW_QUEUED);
  HOUSE_KIND_INFO info;
  if (!house_info(this, &info)) return;
  const HOUSE_LAYOUT l = layout_of(info);
  if (is_selected()) {
    mark_rect({l.bar_left, l.bar_top, l.bar_left + l.width - 1, l.bar_top + 1}, MARK_RUNNING);
    mark_picture(l.digit_x, l.bar_top - 7, digit_glyph(group_key), MARK_RUNNING);
  }
  if (local_knows(known_garrison)) {
    // The lowest occupant bar fills the rows 4 and 3 above the selection bar, which leaves two
    // free rows between them.
    const int r0 = l.bar_top - 4;
    mark_rect({l.column_x, column_top(this, info, r0), l.column_x + COLUMN_WIDTH - 1, l.bar_top - 3}, MARK_RUNNING);
  }
}

void HOUSE_UNIT::queue_draw() {
  if (flags & UF_DEAD) return;
  int16_t sx, sy;
  unit_screen_point(this, &sx, &sy);
  DRAW_RECORD node = {};
  node.x = view_x(sx);
  node.y = view_y(sy);
  node.row_key = node.y;
  node.id = id;
  uint16_t passes = 0;
  // The call also marks the flash areas, so it runs only if the local side has spotted the house,
  // and after the node's point is set.
  if (local_knows(spotted_by) && house_mark_flashes(this, &node)) passes |= PASS_FLASHES;
  if (is_selected() || owner == g_game.local_player) passes |= PASS_OVERLAY;
  // An unselected house of another player with no flash to show has nothing to draw and is not
  // queued.
  if (!passes) return;
  node.flags = passes;
  flags |= UF_DRAW_QUEUED;
  if (!add_draw_node(&node, DRAW_KIND_UNIT)) flags &= uint16_t(~UF_DRAW_QUEUED);
}

void HOUSE_UNIT::draw_layer_3(const DRAW_RECORD* node) {
  HOUSE_KIND_INFO info;
  if (!house_info(this, &info)) return;
  for (int i = 0; i < house_place_count(info); ++i) {
    const ANI_FILE* file;
    const RLE_SPRITE* frame;
    int fx, fy, dz;
    if (place_flash(this, info, i, node->x, node->y, &file, &frame, &fx, &fy, &dz))
      draw_ani_frame(file, fx, fy, node->row_key + dz, frame);
  }
}

void HOUSE_UNIT::draw_layer_4(const DRAW_RECORD*) {
  HOUSE_KIND_INFO info;
  if (!house_info(this, &info)) return;
  const HOUSE_LAYOUT l = layout_of(info);
  if (is_selected()) {
    fill(l.bar_left, l.bar_top, l.width, 2, USER_BAR_BACK);
    if (local_knows(spotted_by)) {
      const int d = std::clamp<int32_t>(info.destroyed_state, 1, 4);
      // The bar covers only the first d hit point stages; the later ones are taken off the health.
      // With stages 100, 50, 30, 20, d 2 and health 125, total is 150 and above 75, so a bar 60
      // wide fills 30. The clamp leaves at least one pixel.
      int64_t total = 0, above = health;
      for (int s = 0; s < d; ++s) total += info.hp[s];
      for (int s = d; s < 4; ++s) above -= info.hp[s];
      if (total < 1) total = 1;   // a sum below 1 counts as 1
      const int width = int(std::clamp<int64_t>(l.width * above / total, 1, l.width));
      // The colour is good as long as the level reached after losing unload_hp more health is
      // still below d.
      const int colour = house_level(this, health - info.unload_hp) < d ? USER_HEALTH_GOOD : USER_HEALTH_BAD;
      fill(l.bar_left, l.bar_top, width, 2, colour);
    }
    mark_rect({l.bar_left, l.bar_top, l.bar_left + l.width - 1, l.bar_top + 1}, DIRTY_DRAWN);
    if (const RLE_SPRITE* glyph = digit_glyph(group_key)) {
      g_draw_interface->op.blit_sprite(l.digit_x, l.bar_top - 7, &g_user_palette[USER_DIGIT_SHIFT], glyph);
      mark_picture(l.digit_x, l.bar_top - 7, glyph, DIRTY_DRAWN);
    }
  }
  if (!local_knows(known_garrison)) return;
  const int r0 = l.bar_top - 4, c = l.column_x;
  // The column grows upwards from here, in place order; empty places take no room.
  int r = r0;
  for (int i = 0; i < house_place_count(info); ++i) {
    const UNIT_SNAPSHOT& s = places[i];
    if (!s.description) continue;
    const int64_t most = s.description->health < 1 ? 1 : s.description->health;
    fill(c, r, COLUMN_WIDTH, 2, USER_BAR_BACK);
    // Health 30 of 100 fills 12 * 30 / 100 = 3 pixels; at least one is drawn, even at zero health.
    fill(c, r, int(std::clamp<int64_t>(COLUMN_WIDTH * int64_t(s.health) / most, 1, COLUMN_WIDTH)), 2,
         unit_bar_colour(s.description, s.health, g_game.local_player));
    hline(c, r - 2, COLUMN_WIDTH, USER_BAR_BACK);
    // Experience is a fraction of 32768: 16384 gives 12 * 16384 >> 15 = 6 pixels, and higher
    // values stop at the full width.
    hline(c, r - 2, std::min<int>(COLUMN_WIDTH, (COLUMN_WIDTH * s.experience) >> 15), USER_EXPERIENCE);
    int kind = 0;
    const int32_t ammo_most = occupant_ammo_most(s, &kind);
    if (owner == g_game.local_player && ammo_most > 0) {
      hline(c, r - 3, COLUMN_WIDTH, USER_BAR_BACK);
      // Uses the counter that the occupant's first weapon draws on, as chosen by
      // occupant_ammo_most; the maximum was tested above, so the division is never by zero.
      hline(c, r - 3, int(std::min<int64_t>(COLUMN_WIDTH, int64_t(COLUMN_WIDTH) * s.ammunition[kind] / ammo_most)),
            USER_AMMO);
      r -= 6;
    } else {
      r -= 5;
    }
  }
  // After the loop r lies above the topmost line drawn, so the area covers the whole column down
  // to the second row of the lowest bar.
  mark_rect({c, r, c + COLUMN_WIDTH - 1, r0 + 1}, DIRTY_DRAWN);
}

void HOUSE_UNIT::draw_minimap_dot(int x, int y, int) {
  // The dot appears only if the local side knows the garrison, so an unknown garrison is not given
  // away on the minimap; owner 12 gets no dot at all.
  if (owner == 12 || !local_knows(known_garrison)) return;
  unit_draw_minimap_dot(this, x, y);
}
