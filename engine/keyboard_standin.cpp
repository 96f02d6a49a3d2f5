// Stand-ins for the keyboard device's callbacks until the keyboard is built:
// they keep the keyboard's places in the init, play and done lists.
#include "engine/static_registration.h"

int keyboard_init() { return 1; }
int keyboard_poll() { return 1; }
int keyboard_done() { return 1; }

namespace {
StaticRegistration g_keyboard_init(LIST_POST_WINDOW, PRIORITY_KEYBOARD, callback_ptr(keyboard_init));
StaticRegistration g_keyboard_poll(LIST_TICK, PRIORITY_KEYBOARD, callback_ptr(keyboard_poll));
StaticRegistration g_keyboard_done(LIST_DONE, PRIORITY_KEYBOARD, callback_ptr(keyboard_done));
}  // namespace
