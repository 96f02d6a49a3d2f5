// The field view's window operations: the band selection, clicks handed to the command
// mode, and the cursor and hint at a point of the field.
#include "controls/field/field_view.h"

#include <algorithm>

#include "controls/modes/command_mode.h"
#include "controls/selection.h"
#include "engine/input/input.h"
#include "game/game_state.h"
#include "interface/cursor/cursor.h"
#include "interface/windows/window_manager.h"
#include "platform/display/window.h"
#include "units/unit_table.h"
#include "world/view/picking.h"

namespace {

// Handles mouse input, cursor and hint for the field. A left press goes to the command mode first
// and otherwise starts a selection band, moves stretch it, and the release selects its box; a
// right press or loss of the capture cancels it. A band_x1 of -1 is the shared sign of no band. A
// live band also holds the focus, the cursor clip and one clip_nesting count, which field_end_band
// gives back together.
constexpr int PICK_OBJECTS = 2;

FIELD_VIEW& v = g_field_view;

void ask_redraw() { g_window_manager.field_redraw_request = 1; }

// The lowest-bit index of a smart-order action: its cursor kind follows gaubfire.
int32_t log2_of(uint32_t bit) {
  int32_t n = 0;
  while (bit > 1) bit >>= 1, ++n;
  return n;
}

UNIT* unit_under(int x, int y) { return unit_by_id(pick_view_object(x, y, PICK_OBJECTS, PICK_FAR_LIMIT, PICK_NEAR_LIMIT)); }

}  // namespace

void field_screen_to_map(int32_t screen_x, int32_t screen_y, int32_t* map_x, int32_t* map_y) {
  // Inverts the plane projection. Camera (96, 200) and screen (10, 20) give h 53 and map (273,
  // 167), whose plane point is again (106, 220). The shift rounds down, so an odd plane x loses
  // its last pixel.
  const int32_t h = (v.camera_x + screen_x) >> 1;
  *map_x = v.camera_y + h + screen_y;
  *map_y = v.camera_y - h + screen_y;
}

void field_end_band() {
  // Set first, so that on_capture_lost finds no band and does not come back here if dropping the
  // focus calls it.
  v.band_x1 = -1;
  plat_clip_cursor(nullptr);
  if (g_window_manager.clip_nesting > 0) --g_window_manager.clip_nesting;
  focus_drop_if(&v);
  ask_redraw();
}

void FIELD_VIEW::mouse(const INPUT_EVENT* event) {
  const int32_t x = event->x, y = event->y;
  switch (event->code) {
    case REGION_MOVE:
      if (band_x1 == -1) return;
      band_x2 = x, band_y2 = y;
      ask_redraw();
      return;
    case REGION_LEFT_DOWN: {
      COMMAND_MODE* mode = g_game.command_mode;
      if (mode && mode->left_click(x, y)) return;
      if (band_x1 != -1) field_end_band();
      if (!focus_set(this)) return;
      band_x1 = band_x2 = x;
      band_y1 = band_y2 = y;
      const plat_rect clip{0, 0, view_width, view_height};
      plat_clip_cursor(&clip);
      ++g_window_manager.clip_nesting;
      ask_redraw();
      return;
    }
    case REGION_LEFT_UP:
      if (band_x1 == -1) return;
      // The corners are sorted because a drag may run any way: from (300, 200) to (120, 240) the
      // box is (120, 200) to (300, 240). It must be read before the band ends and band_x1 becomes
      // -1.
      selection_apply_box(std::min(band_x1, band_x2), std::min(band_y1, band_y2), std::max(band_x1, band_x2),
                          std::max(band_y1, band_y2), g_game.modifier_keys);
      field_end_band();
      return;
    case REGION_RIGHT_DOWN:
      if (band_x1 != -1) return field_end_band();
      if (g_game.command_mode) g_game.command_mode->right_click(x, y);
      return;
    default: return;
  }
}

int FIELD_VIEW::key(const INPUT_EVENT*) { return 0; }

void FIELD_VIEW::on_capture_lost() {
  if (band_x1 != -1) field_end_band();
}

void field_cursor_for_point(int32_t map_x, int32_t map_y, UNIT* unit, CURSOR_REQUEST* request) {
  COMMAND_MODE* mode = g_game.command_mode;
  if (mode && mode->cursor_at(map_x, map_y, unit ? unit->id : 0, request)) return;
  *request = CURSOR_REQUEST{CURSOR_FIELD, 0, 0};
  if (unit) {
    int32_t relation[3] = {CURSOR_FIELD, 0, 0};
    unit->relation_to_local(relation);
    *request = CURSOR_REQUEST{relation[0], relation[1], relation[2]};
  }
  const uint8_t keys = g_game.modifier_keys;
  // An available smart order replaces the relation cursor. The cursor kinds must follow the action
  // bits in order: 0x04 gives CURSOR_GAUBFIRE + 2.
  const uint32_t bit = selection_smart_bit(map_x, map_y, unit, keys);
  if (!bit) return;
  *request = CURSOR_REQUEST{CURSOR_GAUBFIRE + log2_of(bit), selection_smart_reach(map_x, map_y, unit, keys, bit), 0};
}

int FIELD_VIEW::cursor_at(int x, int y, CURSOR_REQUEST* request) {
  if (band_x1 != -1) {
    *request = CURSOR_REQUEST{CURSOR_FIELD, 0, 0};
    return 1;
  }
  int32_t map_x, map_y;
  field_screen_to_map(x, y, &map_x, &map_y);
  field_cursor_for_point(map_x, map_y, unit_under(x, y), request);
  return 1;
}

int FIELD_VIEW::hint_at(int x, int y, HINT_RECORD* record) {
  // A band suppresses the lookup, so the hint stays empty while dragging.
  UNIT* unit = band_x1 != -1 ? nullptr : unit_under(x, y);
  if (!unit) {
    *record = HINT_RECORD{};
    record->kind = HINT_TEXT;
    record->text = "";
    return 1;
  }
  unit->status_info(record);
  return 1;
}
