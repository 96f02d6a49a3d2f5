// The system keyboard as a device: acquired while its window has the keyboard focus,
// read as a 256-byte state indexed by scan code (bit 7 set while a key is held).
#pragma once
#include <cstdint>
#include "platform/display/window.h"

struct plat_keyboard;

// Result codes of keyboard calls.
enum : int32_t {
  KEYBOARD_OK = 0,
  KEYBOARD_ERROR = -1,           // bad argument, or the device cannot be had now
  KEYBOARD_INPUT_LOST = -2,      // the device lost its acquisition since the last read
  KEYBOARD_NOT_ACQUIRED = -3,    // the device is not acquired
};
// Cooperative flags; this device supports only non-exclusive foreground use.
enum : uint32_t { KEYBOARD_COOP_NONEXCLUSIVE = 0x02, KEYBOARD_COOP_FOREGROUND = 0x04 };

constexpr int KEYBOARD_STATE_SIZE = 256;

// Creates the keyboard device; null when it cannot be made.
plat_keyboard* plat_keyboard_create();
// Binds the device to a window. Only non-exclusive foreground use is accepted: the
// device then reads only while that window has the keyboard focus. A null window
// stands for every window of this process. KEYBOARD_ERROR for a dead window or
// other flags.
int32_t plat_keyboard_set_cooperative(plat_keyboard* keyboard, plat_hwnd window, uint32_t flags);
// Acquires the device: KEYBOARD_ERROR while its window lacks the focus.
int32_t plat_keyboard_acquire(plat_keyboard* keyboard);
int32_t plat_keyboard_unacquire(plat_keyboard* keyboard);
// Fills state (256 bytes, indexed by set-1 scan code, 0x80 added for keys sent with
// the 0xE0 prefix) from the keys held now. KEYBOARD_INPUT_LOST once when the window
// lost the focus since it was acquired (the device is then unacquired),
// KEYBOARD_NOT_ACQUIRED afterwards; state is left alone on failure.
int32_t plat_keyboard_get_state(plat_keyboard* keyboard, uint8_t* state);
// Unacquires and frees the device; null is ignored.
void plat_keyboard_release(plat_keyboard* keyboard);

// Scan-code index (as in the state) of a virtual key with its left/right variant,
// 0 for keys outside the key table.
int plat_keyboard_index_of_vk(int vk);

