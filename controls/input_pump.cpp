// The interface input step: modifier keys, the frame's upkeep, then every waiting event
// to the windows, the command mode or the hotkeys.
#include "controls/input_pump.h"

#include "controls/modes/command_mode.h"
#include "controls/selection.h"
#include "engine/input/input.h"
#include "engine/input/keyboard.h"
#include "game/game_state.h"
#include "interface/windows/window_manager.h"
#include "platform/display/virtual_keys.h"

namespace {

constexpr int EXTENDED = 0x80;   // the key-state index of a key sent with the 0xE0 prefix
constexpr uint32_t EXIT_BOX_TAG = make_tag("mbCE");
constexpr uint32_t PANEL_TAG = make_tag("PANL");

uint8_t read_modifier_keys() {
  uint8_t keys = 0;
  if (key_held(SCAN_LEFT_SHIFT) || key_held(SCAN_RIGHT_SHIFT)) keys |= 1;
  if (key_held(SCAN_LEFT_ALT) || key_held(SCAN_LEFT_ALT | EXTENDED)) keys |= 2;
  if (key_held(SCAN_LEFT_CONTROL) || key_held(SCAN_LEFT_CONTROL | EXTENDED)) keys |= 4;
  return keys;
}

// A control event that no window took.
void control_event(uint32_t tag, int32_t id, int32_t notification, int32_t value) {
  if (tag == EXIT_BOX_TAG) {
    if (id == 1) local_player_leave();
    return;
  }
  if (g_game.command_mode) g_game.command_mode->command(tag, id, notification, value);
}

}  // namespace

void interface_input_pump() {
  g_game.modifier_keys = read_modifier_keys();
  selection_update_summary();
  edge_scroll();
  if (g_game.command_mode) g_game.command_mode->frame_update();
  INPUT_EVENT event;
  while (input_event_pop(&event, 1)) {
    if (event.id == INPUT_ID_KEYBOARD) {
      if (!windows_key(&event)) global_hotkeys(&event);
    } else if (event.id == INPUT_ID_CONTROL) {
      const int32_t id = event.x & 255, notification = event.x >> 8;
      if (!windows_control_event(event.code, id, notification, event.y))
        control_event(event.code, id, notification, event.y);
    } else {
      windows_mouse_event(&event);
    }
  }
}

char* panel_hint_text(int32_t, int32_t hint_id, uint32_t region_tag, int32_t value, char* buffer) {
  buffer[0] = 0;
  if (hint_id == -1 && region_tag == PANEL_TAG && g_game.command_mode)
    g_game.command_mode->hint_at(value, region_tag, buffer);
  return buffer;
}
