// The global hotkeys: the key map's actions that no window took, in a fixed order, and the
// exit box the game modes open.
#include "controls/commands/command_queue.h"
#include "controls/field/field_view.h"
#include "controls/game_menu.h"
#include "controls/input_pump.h"
#include "controls/modes/command_mode.h"
#include "controls/panel/chat.h"
#include "controls/selection.h"
#include "engine/input/input.h"
#include "engine/input/keymap.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "interface/boxes/message_box.h"
#include "interface/windows/window_manager.h"
#include "platform/display/virtual_keys.h"
#include "world/players/players.h"

namespace {

// Turns a key press that no window took into a game action by comparing its scan code with the key
// map; the first match ends the search. Chat and side statistics are tested before the check for a
// modal window and the other bindings after it, so a modal window blocks only the latter. What
// stays unmatched is offered to the command mode, whose result becomes the return value.
constexpr uint32_t EXIT_BOX_TAG = make_tag("mbCE"), END_BOX_TAG = make_tag("mbUE");
constexpr int32_t MENU_Z = 305;
constexpr int32_t TEXT_LEAVE = 97, TEXT_STAY = 98;
enum : int32_t { PAGE_FIRST = 1, PAGE_QUIT = 5, PAGE_SAVE = 6, PAGE_LOAD = 7, PAGE_BRIEFING = 8 };

// A binding whose key is 0 matches nothing, so an action without a key cannot fire.
bool bound(int scan, int action) {
  const uint8_t key = g_key_bindings[action].key;
  return key != 0 && key == scan;
}

// The first window flagged modal, from the top, lies above the field.
bool modal_window_open() {
  for (const WINDOW* w = g_window_manager.top_window; w; w = w->below)
    if (w->modal) return w->z > 0;
  return false;
}

int mode_key(const INPUT_EVENT* event) {
  return g_game.command_mode ? g_game.command_mode->key(event) : 0;
}

// Steps back half a view from the point to get the camera position: in a view 800 wide, x 1000
// puts the camera at 600.
void centre_camera_on(int32_t x, int32_t y) {
  field_set_camera(x - g_field_view.view_width / 2, y - g_field_view.view_height / 2);
}

}  // namespace

int global_hotkeys(const INPUT_EVENT* event) {
  if (event->code < INPUT_KEY_DOWN || event->code >= INPUT_KEY_UP) return mode_key(event);
  const int scan = plat_scan_from_vk(int(event->code - INPUT_KEY_DOWN));
  if (!scan) return mode_key(event);
  const uint8_t keys = g_game.modifier_keys;
  const bool ctrl = keys & 4;
  // While the menu is open the key is still consumed, but no chat opens.
  if (bound(scan, KEYMAP_BCHAT)) {
    if (!game_menu_is_open()) chat_open();
    return 1;
  }
  if (bound(scan, KEYMAP_INFO)) {
    if (g_game.game_mode) g_game.game_mode->show_side_stats();
    return 1;
  }
  if (modal_window_open()) return mode_key(event);
  for (int n = 0; n < 10; ++n)
    if (bound(scan, KEYMAP_G0 + n)) {
      if (ctrl) set_unit_group(n, keys);
      else select_unit_group(n, keys);
      return 1;
    }
  FIELD_VIEW& v = g_field_view;
  if (bound(scan, KEYMAP_LA)) {
    if (v.last_alert_x != FIELD_POINT_NONE) centre_camera_on(v.last_alert_x, v.last_alert_y);
    return 1;
  }
  for (int n = 0; n < FIELD_BOOKMARKS; ++n)
    if (bound(scan, KEYMAP_L0 + n)) {
      // A bookmark holds the point at the middle of the view, not the camera position, so
      // recalling it centres correctly even if the view size has changed. An unset one has
      // FIELD_POINT_NONE in x; it moves nothing, yet the key counts as handled.
      int32_t* mark = v.bookmarks[n];
      if (ctrl) {
        mark[0] = v.camera_x + v.view_width / 2;
        mark[1] = v.camera_y + v.view_height / 2;
      } else if (mark[0] != FIELD_POINT_NONE) {
        centre_camera_on(mark[0], mark[1]);
      }
      return 1;
    }
  if (bound(scan, KEYMAP_NU)) {
    select_next_unit();
    return 1;
  }
  const struct {
    int action;
    int32_t page;
  } pages[] = {{KEYMAP_BRIEF, PAGE_BRIEFING}, {KEYMAP_QUIT, PAGE_QUIT}, {KEYMAP_SAVE, PAGE_SAVE}, {KEYMAP_LOAD, PAGE_LOAD}};
  for (const auto& p : pages)
    if (bound(scan, p.action)) {
      game_menu_open(p.page);
      return 1;
    }
  if (bound(scan, KEYMAP_PAUSE)) {
    // A local player number out of range falls back to entry 0, which keeps the table index valid.
    const uint8_t state = g_players[g_game.local_player < PLAYER_COUNT ? g_game.local_player : 0].state;
    if (state == PLAYER_HUMAN || state == PLAYER_COMPUTER) cmd_queue_pause();
    return 1;
  }
  return mode_key(event);
}

void confirm_exit_box(int32_t text_id) {
  close_message_box_by_tag(END_BOX_TAG);
  close_message_box_by_tag(EXIT_BOX_TAG);
  // Button 1 of this box reaches the input pump as a control event with the same tag, and the pump
  // then queues the local player's leave.
  open_message_box(EXIT_BOX_TAG, text_id, TEXT_LEAVE, g_game.network_play ? TEXT_STAY : 0, 1);
}

void game_menu_show() {
  if (!window_find_by_priority(MENU_Z)) game_menu_open(PAGE_FIRST);
}
