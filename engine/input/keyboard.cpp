// The keyboard device's list callbacks and the key state they fill.
#include "engine/input/keyboard.h"

#include <cstring>

#include "engine/module/module_globals.h"
#include "engine/module/static_registration.h"
#include "platform/display/keyboard.h"

uint8_t g_key_state[KEY_STATE_SIZE];

namespace {

plat_keyboard* g_keyboard = nullptr;

bool lost(int32_t result) { return result == KEYBOARD_INPUT_LOST || result == KEYBOARD_NOT_ACQUIRED; }

}  // namespace

int keyboard_init() {
  keyboard_done();   // a second init never leaks the first device
  g_keyboard = plat_keyboard_create();
  if (!g_keyboard) return 0;
  if (plat_keyboard_set_cooperative(g_keyboard, module_window(),
                                    KEYBOARD_COOP_NONEXCLUSIVE | KEYBOARD_COOP_FOREGROUND) != KEYBOARD_OK) {
    keyboard_done();
    return 0;
  }
  plat_keyboard_acquire(g_keyboard);   // without the focus it is acquired by a later poll
  return 1;
}

int keyboard_poll() {
  int32_t result = g_keyboard ? plat_keyboard_get_state(g_keyboard, g_key_state) : KEYBOARD_ERROR;
  // One acquire per poll: a device that is lost again at once waits for the next poll.
  if (lost(result)) {
    result = plat_keyboard_acquire(g_keyboard) == KEYBOARD_OK ? plat_keyboard_get_state(g_keyboard, g_key_state)
                                                              : KEYBOARD_ERROR;
  }
  if (result != KEYBOARD_OK) std::memset(g_key_state, 0, sizeof g_key_state);
  return 1;
}

int keyboard_done() {
  if (g_keyboard) {
    plat_keyboard_unacquire(g_keyboard);
    plat_keyboard_release(g_keyboard);
  }
  g_keyboard = nullptr;
  return 1;
}

namespace {
StaticRegistration g_keyboard_init(LIST_POST_WINDOW, PRIORITY_KEYBOARD, callback_ptr(keyboard_init));
StaticRegistration g_keyboard_poll(LIST_TICK, PRIORITY_KEYBOARD, callback_ptr(keyboard_poll));
StaticRegistration g_keyboard_done(LIST_DONE, PRIORITY_KEYBOARD, callback_ptr(keyboard_done));
}  // namespace
