// The aviation-call mode: how many planes to send, way points and target points, and the
// send; each step travels as a support command.
#include "controls/modes/avia_mode.h"

#include <algorithm>

#include "controls/commands/command_queue.h"
#include "controls/field/field_view.h"
#include "controls/modes/order_mode.h"
#include "controls/panel/bottom_panel.h"
#include "engine/input/input.h"
#include "engine/input/keymap.h"
#include "engine/module/module_globals.h"
#include "engine/sound/sound_channels.h"
#include "game/game_state.h"
#include "interface/cursor/cursor.h"
#include "interface/panels/buttons.h"
#include "interface/resources/interface_desc.h"
#include "controls/panel/minimap.h"
#include "renderer/draw_interface.h"
#include "world/map/map_state.h"
#include "world/players/players.h"

// Builds an aviation call step by step and mirrors it locally. enter() starts with one plane and
// no points. Clicks on the field and points from the minimap meet in order_at(), which stores a
// point and queues the matching support command, so the points array follows what was sent.
// Changes to the number, the points or the ready planes end in build_buttons(), which fits the
// panel to the new state. plane_kind must be set before enter() runs, and sending or cancelling
// returns to the unit-order mode.
AVIA_MODE g_avia_mode;

namespace {

constexpr uint32_t PANEL_TAG = make_tag("PANL");
constexpr int MAX_PLANES = 5;
constexpr int32_t NUMBER_BUTTON = 10, REMOVE_BUTTON = 15, SEND_BUTTON = 16, CANCEL_BUTTON = 17;
constexpr int SINGLE_PLANE_KIND = 1;   // always sends one plane
// Target points allowed, indexed by plane_kind; way points do not count. Kind 1 may fill the whole
// array of AVIA_POINTS with targets.
constexpr int TARGET_LIMITS[PLANE_KINDS] = {3, 12, 1, 1};
constexpr int NUMBER_ACTIONS[MAX_PLANES] = {KEYMAP_00, KEYMAP_01, KEYMAP_02, KEYMAP_10, KEYMAP_11};

PLAYER_RECORD& local() { return g_players[g_game.local_player < PLAYER_COUNT ? g_game.local_player : 0]; }
int ready_planes(const AVIA_MODE& m) { return count_ready_planes(&local().planes[m.plane_kind % PLANE_KINDS]); }

// refs is a flat table with PLANE_KINDS entries per nation: with four kinds, nation 1 and kind 2
// read entry 6. An entry without a scheme stays silent.
void say(const SOUND_REF* refs, const AVIA_MODE& m) {
  const SOUND_REF& s = refs[(local().nation % INTERFACE_NATIONS) * PLANE_KINDS + m.plane_kind % PLANE_KINDS];
  if (s.scheme) sound_play(s.scheme, s.volume, s.repeat_ms);
}

// Keeps the number between 1 and what can fly: with 3 planes ready a 5 becomes 3. The inner max
// keeps the upper bound at 1 when none is ready, as std::clamp needs a bound not below the lower
// one.
void clamp_number(AVIA_MODE& m) {
  const int most = m.plane_kind == SINGLE_PLANE_KIND ? 1 : std::min(ready_planes(m), MAX_PLANES);
  m.plane_number = uint8_t(std::clamp(int(m.plane_number), 1, std::max(most, 1)));
}

// Creates or deletes a button only when its presence differs from what is wanted; one that is
// already there stays as it is, including its picture.
void keep(bool wanted, int32_t id, uint32_t rect, uint32_t pictures, int action, int32_t hint, bool check) {
  PICTURE_BUTTON* there = bottom_panel_find(id);
  if (wanted && !there) there = bottom_panel_button(uint8_t(id), rect, pictures, 2, action, hint, PANEL_GROUP_MODE, check);
  if (!wanted && there) bottom_panel_delete(id);
}

void build_buttons(AVIA_MODE& m) {
  const int ready = ready_planes(m);
  for (int j = 0; j < MAX_PLANES; ++j) {
    // With 3 planes ready the buttons 10, 11 and 12 exist; the single-plane kind gets just the
    // first.
    const bool wanted = j < ready && (j == 0 || m.plane_kind != SINGLE_PLANE_KIND);
    keep(wanted, NUMBER_BUTTON + j, 32 + uint32_t(j), 41 + 2 * uint32_t(j), NUMBER_ACTIONS[j], 30, true);
    // Set on each build, since keep() leaves an existing button's picture alone: for plane_number
    // 2, button 11 shows picture 1 and the others picture 0.
    if (PICTURE_BUTTON* b = bottom_panel_find(NUMBER_BUTTON + j)) b->set_picture(m.plane_number == j + 1 ? 1 : 0);
  }
  bool target = false;
  for (int i = 0; i < m.point_count; ++i) target = target || m.points[i].is_target;
  // Way points alone bring the remove button; sending needs at least one target point.
  keep(target, SEND_BUTTON, 39, 35, KEYMAP_21, 2, false);
  keep(m.point_count > 0, REMOVE_BUTTON, 37, 39, KEYMAP_12, 31, false);
}

}  // namespace

int AVIA_MODE::enter() {
  // Refusing here, before anything is queued or built, lets set_command_mode() fall back to the
  // unit-order mode.
  if (ready_planes(*this) == 0) return 0;
  plane_number = 1;
  point_count = 0;
  cmd_queue_support_param(SUPPORT_CMD_BEGIN, plane_kind);
  bottom_panel_button(CANCEL_BUTTON, 40, 37, 2, KEYMAP_22, 3, PANEL_GROUP_MODE, false);
  build_buttons(*this);
  say(g_interface_sounds.planes_selected, *this);
  return 1;
}

void AVIA_MODE::leave() {
  bottom_panel_delete_group(PANEL_GROUP_MODE);
  minimap_invalidate();
}

int AVIA_MODE::command(uint32_t panel_tag, int32_t id, int32_t notification, int32_t value) {
  if (panel_tag != PANEL_TAG) return 0;
  if (id >= NUMBER_BUTTON && id < NUMBER_BUTTON + MAX_PLANES) {
    if (plane_kind != SINGLE_PLANE_KIND) {
      plane_number = uint8_t(id - NUMBER_BUTTON + 1);
      clamp_number(*this);
      build_buttons(*this);
    }
    return 1;
  }
  if (id == REMOVE_BUTTON) {
    // None stored: the count would wrap past the records.
    if (point_count == 0) return 1;
    // Takes back the last point on both sides: the queued command and the local count have to stay
    // in step.
    cmd_queue_support(SUPPORT_CMD_DROP_POINT);
    --point_count;
    build_buttons(*this);
    minimap_invalidate();
    return 1;
  }
  if (id == SEND_BUTTON) {
    say(g_interface_sounds.planes_go, *this);
    // Number presses changed only plane_number, so the final count is queued here, ahead of the
    // launch.
    cmd_queue_support_param(SUPPORT_CMD_WANTED, plane_number);
    cmd_queue_support(SUPPORT_CMD_LAUNCH);
    set_command_mode(&g_order_mode);
    return 1;
  }
  if (id == CANCEL_BUTTON) {
    set_command_mode(&g_order_mode);
    return 1;
  }
  return COMMAND_MODE::command(panel_tag, id, notification, value);
}

int AVIA_MODE::right_click(int32_t sx, int32_t sy) {
  int32_t x, y;
  field_screen_to_map(sx, sy, &x, &y);
  return order_at(x, y);
}

int AVIA_MODE::order_at(int32_t x, int32_t y) {
  if (point_count >= AVIA_POINTS) return 0;
  // Bit 4 of the modifier keys turns the click into a way point; cursor_at() tests the same bit,
  // so the cursor foretells the result.
  const uint8_t is_target = (g_game.modifier_keys & 4) ? 0 : 1;
  if (is_target) {
    int targets = 0;
    for (int i = 0; i < point_count; ++i) targets += points[i].is_target;
    // Kind 0 with three targets refuses a fourth but still takes way points until the array is
    // full.
    if (targets >= TARGET_LIMITS[plane_kind % PLANE_KINDS]) return 0;
  }
  points[point_count] = AVIA_POINT{is_target, int16_t(x), int16_t(y)};
  cmd_queue_support_xy(SUPPORT_CMD_ADD_POINT, is_target, uint16_t(x), uint16_t(y));
  ++point_count;
  build_buttons(*this);
  minimap_invalidate();
  return 1;
}

void AVIA_MODE::planes_changed() {
  if (ready_planes(*this) == 0) {
    // leave() has removed this mode's buttons by the time this returns, so going on to
    // build_buttons() would put them back into the other mode's panel.
    set_command_mode(&g_order_mode);
    return;
  }
  clamp_number(*this);
  build_buttons(*this);
}

void AVIA_MODE::draw_minimap() {
  const DRAW_INTERFACE* draw = g_draw_interface;
  if (!draw) return;
  for (int i = 0; i < point_count; ++i) {
    const AVIA_POINT& a = points[i];
    int32_t x, y;
    minimap_point_of(a.x, a.y, &x, &y);
    const uint32_t colour = a.is_target ? draw->red_mask[0] : draw->green_mask[0];
    // Starting one pixel before the centre with length 3 gives a cross over x - 1 .. x + 1 and y -
    // 1 .. y + 1.
    minimap_vline(x, y - 1, 3, colour);
    minimap_hline(x - 1, y, 3, colour);
  }
}

int AVIA_MODE::cursor_at(int32_t, int32_t, int32_t, CURSOR_REQUEST* request) {
  *request = CURSOR_REQUEST{CURSOR_AVIA, (g_game.modifier_keys & 4) ? 0 : plane_kind + 1, 0};
  return 1;
}
