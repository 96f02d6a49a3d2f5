// Crew marks, crew pictures and crew bars of the guns and emplacements.
#include "units/display/crew_marks.h"

#include <algorithm>

#include "engine/maths/dirty_grid.h"
#include "engine/module/module_globals.h"
#include "interface/resources/user_palette.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"
#include "units/display/soldier_pictures.h"
#include "units/display/unit_display.h"
#include "units/unit.h"
#include "world/descriptions/unit_desc.h"
#include "world/view/row_draw_list.h"

namespace {
// Packs a crew soldier's offset, animation, direction, frame and bar height into a small mark, and
// later unpacks it to mark and draw the soldier and the bar. Because a mark holds all that decides
// the look, the owning weapon can compare old and new marks to find what to repaint. A dy of
// CREW_MARK_NONE means no soldier, and the marking and drawing functions return early on it. The
// bar comparison expects both records to have gone through the same packing.
constexpr int CREW_BAR_HEIGHT = 15;

// Inverse of the packing in make_crew_mark. Direction 5, frame 3, animation 2 pack to 5 + 24 + 512
// = 541, which gives back set 5 + 8 * 2 = 21 and frame 3.
int mark_set(const CREW_MARK& m) { return (m.bits & 7) + 8 * (m.bits >> 8); }
int mark_frame(const CREW_MARK& m) { return (m.bits >> 3) & 31; }
}  // namespace

void pack_bar_fields(SCREEN_RECORD* r) {
  if (r->health_bar == BAR_NONE) return;
  r->ammo_bars[0] &= 63;
  r->ammo_bars[1] &= 63;
  r->group_mark &= 15;
}

bool bar_fields_equal(const SCREEN_RECORD& a, const SCREEN_RECORD& b) {
  // Without a health bar the other fields may be stale, since packing skips them, so they are left
  // out of the comparison.
  if (a.health_bar == BAR_NONE || b.health_bar == BAR_NONE) return a.health_bar == b.health_bar;
  return a.health_bar == b.health_bar && a.experience_bar == b.experience_bar && a.ammo_bars[0] == b.ammo_bars[0] &&
         a.ammo_bars[1] == b.ammo_bars[1] && a.group_mark == b.group_mark;
}

CREW_MARK make_crew_mark(const UNIT_DESC* kind, const CREW_RECORD& crew, int32_t a, int32_t b, int d, bool selected) {
  CREW_MARK m;
  // Turns the map offset into screen pixels: a 6, b 2 gives dx 4 and dy 4. Both results have to
  // fit a signed byte.
  m.dx = int8_t(a - b);
  m.dy = int8_t((a + b) >> 1);
  if (m.dy == CREW_MARK_NONE) m.dy = CREW_MARK_NONE + 1;   // a soldier standing there is still shown
  d &= 7;
  const int anim = crew.extra[0];
  const int frame = soldier_phase_frame(kind, d + 8 * anim, crew.extra[1]) & 31;
  m.bits = uint16_t(d | frame << 3 | anim << 8);
  if (selected) {
    const UNIT_DESC* cd = crew.snapshot.description;
    const int64_t most = cd && cd->health > 0 ? cd->health : 1;   // a maximum below 1 counts as 1
    // Height in pixels, rounded down: health 40 of 100 gives 15 * 40 / 100 = 6.
    m.bar = uint8_t(std::clamp<int64_t>(int64_t(CREW_BAR_HEIGHT) * crew.snapshot.health / most, 0, CREW_BAR_HEIGHT));
  }
  return m;
}

void mark_crew_bar(int x, int y, const CREW_MARK& m, uint8_t flag) {
  if (m.dy == CREW_MARK_NONE || m.bar == BAR_NONE) return;
  // The corners are inclusive: two columns and 15 rows, the same pixels draw_crew_bar fills.
  mark_rect({x + m.dx - 8, y + m.dy - CREW_BAR_HEIGHT, x + m.dx - 7, y + m.dy - 1}, flag);
}

void mark_crew_picture(const UNIT_DESC* kind, int x, int y, const CREW_MARK& m, uint8_t flag) {
  if (m.dy == CREW_MARK_NONE) return;
  mark_picture(x + m.dx, y + m.dy, soldier_frame(kind, mark_set(m), mark_frame(m)), flag);
}

void draw_crew_soldier(const UNIT_DESC* kind, const CREW_RECORD& crew, const CREW_MARK& m, const DRAW_RECORD* node,
                       bool see_through) {
  if (m.dy == CREW_MARK_NONE) return;
  const UNIT_DESC* cd = crew.snapshot.description ? crew.snapshot.description : kind;
  if (!cd) return;
  // The node's point already includes the soldier's offset, so dx and dy are not added here,
  // unlike in draw_crew_bar, which gets the weapon's point.
  draw_unit_picture(node->x, node->y, node->row_key, soldier_palette(cd->camouflage, node->extra & 1),
                    soldier_frame(kind, mark_set(m), mark_frame(m)), see_through);
}

void draw_crew_bar(const CREW_RECORD& crew, const CREW_MARK& m, int x, int y, int owner) {
  if (m.dy == CREW_MARK_NONE || m.bar == BAR_NONE || !crew.snapshot.description) return;
  const int bar = std::min<int>(m.bar, CREW_BAR_HEIGHT);
  const int bx = x + m.dx - 8, by = y + m.dy;
  if (!unit_area_presented(bx, by - CREW_BAR_HEIGHT, bx + 1, by - 1)) return;
  // The background covers only the rows above the filled part: at height 6 it takes the top 9 rows
  // and the colour the bottom 6.
  if (CREW_BAR_HEIGHT - bar > 0)
    g_draw_interface->op.fill_rect(bx, by - CREW_BAR_HEIGHT, 2, CREW_BAR_HEIGHT - bar, user_palette_colour(USER_BAR_BACK));
  if (bar)
    g_draw_interface->op.fill_rect(
        bx, by - bar, 2, bar,
        user_palette_colour(unit_bar_colour(crew.snapshot.description, crew.snapshot.health, owner)));
  mark_rect({bx, by - CREW_BAR_HEIGHT, bx + 1, by - 1}, DIRTY_DRAWN);
}
