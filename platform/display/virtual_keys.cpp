// The key table: SDL scancodes to virtual keys and set-1 scan codes, and the US-layout characters of keys.
#include "platform/display/virtual_keys.h"

#include <SDL.h>

#include <array>

namespace {

// Translates keys between SDL scancodes, virtual keys and set-1 scan codes from one table. Lookups
// by SDL scancode go through an index built on first use, while the reverse lookups walk the table
// from the top, so the order of its rows decides which key answers for a code that two keys share.
// Unknown keys give 0 in both directions. Characters do not come from the table: they are worked
// out from the virtual key with shift and caps lock.
struct key_entry {
  int scancode;   // SDL scancode
  int vk;         // as key messages carry it
  int sided;      // left/right variant where one exists, else vk
  int scan;       // set-1 scan code
  int extended;   // sent with the 0xE0 prefix
};

// Rules for a new row: its SDL scancode must not be in the table yet, its scan code must stay
// below 0x80 because bit 7 carries the extended flag in combined codes, and where two keys send
// one virtual key the preferred one comes first. So return stands before keypad enter, and left
// shift before right shift.
constexpr key_entry KEYS[] = {
  {SDL_SCANCODE_ESCAPE, KEY_ESCAPE, KEY_ESCAPE, 0x01, 0},
  {SDL_SCANCODE_F1, KEY_F1, KEY_F1, 0x3B, 0},
  {SDL_SCANCODE_F2, KEY_F2, KEY_F2, 0x3C, 0},
  {SDL_SCANCODE_F3, KEY_F3, KEY_F3, 0x3D, 0},
  {SDL_SCANCODE_F4, KEY_F4, KEY_F4, 0x3E, 0},
  {SDL_SCANCODE_F5, KEY_F5, KEY_F5, 0x3F, 0},
  {SDL_SCANCODE_F6, KEY_F6, KEY_F6, 0x40, 0},
  {SDL_SCANCODE_F7, KEY_F7, KEY_F7, 0x41, 0},
  {SDL_SCANCODE_F8, KEY_F8, KEY_F8, 0x42, 0},
  {SDL_SCANCODE_F9, KEY_F9, KEY_F9, 0x43, 0},
  {SDL_SCANCODE_F10, KEY_F10, KEY_F10, 0x44, 0},
  {SDL_SCANCODE_F11, KEY_F11, KEY_F11, 0x57, 0},
  {SDL_SCANCODE_F12, KEY_F12, KEY_F12, 0x58, 0},
  {SDL_SCANCODE_PRINTSCREEN, KEY_PRINT_SCREEN, KEY_PRINT_SCREEN, 0x37, 1},
  {SDL_SCANCODE_SCROLLLOCK, KEY_SCROLL_LOCK, KEY_SCROLL_LOCK, 0x46, 0},
  {SDL_SCANCODE_PAUSE, KEY_PAUSE, KEY_PAUSE, 0x45, 1},

  {SDL_SCANCODE_GRAVE, KEY_GRAVE, KEY_GRAVE, 0x29, 0},
  {SDL_SCANCODE_1, KEY_1, KEY_1, 0x02, 0},
  {SDL_SCANCODE_2, KEY_2, KEY_2, 0x03, 0},
  {SDL_SCANCODE_3, KEY_3, KEY_3, 0x04, 0},
  {SDL_SCANCODE_4, KEY_4, KEY_4, 0x05, 0},
  {SDL_SCANCODE_5, KEY_5, KEY_5, 0x06, 0},
  {SDL_SCANCODE_6, KEY_6, KEY_6, 0x07, 0},
  {SDL_SCANCODE_7, KEY_7, KEY_7, 0x08, 0},
  {SDL_SCANCODE_8, KEY_8, KEY_8, 0x09, 0},
  {SDL_SCANCODE_9, KEY_9, KEY_9, 0x0A, 0},
  {SDL_SCANCODE_0, KEY_0, KEY_0, 0x0B, 0},
  {SDL_SCANCODE_MINUS, KEY_MINUS, KEY_MINUS, 0x0C, 0},
  {SDL_SCANCODE_EQUALS, KEY_EQUALS, KEY_EQUALS, 0x0D, 0},
  {SDL_SCANCODE_BACKSPACE, KEY_BACK, KEY_BACK, 0x0E, 0},

  {SDL_SCANCODE_TAB, KEY_TAB, KEY_TAB, 0x0F, 0},
  {SDL_SCANCODE_Q, KEY_Q, KEY_Q, 0x10, 0},
  {SDL_SCANCODE_W, KEY_W, KEY_W, 0x11, 0},
  {SDL_SCANCODE_E, KEY_E, KEY_E, 0x12, 0},
  {SDL_SCANCODE_R, KEY_R, KEY_R, 0x13, 0},
  {SDL_SCANCODE_T, KEY_T, KEY_T, 0x14, 0},
  {SDL_SCANCODE_Y, KEY_Y, KEY_Y, 0x15, 0},
  {SDL_SCANCODE_U, KEY_U, KEY_U, 0x16, 0},
  {SDL_SCANCODE_I, KEY_I, KEY_I, 0x17, 0},
  {SDL_SCANCODE_O, KEY_O, KEY_O, 0x18, 0},
  {SDL_SCANCODE_P, KEY_P, KEY_P, 0x19, 0},
  {SDL_SCANCODE_LEFTBRACKET, KEY_LEFT_BRACKET, KEY_LEFT_BRACKET, 0x1A, 0},
  {SDL_SCANCODE_RIGHTBRACKET, KEY_RIGHT_BRACKET, KEY_RIGHT_BRACKET, 0x1B, 0},
  {SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH, KEY_BACKSLASH, 0x2B, 0},
  {SDL_SCANCODE_NONUSHASH, KEY_BACKSLASH, KEY_BACKSLASH, 0x2B, 0},

  {SDL_SCANCODE_CAPSLOCK, KEY_CAPS_LOCK, KEY_CAPS_LOCK, 0x3A, 0},
  {SDL_SCANCODE_A, KEY_A, KEY_A, 0x1E, 0},
  {SDL_SCANCODE_S, KEY_S, KEY_S, 0x1F, 0},
  {SDL_SCANCODE_D, KEY_D, KEY_D, 0x20, 0},
  {SDL_SCANCODE_F, KEY_F, KEY_F, 0x21, 0},
  {SDL_SCANCODE_G, KEY_G, KEY_G, 0x22, 0},
  {SDL_SCANCODE_H, KEY_H, KEY_H, 0x23, 0},
  {SDL_SCANCODE_J, KEY_J, KEY_J, 0x24, 0},
  {SDL_SCANCODE_K, KEY_K, KEY_K, 0x25, 0},
  {SDL_SCANCODE_L, KEY_L, KEY_L, 0x26, 0},
  {SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON, KEY_SEMICOLON, 0x27, 0},
  {SDL_SCANCODE_APOSTROPHE, KEY_APOSTROPHE, KEY_APOSTROPHE, 0x28, 0},
  {SDL_SCANCODE_RETURN, KEY_RETURN, KEY_RETURN, 0x1C, 0},

  {SDL_SCANCODE_LSHIFT, KEY_SHIFT, KEY_LEFT_SHIFT, 0x2A, 0},
  {SDL_SCANCODE_NONUSBACKSLASH, KEY_EXTRA_BACKSLASH, KEY_EXTRA_BACKSLASH, 0x56, 0},
  {SDL_SCANCODE_Z, KEY_Z, KEY_Z, 0x2C, 0},
  {SDL_SCANCODE_X, KEY_X, KEY_X, 0x2D, 0},
  {SDL_SCANCODE_C, KEY_C, KEY_C, 0x2E, 0},
  {SDL_SCANCODE_V, KEY_V, KEY_V, 0x2F, 0},
  {SDL_SCANCODE_B, KEY_B, KEY_B, 0x30, 0},
  {SDL_SCANCODE_N, KEY_N, KEY_N, 0x31, 0},
  {SDL_SCANCODE_M, KEY_M, KEY_M, 0x32, 0},
  {SDL_SCANCODE_COMMA, KEY_COMMA, KEY_COMMA, 0x33, 0},
  {SDL_SCANCODE_PERIOD, KEY_PERIOD, KEY_PERIOD, 0x34, 0},
  {SDL_SCANCODE_SLASH, KEY_SLASH, KEY_SLASH, 0x35, 0},
  {SDL_SCANCODE_RSHIFT, KEY_SHIFT, KEY_RIGHT_SHIFT, 0x36, 0},

  {SDL_SCANCODE_LCTRL, KEY_CONTROL, KEY_LEFT_CONTROL, 0x1D, 0},
  {SDL_SCANCODE_LGUI, KEY_LEFT_WINDOWS, KEY_LEFT_WINDOWS, 0x5B, 1},
  {SDL_SCANCODE_LALT, KEY_ALT, KEY_LEFT_ALT, 0x38, 0},
  {SDL_SCANCODE_SPACE, KEY_SPACE, KEY_SPACE, 0x39, 0},
  {SDL_SCANCODE_RALT, KEY_ALT, KEY_RIGHT_ALT, 0x38, 1},
  {SDL_SCANCODE_RGUI, KEY_RIGHT_WINDOWS, KEY_RIGHT_WINDOWS, 0x5C, 1},
  {SDL_SCANCODE_APPLICATION, KEY_APPLICATION, KEY_APPLICATION, 0x5D, 1},
  {SDL_SCANCODE_RCTRL, KEY_CONTROL, KEY_RIGHT_CONTROL, 0x1D, 1},

  {SDL_SCANCODE_INSERT, KEY_INSERT, KEY_INSERT, 0x52, 1},
  {SDL_SCANCODE_HOME, KEY_HOME, KEY_HOME, 0x47, 1},
  {SDL_SCANCODE_PAGEUP, KEY_PAGE_UP, KEY_PAGE_UP, 0x49, 1},
  {SDL_SCANCODE_DELETE, KEY_DELETE, KEY_DELETE, 0x53, 1},
  {SDL_SCANCODE_END, KEY_END, KEY_END, 0x4F, 1},
  {SDL_SCANCODE_PAGEDOWN, KEY_PAGE_DOWN, KEY_PAGE_DOWN, 0x51, 1},
  {SDL_SCANCODE_UP, KEY_UP, KEY_UP, 0x48, 1},
  {SDL_SCANCODE_LEFT, KEY_LEFT, KEY_LEFT, 0x4B, 1},
  {SDL_SCANCODE_DOWN, KEY_DOWN, KEY_DOWN, 0x50, 1},
  {SDL_SCANCODE_RIGHT, KEY_RIGHT, KEY_RIGHT, 0x4D, 1},

  {SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUM_LOCK, KEY_NUM_LOCK, 0x45, 0},
  {SDL_SCANCODE_KP_DIVIDE, KEY_NUMPAD_DIVIDE, KEY_NUMPAD_DIVIDE, 0x35, 1},
  {SDL_SCANCODE_KP_MULTIPLY, KEY_NUMPAD_MULTIPLY, KEY_NUMPAD_MULTIPLY, 0x37, 0},
  {SDL_SCANCODE_KP_MINUS, KEY_NUMPAD_SUBTRACT, KEY_NUMPAD_SUBTRACT, 0x4A, 0},
  {SDL_SCANCODE_KP_PLUS, KEY_NUMPAD_ADD, KEY_NUMPAD_ADD, 0x4E, 0},
  {SDL_SCANCODE_KP_ENTER, KEY_RETURN, KEY_RETURN, 0x1C, 1},
  {SDL_SCANCODE_KP_7, KEY_NUMPAD_7, KEY_NUMPAD_7, 0x47, 0},
  {SDL_SCANCODE_KP_8, KEY_NUMPAD_8, KEY_NUMPAD_8, 0x48, 0},
  {SDL_SCANCODE_KP_9, KEY_NUMPAD_9, KEY_NUMPAD_9, 0x49, 0},
  {SDL_SCANCODE_KP_4, KEY_NUMPAD_4, KEY_NUMPAD_4, 0x4B, 0},
  {SDL_SCANCODE_KP_5, KEY_NUMPAD_5, KEY_NUMPAD_5, 0x4C, 0},
  {SDL_SCANCODE_KP_6, KEY_NUMPAD_6, KEY_NUMPAD_6, 0x4D, 0},
  {SDL_SCANCODE_KP_1, KEY_NUMPAD_1, KEY_NUMPAD_1, 0x4F, 0},
  {SDL_SCANCODE_KP_2, KEY_NUMPAD_2, KEY_NUMPAD_2, 0x50, 0},
  {SDL_SCANCODE_KP_3, KEY_NUMPAD_3, KEY_NUMPAD_3, 0x51, 0},
  {SDL_SCANCODE_KP_0, KEY_NUMPAD_0, KEY_NUMPAD_0, 0x52, 0},
  {SDL_SCANCODE_KP_PERIOD, KEY_NUMPAD_DECIMAL, KEY_NUMPAD_DECIMAL, 0x53, 0},
  {SDL_SCANCODE_KP_COMMA, KEY_NUMPAD_SEPARATOR, KEY_NUMPAD_SEPARATOR, 0x7E, 0},
};

// Index from SDL scancode to table entry (-1 none), built once.
const std::array<int16_t, SDL_NUM_SCANCODES>& key_index() {
  // A function-local static is initialized once even when several threads make the first call
  // together; afterwards it is only read.
  static const std::array<int16_t, SDL_NUM_SCANCODES> index = [] {
    std::array<int16_t, SDL_NUM_SCANCODES> built;
    // Row 0 is a real key (escape), so an empty slot needs -1.
    built.fill(-1);
    // Writes without a range check, so each row's scancode must be below SDL_NUM_SCANCODES. Were a
    // scancode listed twice, the later row would win, unlike in the reverse lookups.
    for (size_t i = 0; i < sizeof KEYS / sizeof KEYS[0]; ++i) built[KEYS[i].scancode] = (int16_t)i;
    return built;
  }();
  return index;
}

const key_entry* find_key(int scancode) {
  // Checked before indexing, because callers may pass any integer. The result points into the
  // constant table, so nobody frees it.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return nullptr;
  const int i = key_index()[scancode];
  return i < 0 ? nullptr : &KEYS[i];
}

// Unshifted and shifted characters of the punctuation keys.
struct punctuation { int vk; char plain; char shifted; };
// Both backslash keys give the same pair of characters. The pairs are fixed to the US layout,
// whatever layout the user has set.
constexpr punctuation PUNCTUATION[] = {
  {KEY_SEMICOLON, ';', ':'}, {KEY_EQUALS, '=', '+'}, {KEY_COMMA, ',', '<'}, {KEY_MINUS, '-', '_'},
  {KEY_PERIOD, '.', '>'}, {KEY_SLASH, '/', '?'}, {KEY_GRAVE, '`', '~'}, {KEY_LEFT_BRACKET, '[', '{'},
  {KEY_BACKSLASH, '\\', '|'}, {KEY_RIGHT_BRACKET, ']', '}'}, {KEY_APOSTROPHE, '\'', '"'},
  {KEY_EXTRA_BACKSLASH, '\\', '|'},
};
// Indexed by the digit, starting at 0: shift and 2 give '@', shift and 0 give ')'.
constexpr char SHIFTED_DIGITS[] = ")!@#$%^&*(";

}  // namespace

// Gives the generic key that messages carry: both shift keys give KEY_SHIFT, and keypad enter
// gives KEY_RETURN.
int plat_vk_from_sdl_scancode(int scancode) {
  const key_entry* key = find_key(scancode);
  return key ? key->vk : 0;
}

// Tells left from right, which the keyboard device needs to find one particular key. Keys without
// sides give the same value as the generic lookup.
int plat_vk_sided_from_sdl_scancode(int scancode) {
  const key_entry* key = find_key(scancode);
  return key ? key->sided : 0;
}

int plat_scan_from_sdl_scancode(int scancode, int* extended) {
  const key_entry* key = find_key(scancode);
  // Written for unknown keys too, so the caller never reads a stale flag. The scan code is
  // returned without the flag in bit 7, unlike in plat_scan_from_vk.
  if (extended) *extended = key ? key->extended : 0;
  return key ? key->scan : 0;
}

int plat_char_from_vk(int vk, int shift, int caps_lock) {
  // Shift and caps lock cancel each other: either one alone gives a capital, both together a small
  // letter. A letter's virtual key serves as its own capital character, so 'Q' (0x51) becomes 'q'
  // (0x71).
  if (vk >= KEY_A && vk <= KEY_Z) return (shift != 0) != (caps_lock != 0) ? vk : vk - 'A' + 'a';
  // Caps lock does not affect digits, and an unshifted digit's virtual key is already its
  // character.
  if (vk >= KEY_0 && vk <= KEY_9) return shift ? SHIFTED_DIGITS[vk - KEY_0] : vk;
  // Keypad digits ignore shift.
  if (vk >= KEY_NUMPAD_0 && vk <= KEY_NUMPAD_9) return '0' + (vk - KEY_NUMPAD_0);
  switch (vk) {
    case KEY_BACK: return 0x08;
    case KEY_TAB: return 0x09;
    // Keypad enter ends up here too, as it shares this virtual key.
    case KEY_RETURN: return 0x0D;
    case KEY_ESCAPE: return 0x1B;
    case KEY_SPACE: return ' ';
    case KEY_NUMPAD_MULTIPLY: return '*';
    case KEY_NUMPAD_ADD: return '+';
    case KEY_NUMPAD_SUBTRACT: return '-';
    case KEY_NUMPAD_DECIMAL: return '.';
    case KEY_NUMPAD_DIVIDE: return '/';
    default: break;
  }
  // Only shift counts for punctuation; caps lock is ignored.
  for (const punctuation& p : PUNCTUATION)
    if (p.vk == vk) return shift ? p.shifted : p.plain;
  // Keys such as arrows and function keys have no character, and plat_translate_message then
  // queues nothing.
  return 0;
}

// Accepts generic and sided keys and returns the combined code with the extended flag in bit 7.
// Right control gives 0x1D | 0x80 = 0x9D; generic control meets the left key's row first and gives
// 0x1D.
int plat_scan_from_vk(int vk) {
  if (vk <= 0) return 0;
  // First entry wins: the main-block key of a virtual key that two keys send.
  for (const key_entry& key : KEYS)
    if (key.vk == vk || key.sided == vk) return key.scan | key.extended << 7;
  return 0;
}

// Takes the combined form, so 0x45 is num lock and 0xC5 is pause. The side is lost on the way:
// 0x9D gives generic control, which plat_scan_from_vk turns into 0x1D.
int plat_vk_from_scan(int scan) {
  if (scan <= 0) return 0;
  for (const key_entry& key : KEYS)
    if ((key.scan | key.extended << 7) == scan) return key.vk;
  return 0;
}
