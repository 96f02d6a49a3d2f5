// Stand-in for the interface input pump until the hotkeys are built: events go to the
// windows, and the quit and menu keys that no window takes queue the local player's leave.
#include "controls/input_pump.h"

#include "controls/game_menu.h"

#include "engine/input/input.h"
#include "engine/input/keyboard.h"
#include "engine/input/keymap.h"
#include "game/game_state.h"
#include "interface/windows/window_manager.h"
#include "platform/display/virtual_keys.h"
#include "world/players/players.h"

namespace {

constexpr int EXTENDED = 0x80;   // the key-state index of a key sent with the 0xE0 prefix

uint8_t read_modifier_keys() {
  uint8_t keys = 0;
  if (key_held(SCAN_LEFT_SHIFT) || key_held(SCAN_RIGHT_SHIFT)) keys |= 1;
  if (key_held(SCAN_LEFT_ALT) || key_held(SCAN_LEFT_ALT | EXTENDED)) keys |= 2;
  if (key_held(SCAN_LEFT_CONTROL) || key_held(SCAN_LEFT_CONTROL | EXTENDED)) keys |= 4;
  return keys;
}

bool is_bound(int scan, int action) {
  const uint8_t key = g_key_bindings[action].key;
  return key != 0 && key == scan;
}

constexpr uint32_t EXIT_BOX_TAG = make_tag("mbCE");

// Whether a modal window is open: the first window flagged modal, from the top, lies
// above the field.
bool modal_window_open() {
  for (const WINDOW* w = g_window_manager.top_window; w; w = w->below)
    if (w->modal) return w->z > 0;
  return false;
}

// A key that no window took: quit and menu queue the leave command until the menu exists;
// the briefing key opens the menu's briefing page. While a modal window is open the
// game's keys do nothing (its own keys answer it).
void game_key(uint32_t vk) {
  const int scan = plat_scan_from_vk(int(vk));
  if (!scan || modal_window_open()) return;
  if (is_bound(scan, KEYMAP_QUIT) || is_bound(scan, KEYMAP_MENU))
    local_player_leave();
  else if (is_bound(scan, KEYMAP_BRIEF))
    game_menu_open(8);
}

// A control event that no window took: the exit box's first button queues the leave.
void game_control(uint32_t tag, int32_t id) {
  if (tag == EXIT_BOX_TAG && id == 1) local_player_leave();
}

}  // namespace

void interface_input_pump() {
  g_game.modifier_keys = read_modifier_keys();
  INPUT_EVENT event;
  while (input_event_pop(&event, 1)) {
    if (event.id == INPUT_ID_KEYBOARD) {
      if (windows_key(&event)) continue;
      if (event.code >= INPUT_KEY_DOWN && event.code < INPUT_KEY_UP) game_key(event.code - INPUT_KEY_DOWN);
    } else if (event.id == INPUT_ID_CONTROL) {
      if (!windows_control_event(event.code, event.x & 255, event.x >> 8, event.y)) game_control(event.code, event.x & 255);
    } else {
      windows_mouse_event(&event);
    }
  }
  edge_scroll();
}
