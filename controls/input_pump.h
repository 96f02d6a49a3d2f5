// The interface input step of every frame, the global hotkeys and the small windows and
// texts they share with the game modes.
#pragma once
#include <cstdint>

struct INPUT_EVENT;

// Reads the modifier keys, refreshes the selection summary, scrolls at the screen edges,
// lets the command mode keep its buttons, then routes every waiting event: control
// notifications to the windows and then the command mode, keys to the windows and then
// the hotkeys, mouse events to the window under the pointer.
void interface_input_pump();
// A key-down of an action's key that no window took; 1 when handled.
int global_hotkeys(const INPUT_EVENT* event);
// Opens the modal exit box 'mbCE' with that interface text (closing an open 'mbUE' and
// 'mbCE' first): one button in single play, leave and stay in network play.
void confirm_exit_box(int32_t text_id);
// Opens the in-game menu on its first page unless a window of its z is open.
void game_menu_show();
// The hint of a bottom-panel control whose hint id is -1: the command mode writes it;
// empty for any other.
char* panel_hint_text(int32_t first, int32_t hint_id, uint32_t region_tag, int32_t value, char* buffer);
