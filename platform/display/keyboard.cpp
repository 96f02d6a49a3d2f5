// The keyboard device over SDL's keyboard state: foreground acquisition and the
// scan-code state that the key map files index.
#include "platform/display/keyboard.h"

#include <SDL.h>

#include <cstring>
#include <new>

#include "platform/display/virtual_keys.h"
#include "platform/display/window_internal.h"
#include "platform/display/display_test_seam.h"

// Turns SDL's live key array into a state indexed by scan code, but only while the device is
// acquired and its window has the focus. A device must be made cooperative first and acquired
// second; a read that finds the focus gone drops the acquisition, so the caller has to acquire
// again. The test overrides for focus and keys are file-wide, so they apply to every device at
// once.
struct plat_keyboard {
  plat_hwnd window = nullptr;   // null: any window of this process
  bool cooperative = false;     // set_cooperative succeeded
  bool acquired = false;
};

namespace {

int g_test_focus = -1;
bool g_test_keys_used = false;
uint8_t g_test_keys[SDL_NUM_SCANCODES];
int g_fail_create = 0;

// The test override wins over SDL. With no bound window, the focused SDL window must map to a
// platform window; a bound one must be alive before its SDL window is compared.
bool window_has_focus(const plat_keyboard* keyboard) {
  if (g_test_focus >= 0) return g_test_focus != 0;
  SDL_Window* focused = SDL_GetKeyboardFocus();
  if (!focused) return false;
  if (!keyboard->window) return plat_window_for_sdl_id(SDL_GetWindowID(focused)) != nullptr;
  return plat_window_alive(keyboard->window) && plat_window_sdl(keyboard->window) == focused;
}

// State index of an SDL scancode, 0 when the key is not in the table.
int state_index(int scancode) {
  int extended = 0;
  const int scan = plat_scan_from_sdl_scancode(scancode, &extended);
  if (scan == 0) return 0;
  // Right control (scan 0x1D, extended) gives 0x9D, left control 0x1D.
  return (scan & 0x7F) | (extended ? 0x80 : 0);
}

}  // namespace

plat_keyboard* plat_keyboard_create() {
  if (g_fail_create) return nullptr;
  return new (std::nothrow) plat_keyboard();
}

int32_t plat_keyboard_set_cooperative(plat_keyboard* keyboard, plat_hwnd window, uint32_t flags) {
  if (!keyboard) return KEYBOARD_ERROR;
  if (flags != (KEYBOARD_COOP_NONEXCLUSIVE | KEYBOARD_COOP_FOREGROUND)) return KEYBOARD_ERROR;
  if (window && !plat_window_alive(window)) return KEYBOARD_ERROR;
  keyboard->window = window;
  keyboard->cooperative = true;
  // Rebinding drops the acquisition, so the focus is checked again for the new window.
  keyboard->acquired = false;
  return KEYBOARD_OK;
}

int32_t plat_keyboard_acquire(plat_keyboard* keyboard) {
  if (!keyboard || !keyboard->cooperative) return KEYBOARD_ERROR;
  if (!window_has_focus(keyboard)) return KEYBOARD_ERROR;
  keyboard->acquired = true;
  return KEYBOARD_OK;
}

int32_t plat_keyboard_unacquire(plat_keyboard* keyboard) {
  if (!keyboard) return KEYBOARD_ERROR;
  keyboard->acquired = false;
  return KEYBOARD_OK;
}

int32_t plat_keyboard_get_state(plat_keyboard* keyboard, uint8_t* state) {
  if (!keyboard || !state) return KEYBOARD_ERROR;
  if (!keyboard->acquired) return KEYBOARD_NOT_ACQUIRED;
  if (!window_has_focus(keyboard)) {
    keyboard->acquired = false;
    return KEYBOARD_INPUT_LOST;
  }
  int count = 0;
  // Once a test key was set, the test array replaces the real keyboard completely.
  const uint8_t* held = g_test_keys_used ? g_test_keys : SDL_GetKeyboardState(&count);
  if (g_test_keys_used) count = SDL_NUM_SCANCODES;
  std::memset(state, 0, KEYBOARD_STATE_SIZE);
  for (int scancode = 0; held && scancode < count && scancode < SDL_NUM_SCANCODES; ++scancode) {
    if (!held[scancode]) continue;
    const int index = state_index(scancode);
    // Two SDL keys can share an index, so a key that is up must not clear it.
    if (index) state[index] = 0x80;
  }
  return KEYBOARD_OK;
}

void plat_keyboard_release(plat_keyboard* keyboard) { delete keyboard; }

int plat_keyboard_index_of_vk(int vk) {
  if (vk == 0) return 0;
  // Generic shift, control and alt find nothing here: the table's sided values are left or right.
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
    if (plat_vk_sided_from_sdl_scancode(scancode) == vk) return state_index(scancode);
  return 0;
}

void plat_keyboard_test_focus(int focus) { g_test_focus = focus < 0 ? -1 : (focus ? 1 : 0); }

void plat_keyboard_test_key(int vk, int down) {
  if (!g_test_keys_used) {
    // A reset only drops the flag, so keys left from an earlier test are wiped here.
    std::memset(g_test_keys, 0, sizeof g_test_keys);
    g_test_keys_used = true;
  }
  // No early exit: a virtual key on two keys, such as return, sets both.
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
    if (vk != 0 && plat_vk_sided_from_sdl_scancode(scancode) == vk) g_test_keys[scancode] = down ? 1 : 0;
}

void plat_keyboard_test_fail_create(int fail) { g_fail_create = fail; }

void plat_keyboard_test_reset() {
  g_test_focus = -1;
  g_test_keys_used = false;
  g_fail_create = 0;
}
