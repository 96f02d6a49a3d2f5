// The group keys and the next-unit key: stored groups recalled, and the camera taken to
// the group or the next selected unit.
#include "controls/selection.h"

#include "controls/field/field_view.h"
#include "engine/maths/random.h"
#include "engine/net/net_driver.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_ref.h"
#include "game/game_state.h"
#include "platform/display/window.h"
#include "units/combat/combat.h"
#include "units/unit_table.h"

namespace {

// Stores the selection as numbered groups and recalls them, and moves the camera to a group or to
// the next selected unit. Membership lives in each unit's group_key, so a unit belongs to one
// group at a time. A recall sets the flags, settles them to one class, refreshes the summary and
// lets one member speak. These two variables remember the last recall, so that a quick second
// press of the same key also centres the camera; -1 matches no key.
int g_last_group_key = -1;
uint32_t g_last_group_time = 0;

const SOUND_REF* speech_of(UNIT* unit) {
  const SOUND_REF* sound = static_cast<const SOUND_REF*>(unit->select_sound(unit_rank(unit)));
  return sound && sound->scheme ? sound : nullptr;
}

}  // namespace

void set_unit_group(int n, uint8_t modifiers) {
  if (n < 0 || n > 9) return;
  bool any = false;
  // With nothing selected the stored group is left alone rather than emptied.
  for (UNIT* u = g_unit_table.first; u && !any; u = u->next_unit) any = u->is_selected();
  if (!any) return;
  // Keys are stored one higher, so that 0 can mean no group.
  const uint8_t key = uint8_t(n + 1);
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    // Without Shift the group is replaced, and members not selected now leave it; with Shift the
    // selection joins those already there.
    if (u->is_selected()) u->group_key = key;
    else if (!(modifiers & 1) && u->group_key == key) u->group_key = 0;
  }
}

void select_unit_group(int n, uint8_t modifiers) {
  if (n < 0 || n > 9) return;
  const uint8_t key = uint8_t(n + 1);
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if (!(modifiers & 1) && u->group_key != key) u->flags &= uint16_t(~UF_SELECTED);
    if (u->group_key == key && u->is_shown()) u->flags |= UF_SELECTED;
  }
  // The mean cell of the shown selected units, taken before the kind is settled.
  int64_t sum_x = 0, sum_y = 0;
  int count = 0;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if (!u->is_selected() || !u->is_shown()) continue;
    sum_x += u->cell_x;
    sum_y += u->cell_y;
    ++count;
  }
  // The kind as a box would settle it: the other class is let go, and its speakers.
  int32_t kind = SELECTION_NONE;
  // An own unit anywhere in the list decides, and the kind the selection had before is not
  // consulted, unlike in settle_kind.
  for (UNIT* u = g_unit_table.first; u && kind != SELECTION_OWN; u = u->next_unit)
    if (u->is_selected()) kind = u->owner == g_game.local_player ? SELECTION_OWN : SELECTION_FOREIGN;
  int speakers = 0;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if (!u->is_selected()) continue;
    if ((u->owner == g_game.local_player ? SELECTION_OWN : SELECTION_FOREIGN) != kind) {
      u->flags &= uint16_t(~UF_SELECTED);
      continue;
    }
    if (u->is_shown() && u->group_key == key && speech_of(u)) ++speakers;
  }
  const uint32_t now = net_clock();
  if (g_last_group_key == n && now - g_last_group_time < plat_double_click_time() && count > 0) {
    // Multiplying before dividing keeps the fraction of a cell: cells 10 and 11 average to 32 * 21
    // / 2 = 336 map pixels, not 320. The count test above also guards this division.
    const int32_t mx = int32_t(32 * sum_x / count), my = int32_t(32 * sum_y / count);
    const FIELD_VIEW& v = g_field_view;
    field_set_camera(mx - v.view_width / 2 - my, ((mx + my) >> 1) - v.view_height / 2);
  }
  g_last_group_key = n;
  g_last_group_time = now;
  g_selection.kind = kind;
  selection_update_summary();
  if (speakers == 0) return;
  int pick = int((int64_t(random_local()) * speakers) >> 15);
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    // The same conditions as in the speaker count, so pick reaches 0 on one of the counted units.
    if (!u->is_selected() || !u->is_shown() || u->group_key != key || !speech_of(u)) continue;
    if (pick-- == 0) {
      const SOUND_REF* s = speech_of(u);
      sound_play(s->scheme, s->volume, s->repeat_ms);
      return;
    }
  }
}

void select_next_unit() {
  UNIT* start = unit_by_id(g_selection.cycle_unit);
  if (!start) start = g_unit_table.first;
  if (!start) return;
  // One round of the list at most, whatever the cursor holds.
  UNIT* u = start;
  // Stepping before testing puts the starting unit last, so a lone selected unit is centred again.
  // With units A, B, C, of which A and C are selected, and no cursor, the first call goes to C and
  // the next wraps round to A.
  do {
    u = u->next_unit ? u->next_unit : g_unit_table.first;
    if (u->is_selected()) {
      g_selection.cycle_unit = u->id;
      int32_t x, y;
      unit_plane_position(u, &x, &y);
      field_set_camera(x - g_field_view.view_width / 2, y - g_field_view.view_height / 2);
      return;
    }
  } while (u != start);
}
