// The emplacement's display: base, turning weapon, shadows and flash, with its one crew
// soldier as a draw record of its own and the soldier's bar while it is selected.
#include <algorithm>
#include <cstdint>

#include "units/classes/unit_classes.h"
#include "units/display/crew_marks.h"
#include "units/display/unit_display.h"
#include "world/descriptions/units/light_desc.h"
#include "world/view/row_draw_list.h"

namespace {

// Marks the screen cells an emplacement touches and paints it from screen, a snapshot of its
// position, facing, bars and crew soldier. refresh_screen_area compares that snapshot with a fresh
// one and marks the old and the new area; queue_draw then replaces the snapshot and queues one
// node for the machine and one for the soldier. The draw_layer methods take facing and crew mark
// from the snapshot, so the painting agrees with what was marked. Refreshing has to come before
// queueing, which overwrites the old state the comparison needs.
constexpr uint16_t PASSES_MACHINE = 6, PASS_CREW = 1u << 2, PASS_OVERLAY = 1u << 4;
constexpr int CREW_RECORD_PALETTE = 8;   // the crew's record: palette index 8 + blink
enum : uint16_t { MACHINE_FACING = 0x1F, MACHINE_SEE_THROUGH = 1u << 5 };
enum : int {
  MACHINE_PART_OVERLAY = 1,
  MACHINE_PART_CREW_BAR = 2,
  MACHINE_PART_BASE = 4,
  MACHINE_PART_WEAPON = 8,
  MACHINE_PART_CREW = 16,
  MACHINE_PARTS = 31,
};
// Weapon and weapon shadow have 32 facings each, at 1 to 32 and 34 to 65. At facing 5 the weapon
// is picture 6 and its shadow picture 39.
enum : int { PICTURE_BASE = 0, PICTURE_WEAPON = 1, PICTURE_BASE_SHADOW = 33, PICTURE_WEAPON_SHADOW = 34 };

// Null for a unit made from another kind of description: nothing of it is drawn.
const MACHINE_DESC* machine_desc(const MACHINE_UNIT* m) { return desc_as<MACHINE_DESC>(m->description, MACHINE_DESC_CLASS_BIT); }
const UNIT_DESC* crew_kind(const MACHINE_UNIT* m) { return machine_desc(m) ? machine_desc(m)->crew : nullptr; }
const RLE_SPRITE* picture(const MACHINE_UNIT* m, int index) {
  return machine_desc(m) ? machine_desc(m)->sprites[index] : nullptr;
}
int facing_of(const SCREEN_RECORD& r) { return r.sprite_bits & MACHINE_FACING; }
bool see_through(const MACHINE_UNIT* m) { return (m->screen.sprite_bits & MACHINE_SEE_THROUGH) != 0; }

// Works on a copy of the last record, so an unseen or dead unit keeps its old x and is hidden
// through y alone.
SCREEN_RECORD fresh_record(MACHINE_UNIT* m) {
  SCREEN_RECORD r = m->screen;
  if (unit_seen_locally(m) && !(m->flags & UF_DEAD))
    unit_screen_point(m, &r.x, &r.y);
  else
    r.y = SCREEN_HIDDEN;
  const int see = unit_in_view_range(view_x(r.x), view_y(r.y), m->is_selected());
  r.sprite_bits = uint16_t((m->gun_facing & 31) | (see ? MACHINE_SEE_THROUGH : 0));
  unit_bar_values(m, &r.health_bar, &r.experience_bar, &r.ammo_bars[0], &r.ammo_bars[1], &r.group_mark);
  r.ammo_bars[1] = BAR_NONE;   // one ammunition bar
  // The copy may still hold last frame's soldier; without this reset one who has left would stay
  // on screen.
  r.crew[0] = CREW_MARK{};
  if (m->manned()) {
    int x = 0, y = 0, d = 0;
    m->crew_position(&x, &y, &d);
    r.crew[0] = make_crew_mark(crew_kind(m), m->crew[0], x, y, d, m->is_selected());
  }
  return r;
}

void machine_mark_dirty(MACHINE_UNIT* m, const SCREEN_RECORD& r, int parts, uint8_t flag) {
  const int x = view_x(r.x), y = view_y(r.y);
  const UNIT_DESC* d = m->description;
  if ((parts & MACHINE_PART_OVERLAY) && r.health_bar != BAR_NONE) {
    SCREEN_RECT bars, mark;
    unit_bar_rects(x, y, bar_half_width(d), d->ammo1 != 0, r.group_mark, &bars, &mark);
    mark_rect(bars, flag);
    mark_rect(mark, flag);
  }
  if (record_hidden(r)) return;
  if (parts & MACHINE_PART_CREW_BAR) mark_crew_bar(x, y, r.crew[0], flag);
  if (parts & MACHINE_PART_BASE) {
    mark_picture(x, y, picture(m, PICTURE_BASE), flag);
    mark_picture(x, y, picture(m, PICTURE_BASE_SHADOW), flag);
  }
  if (parts & MACHINE_PART_WEAPON) {
    mark_picture(x, y, picture(m, PICTURE_WEAPON + facing_of(r)), flag);
    mark_picture(x, y, picture(m, PICTURE_WEAPON_SHADOW + facing_of(r)), flag);
  }
  if (parts & MACHINE_PART_CREW) mark_crew_picture(crew_kind(m), x, y, r.crew[0], flag);
}

int changed_parts(const SCREEN_RECORD& was, const SCREEN_RECORD& now) {
  int parts = MACHINE_PARTS;
  // Hiding and reappearing change y too, so they count as a move and mark all parts.
  if (was.x != now.x || was.y != now.y) return parts;
  parts &= ~MACHINE_PART_BASE;
  // The second ammunition bar needs no test, as fresh_record sets it to BAR_NONE.
  if (was.health_bar == now.health_bar && was.experience_bar == now.experience_bar &&
      was.ammo_bars[0] == now.ammo_bars[0] && was.group_mark == now.group_mark)
    parts &= ~MACHINE_PART_OVERLAY;
  if (was.sprite_bits == now.sprite_bits) parts &= ~MACHINE_PART_WEAPON;
  const CREW_MARK &a = was.crew[0], &b = now.crew[0];
  // A soldier arriving or leaving changes dy from or to CREW_MARK_NONE, which keeps both crew
  // parts marked.
  if (a.dx == b.dx && a.dy == b.dy) {
    if (a.bar == b.bar) parts &= ~MACHINE_PART_CREW_BAR;
    // The XOR leaves the bits that differ. From 0x05 to 0x06 the weapon has turned but bit 5 is
    // equal, so the crew stays unmarked; from 0x05 to 0x25 see-through has changed and the crew is
    // marked.
    if ((a.bits & 0xFF) == (b.bits & 0xFF) && ((was.sprite_bits ^ now.sprite_bits) & MACHINE_SEE_THROUGH) == 0)
      parts &= ~MACHINE_PART_CREW;
  }
  return parts;
}

// Marking and drawing share this one calculation so that the flash lands on the cells marked for
// it. The facing comes from screen, which must already be this frame's record.
void flash(MACHINE_UNIT* m, int x, int y, int depth, bool draw) {
  if (!machine_desc(m)) return;
  const ANI_FILE* file = firing_animation(&machine_desc(m)->weapon);
  int mx = 0, my = 0;
  m->weapon_origin(0, &mx, &my);
  mx = std::clamp(mx, -1024, 1024);
  my = std::clamp(my, -1024, 1024);
  const RLE_SPRITE* frame = flash_frame(file, facing_of(m->screen), m->flash_timer);
  if (draw)
    draw_ani_frame(file, x + mx, y + my, depth, frame);
  else
    mark_ani_frame(file, x + mx, y + my, frame);
}

}  // namespace

void MACHINE_UNIT::refresh_screen_area() {
  flags &= uint16_t(~UF_DRAW_QUEUED);
  const SCREEN_RECORD now = fresh_record(this);
  // A highlight blinks through the palette, which the record does not hold, so comparing records
  // would miss it. The new area is marked as running to be repainted next frame too.
  if (highlight_count(this)) {
    machine_mark_dirty(this, screen, MACHINE_PARTS, MARK_CHANGED);
    machine_mark_dirty(this, now, MACHINE_PARTS, MARK_RUNNING);
    return;
  }
  const int parts = changed_parts(screen, now);
  machine_mark_dirty(this, now, parts, MARK_CHANGED);
  machine_mark_dirty(this, screen, parts, MARK_CHANGED);
}

void MACHINE_UNIT::queue_draw() {
  const bool was_hidden = record_hidden(screen);
  screen = fresh_record(this);
  if (record_hidden(screen)) return;
  if (was_hidden) machine_mark_dirty(this, screen, MACHINE_PARTS, MARK_CHANGED);
  const int x = view_x(screen.x), y = view_y(screen.y), blink = highlight_blink(this);
  // The flash timer is not part of the record either, so the flash is marked here, apart from the
  // changed parts.
  flash(this, x, y, y, false);
  bool queued = unit_queue_node(this, x, y, y, uint16_t(PASSES_MACHINE | (is_selected() ? PASS_OVERLAY : 0)), blink);
  // The soldier's node sorts by its own row, y + dy, not the weapon's. The call stands left of ||
  // because on the right it would be skipped once the machine was queued.
  const CREW_MARK& c = screen.crew[0];
  if (c.dy != CREW_MARK_NONE)
    queued = unit_queue_node(this, x + c.dx, y + c.dy, y + c.dy, PASS_CREW, CREW_RECORD_PALETTE + blink) || queued;
  // With neither node queued nothing is shown; the hidden record makes the next successful
  // queue_draw mark the whole area again.
  if (!queued) {
    flags &= uint16_t(~UF_DRAW_QUEUED);
    screen.y = SCREEN_HIDDEN;
  }
}

void MACHINE_UNIT::draw_layer_1(const DRAW_RECORD* node) {
  draw_unit_shadow(node->x, node->y, picture(this, PICTURE_BASE_SHADOW));
  draw_unit_shadow(node->x, node->y, picture(this, PICTURE_WEAPON_SHADOW + facing_of(screen)));
}

void MACHINE_UNIT::draw_layer_2(const DRAW_RECORD* node) {
  // The machine's node carries the bare blink value and the soldier's carries 8 more, which is how
  // one method tells them apart.
  if (node->extra >= CREW_RECORD_PALETTE) {
    draw_crew_soldier(crew_kind(this), crew[0], screen.crew[0], node, see_through(this));
    return;
  }
  if (!machine_desc(this)) return;
  const uint16_t* palette = machine_desc(this)->colours + 256 * (node->extra & 1);
  draw_unit_picture(node->x, node->y, node->row_key, palette, picture(this, PICTURE_BASE), see_through(this));
  draw_unit_picture(node->x, node->y, node->row_key, palette, picture(this, PICTURE_WEAPON + facing_of(screen)),
                    see_through(this));
  flash(this, node->x, node->y, node->row_key, true);
}

void MACHINE_UNIT::draw_layer_4(const DRAW_RECORD* node) {
  const UNIT_DESC* d = description;
  unit_draw_bars(node->x, node->y, bar_half_width(d), screen.health_bar, screen.experience_bar, screen.ammo_bars[0],
                 BAR_NONE, unit_bar_colour(d, health, owner), screen.group_mark);
  // The soldier's node has no overlay pass, so its bar is drawn from the machine's node, relative
  // to the machine's point.
  draw_crew_bar(crew[0], screen.crew[0], node->x, node->y, owner);
}

void MACHINE_UNIT::draw_minimap_dot(int x, int y, int) { unit_draw_minimap_dot(this, x, y); }
