// Stand-in for the interface input pump until the hotkeys are built: events go to the
// windows, and the quit and menu keys that no window takes end the local player's game.
#include "controls/input_pump.h"

#include "engine/input/input.h"
#include "engine/input/keyboard.h"
#include "engine/input/keymap.h"
#include "game/game_state.h"
#include "interface/window_manager.h"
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

// A key that no window took: quit and menu leave the game until the menu exists.
void game_key(uint32_t vk) {
  const int scan = plat_scan_from_vk(int(vk));
  if (scan && (is_bound(scan, KEYMAP_QUIT) || is_bound(scan, KEYMAP_MENU))) remove_player(int(g_game.local_player));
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
      windows_control_event(event.code, event.x & 255, event.x >> 8, event.y);
    } else {
      windows_mouse_event(&event);
    }
  }
  edge_scroll();
}
