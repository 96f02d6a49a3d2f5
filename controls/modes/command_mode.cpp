// What both command modes share: switching modes, the shared bottom-panel buttons (menu,
// plane kinds, spy), the per-frame button upkeep and the plane buttons' hints.
#include "controls/modes/command_mode.h"

#include <cstdio>

#include "common/text_format.h"
#include "controls/commands/command_queue.h"
#include "controls/input_pump.h"
#include "controls/modes/air_spy.h"
#include "controls/modes/avia_mode.h"
#include "controls/modes/order_mode.h"
#include "controls/panel/bottom_panel.h"
#include "controls/selection.h"
#include "engine/input/input.h"
#include "engine/input/interface_texts.h"
#include "engine/sound/sound_channels.h"
#include "game/game_state.h"
#include "interface/resources/interface_desc.h"
#include "world/players/players.h"

namespace {

// Holds the behaviour the unit-order and aviation modes inherit. set_command_mode() swaps the
// current mode, and panel_command() is where button presses arrive that a mode did not take
// itself. frame_update() compares the selection with g_signature and calls selection_changed() on
// a difference, then makes the spy and plane buttons match the local player's aircraft.
constexpr uint32_t PANEL_TAG = make_tag("PANL");
constexpr int32_t SPY_BUTTON = 7, PLANE_BUTTON = 3;
constexpr int32_t TEXT_SPY = 32, TEXT_PLANES = 26;   // 26 .. 29: the plane kinds' hints
// Indexed by plane kind and not in rising order: kind 0 sits in rectangle 4, kind 1 in 6, kind 2
// in 5 and kind 3 in 3.
constexpr uint32_t PLANE_RECTS[PLANE_KINDS] = {4, 6, 5, 3};

// The parts of the selection whose change calls for a rebuild. While valid is false the next frame
// counts as a change, whatever the other fields hold.
struct SIGNATURE {
  int32_t kind;
  uint32_t capabilities;
  int32_t holds;
  bool valid;
};
SIGNATURE g_signature{};

PLAYER_RECORD& local() { return g_players[g_game.local_player < PLAYER_COUNT ? g_game.local_player : 0]; }

// A button that exists exactly while the condition holds.
void keep_button(bool wanted, uint8_t id, uint32_t rect, uint32_t pictures, int32_t hint) {
  const bool there = bottom_panel_find(id) != nullptr;
  if (wanted && !there) bottom_panel_button(id, rect, pictures, 2, -1, hint, PANEL_GROUP_PLANES, false);
  if (!wanted && there) bottom_panel_delete(id);
}

}  // namespace

// The old mode leaves before the new one enters, because both put their buttons into
// PANEL_GROUP_MODE and leaving deletes that group. Passing the current mode restarts it.
int set_command_mode(COMMAND_MODE* mode) {
  if (g_game.command_mode) g_game.command_mode->leave();
  g_game.command_mode = mode;
  if (!mode) return 0;
  if (mode->enter()) return 1;
  g_game.command_mode = &g_order_mode;
  g_order_mode.enter();
  return 0;
}

void command_mode_planes_changed(COMMAND_MODE* mode) {
  if (mode) mode->planes_changed();
}

int COMMAND_MODE::command(uint32_t panel_tag, int32_t control_id, int32_t, int32_t) {
  return panel_tag == PANEL_TAG ? panel_command(control_id) : 0;
}

int panel_command(int32_t id) {
  if (id == PANEL_MENU_BUTTON) {
    game_menu_show();
    return 1;
  }
  if (id >= PLANE_BUTTON && id < PLANE_BUTTON + PLANE_KINDS) {
    // Set before the switch, since enter() reads the kind to count the ready planes and to begin
    // the call. Choosing a kind during a call starts over with no points.
    g_avia_mode.plane_kind = uint8_t(id - PLANE_BUTTON);
    set_command_mode(&g_avia_mode);
    return 1;
  }
  if (id == SPY_BUTTON) {
    const SOUND_REF& say = g_interface_sounds.spy_next_waypoint[local().nation % INTERFACE_NATIONS];
    if (say.scheme) sound_play(say.scheme, say.volume, say.repeat_ms);
    cmd_queue_support(SUPPORT_CMD_NOTIFY);
    return 1;
  }
  return 0;
}

void mode_forget_signature() { g_signature = SIGNATURE{}; }

void COMMAND_MODE::frame_update() {
  const SELECTION& s = g_selection;
  // Packs four 0 or 1 flags into one number: some units holding position (1) and all holding fire
  // (2 + 8) give 11.
  const int32_t holds = s.hold_position_any + 2 * s.hold_fire_any + 4 * s.hold_position_all + 8 * s.hold_fire_all;
  if (!g_signature.valid || g_signature.kind != s.kind || g_signature.capabilities != s.capabilities ||
      g_signature.holds != holds) {
    // Stored before the hook runs, so a mode_forget_signature() made inside it would still hold
    // for the next frame.
    g_signature = SIGNATURE{s.kind, s.capabilities, holds, true};
    selection_changed();
  }
  if (!bottom_panel_is_open()) return;
  keep_button(air_local_spy_active() != 0, SPY_BUTTON, 2, INTR_MENU_BUTTON + 2, TEXT_SPY);
  for (int k = 0; k < PLANE_KINDS; ++k)
    keep_button(count_ready_planes(&local().planes[k]) > 0, uint8_t(PLANE_BUTTON + k), PLANE_RECTS[k],
                INTR_MENU_BUTTON + 4 + 2 * uint32_t(k), -1);
}

// The buffer must hold 256 bytes. It is emptied first, so an id outside the plane buttons or an
// unsuitable format leaves an empty hint.
void COMMAND_MODE::hint_at(int32_t id, uint32_t, char* buffer) {
  buffer[0] = 0;
  if (id < PLANE_BUTTON || id >= PLANE_BUTTON + PLANE_KINDS) return;
  const PLANE_SLOT& slot = local().planes[id - PLANE_BUTTON];
  // The text is data: used as a format only when it takes the three numbers.
  const char* format = interface_text(TEXT_PLANES + id - PLANE_BUTTON);
  if (!text_format_matches(format, "iii")) return;
  std::snprintf(buffer, 256, format, count_ready_planes(&slot), count_slot_planes(&slot), get_plane_limit(&slot));
}
