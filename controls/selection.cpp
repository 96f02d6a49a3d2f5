// The local selection: picking by click, double click and box, and the per-frame summary.
#include "controls/selection.h"

#include "controls/field/field_view.h"
#include "engine/maths/random.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_ref.h"
#include "game/game_state.h"
#include "platform/display/window.h"
#include "units/combat/combat.h"
#include "units/unit_table.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/unit_collections.h"
#include "world/view/picking.h"

// Turns a mouse box in the field window into UF_SELECTED flags on units, then into the summary
// held in g_selection. selection_apply_box treats a tiny box as a click and hands anything larger
// to box; both mark units through selection_set_unit, which moves the flag to the controlling
// unit. Afterwards settle_kind drops whichever class of units lost, selection_update_summary
// recounts from the flags, and a selection of own units gets one spoken answer. That order
// matters, because the summary and the speech both rely on a selection of a single class.
SELECTION g_selection = {};

namespace {

constexpr int CLICK_SIZE = 9;        // a box narrower and lower than this is a click
constexpr int PICK_SHOWN = 3;

bool own(const UNIT* unit) { return unit->owner == g_game.local_player; }
int32_t class_of(const UNIT* unit) { return own(unit) ? SELECTION_OWN : SELECTION_FOREIGN; }

// The unit that answers for it: the chain of controllers up to one that answers itself.
// The chain is bounded: a loop of controllers must not freeze the frame.
UNIT* controller_of(UNIT* unit) {
  // After 16 hops the unit reached so far is returned, even if it still names another controller.
  for (int i = 0; unit && i < 16; ++i) {
    UNIT* next = unit->controlling_unit();
    if (!next || next == unit) return unit;
    unit = next;
  }
  return unit;
}

bool on_screen(const UNIT* unit) {
  int32_t x, y;
  unit_plane_position(unit, &x, &y);
  x -= g_field_view.camera_x;
  y -= g_field_view.camera_y;
  return x >= 0 && x < g_field_view.view_width && y >= 0 && y < g_field_view.view_height;
}

// Without a kind yet, the first class selected decides; the other class is let go, so a
// selection never mixes own and foreign units.
void settle_kind() {
  // A kind left from before, as when Shift adds to a selection, stays in force. Otherwise an own
  // unit anywhere in the list wins: a foreign one sets the kind only provisionally, and the scan
  // goes on until it meets an own unit.
  if (g_selection.kind == SELECTION_NONE) {
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      if (!u->is_selected()) continue;
      g_selection.kind = own(u) ? SELECTION_OWN : SELECTION_FOREIGN;
      if (g_selection.kind == SELECTION_OWN) break;
    }
  }
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->is_selected() && class_of(u) != g_selection.kind) u->flags &= uint16_t(~UF_SELECTED);
}

const SOUND_REF* speech_of(UNIT* unit) {
  const SOUND_REF* sound = static_cast<const SOUND_REF*>(unit->select_sound(unit_rank(unit)));
  return sound && sound->scheme ? sound : nullptr;
}

void play(const SOUND_REF* sound) {
  if (sound && sound->scheme) sound_play(sound->scheme, sound->volume, sound->repeat_ms);
}

// One of the own selected controllers that has something to say speaks (local generator).
void speak_for_selection() {
  int count = 0;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->is_selected() && controller_of(u) == u && speech_of(u)) ++count;
  if (count == 0) return;
  // Scales a draw below 32768 to an index from 0 to count - 1: with 3 speakers, a draw of 20000
  // gives 60000 >> 15 = 1, the second speaker.
  int pick = int((int64_t(random_local()) * count) >> 15);
  // The conditions must match the counting loop above. pick drops only for units that pass them
  // all, so the index always lands on a speaker.
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->is_selected() && controller_of(u) == u && speech_of(u) && pick-- == 0) return play(speech_of(u));
}

void click(int32_t x, int32_t y, uint8_t modifiers) {
  const bool shift = modifiers & 1, ctrl = modifiers & 4;
  UNIT* unit = unit_by_id(pick_view_object(x, y, PICK_SHOWN, PICK_FAR_LIMIT, PICK_NEAR_LIMIT));
  if (!unit) {
    if (!shift) selection_clear();
    return;
  }
  const uint32_t now = g_game.frame_time;
  // The first click of a pair selects the unit, so the second finds it selected. If a Shift click
  // has just deselected it, the next click toggles it back on instead of counting as a double. A
  // select_type of -1 keeps a unit out of double clicks.
  const bool doubled = unit->is_selected() && now - g_selection.last_click_time < plat_double_click_time() &&
                       unit->select_type() != -1;
  if (doubled) {
    if (!shift) selection_clear();
    const int32_t type = unit->select_type();
    // Owners are not compared here; settle_kind removes the units of the other class later.
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (u->is_shown() && u->select_type() == type && (ctrl || on_screen(u))) selection_set_unit(u, true);
  } else if (!shift) {
    selection_clear();
    selection_set_unit(unit, true);
  } else {
    selection_set_unit(unit, !unit->is_selected());
  }
  g_selection.last_click_time = now;
}

void box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t modifiers) {
  const FIELD_VIEW& v = g_field_view;
  // Window pixels become plane pixels, the space unit_plane_position answers in.
  x1 += v.camera_x, x2 += v.camera_x, y1 += v.camera_y, y2 += v.camera_y;
  if (!(modifiers & 1)) selection_clear();
  for (UNIT* u = units_in_view_area(x1, y1, x2, y2); u; u = u->collection_link) {
    // Houses are never taken by a box, while click has no such test.
    if ((u->class_bits() & HOUSE_DESC_CLASS_BIT) || !u->is_shown()) continue;
    int32_t px, py;
    unit_plane_position(u, &px, &py);
    // The unit's own plane point must lie inside the box, edges included; merely touching its
    // picture is not enough.
    if (px >= x1 && px <= x2 && py >= y1 && py <= y2) selection_set_unit(u, true);
  }
}

}  // namespace

void selection_reset(uint32_t click_time) {
  // Clears the summary and the next-unit cursor, but leaves the units' UF_SELECTED flags as they
  // are.
  g_selection = SELECTION{};
  g_selection.last_click_time = click_time;
}

void unit_plane_position(const UNIT* unit, int32_t* x, int32_t* y) {
  // A cell is 32 map pixels wide and offsets count 1/256 pixel. Cell (10, 4) with offset_x 4096
  // and offset_y 0 has sx = 16, giving x = 320 - 128 + 16 = 208 and y = (448 + 16) >> 1 = 232.
  const int32_t sx = unit->offset_x >> 8, sy = unit->offset_y >> 8;
  *x = unit->cell_x * 32 - unit->cell_y * 32 + sx - sy;
  *y = ((unit->cell_x + unit->cell_y) * 32 + sx + sy) >> 1;
}

void selection_set_unit(UNIT* unit, bool on) {
  UNIT* target = controller_of(unit);
  if (!target) return;
  if (on) target->flags |= UF_SELECTED;
  else target->flags &= uint16_t(~UF_SELECTED);
}

void selection_clear() {
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->flags &= uint16_t(~UF_SELECTED);
  // With the kind gone, the next settle_kind may choose either class. The other summary fields
  // stay stale until selection_update_summary runs.
  g_selection.kind = SELECTION_NONE;
}

void selection_apply_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t modifiers) {
  // Both sides must be small: corners 100 and 107 span 8 pixels and can still be a click, 100 and
  // 108 span 9 and make a box.
  if (x2 - x1 + 1 < CLICK_SIZE && y2 - y1 + 1 < CLICK_SIZE)
    click((x1 + x2) / 2, (y1 + y2) / 2, modifiers);
  else
    box(x1, y1, x2, y2, modifiers);
  settle_kind();
  selection_update_summary();
  if (g_selection.kind == SELECTION_OWN) speak_for_selection();
}

void selection_update_summary() {
  SELECTION& s = g_selection;
  s.kind = s.count = s.hold_position_any = s.hold_fire_any = 0;
  s.capabilities = 0;
  // The "all" states start at 1 and are only ever ANDed down, so they stay 1 when no selected unit
  // offers the toggle.
  s.hold_position_all = s.hold_fire_all = 1;
  bool hooks = false, towed = false;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if (!u->is_selected()) continue;
    if (class_of(u) > s.kind) s.kind = class_of(u);
    ++s.count;
    const uint32_t set = u->command_set();
    s.capabilities |= set;
    if (set & 1) {
      const int32_t holds = (u->flags & UF_HOLD_POSITION) ? 1 : 0;
      s.hold_position_all &= holds;
      s.hold_position_any |= holds;
    }
    if (set & 2) {
      const int32_t holds = (u->flags & UF_HOLD_FIRE) ? 1 : 0;
      s.hold_fire_all &= holds;
      s.hold_fire_any |= holds;
    }
    if (own(u)) {
      if (u->can_hook_gun(nullptr)) hooks = true;
      if (u->class_bits() & TOWGUN_DESC_CLASS_BIT) towed = true;
    }
  }
  if (s.capabilities && !g_game.network_play) s.capabilities |= CAPABILITY_SINGLE_PLAY;
  // The hook-up needs both halves in the selection: an own unit able to hook a gun and an own
  // towed gun.
  if (hooks && towed) s.capabilities |= CAPABILITY_HOOK_UP;
}

void forget_target(UNIT_ID id) {
  if (g_selection.cycle_unit == id) g_selection.cycle_unit = 0;
}
