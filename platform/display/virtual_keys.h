// Virtual-key numbers and keyboard scan codes of a standard 104-key keyboard, and
// their mapping from SDL scancodes. The numbers are the ones key messages and the
// key map files carry.
#pragma once
#include <cstdint>

enum : int {
  KEY_BACK = 0x08, KEY_TAB = 0x09, KEY_RETURN = 0x0D,
  KEY_SHIFT = 0x10, KEY_CONTROL = 0x11, KEY_ALT = 0x12, KEY_PAUSE = 0x13, KEY_CAPS_LOCK = 0x14,
  KEY_ESCAPE = 0x1B, KEY_SPACE = 0x20,
  KEY_PAGE_UP = 0x21, KEY_PAGE_DOWN = 0x22, KEY_END = 0x23, KEY_HOME = 0x24,
  KEY_LEFT = 0x25, KEY_UP = 0x26, KEY_RIGHT = 0x27, KEY_DOWN = 0x28,
  KEY_PRINT_SCREEN = 0x2C, KEY_INSERT = 0x2D, KEY_DELETE = 0x2E,
  // Digits and letters are their ASCII codes.
  KEY_0 = 0x30, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
  KEY_A = 0x41, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
  KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
  KEY_LEFT_WINDOWS = 0x5B, KEY_RIGHT_WINDOWS = 0x5C, KEY_APPLICATION = 0x5D,
  KEY_NUMPAD_0 = 0x60, KEY_NUMPAD_1, KEY_NUMPAD_2, KEY_NUMPAD_3, KEY_NUMPAD_4,
  KEY_NUMPAD_5, KEY_NUMPAD_6, KEY_NUMPAD_7, KEY_NUMPAD_8, KEY_NUMPAD_9,
  KEY_NUMPAD_MULTIPLY = 0x6A, KEY_NUMPAD_ADD = 0x6B, KEY_NUMPAD_SEPARATOR = 0x6C,
  KEY_NUMPAD_SUBTRACT = 0x6D, KEY_NUMPAD_DECIMAL = 0x6E, KEY_NUMPAD_DIVIDE = 0x6F,
  KEY_F1 = 0x70, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
  KEY_NUM_LOCK = 0x90, KEY_SCROLL_LOCK = 0x91,
  KEY_LEFT_SHIFT = 0xA0, KEY_RIGHT_SHIFT = 0xA1, KEY_LEFT_CONTROL = 0xA2, KEY_RIGHT_CONTROL = 0xA3,
  KEY_LEFT_ALT = 0xA4, KEY_RIGHT_ALT = 0xA5,
  // Punctuation keys, named after their US-layout unshifted character.
  KEY_SEMICOLON = 0xBA, KEY_EQUALS = 0xBB, KEY_COMMA = 0xBC, KEY_MINUS = 0xBD, KEY_PERIOD = 0xBE,
  KEY_SLASH = 0xBF, KEY_GRAVE = 0xC0, KEY_LEFT_BRACKET = 0xDB, KEY_BACKSLASH = 0xDC,
  KEY_RIGHT_BRACKET = 0xDD, KEY_APOSTROPHE = 0xDE, KEY_EXTRA_BACKSLASH = 0xE2,
};

// Virtual key of an SDL scancode as key messages carry it (shift, control and alt
// as the generic KEY_SHIFT, KEY_CONTROL, KEY_ALT); 0 for keys outside the table.
int plat_vk_from_sdl_scancode(int scancode);
// The same, but with the left/right variant for shift, control and alt.
int plat_vk_sided_from_sdl_scancode(int scancode);
// Set-1 scan code of an SDL scancode (0 when unknown); *extended (may be null)
// receives 1 for the keys sent with the 0xE0 prefix. Pause counts as extended 0x45
// and Num Lock as plain 0x45, so scan | extended << 7 gives distinct key indices.
int plat_scan_from_sdl_scancode(int scancode, int* extended);
// Character a key gives on the US layout with the given shift and caps-lock state;
// 0 for keys without one.
int plat_char_from_vk(int vk, int shift, int caps_lock);
// Key-state index (set-1 scan code | extended << 7) of a virtual key, as the key map
// binds keys; the main-block key where two keys send the same virtual key; 0 when unknown.
int plat_scan_from_vk(int vk);
// The virtual key of a key-state index (the inverse of plat_scan_from_vk, generic shift,
// control and alt); 0 when unknown.
int plat_vk_from_scan(int scan);
