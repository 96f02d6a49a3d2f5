// The keyboard device of the game module: opened on init pass 2, polled every play
// call into the key state, released on the done list.
#pragma once
#include <cstdint>

constexpr int KEY_STATE_SIZE = 256;

// Scan codes of the keys the toolkit reads from the key state.
enum : int {
  SCAN_ESCAPE = 0x01,
  SCAN_LEFT_SHIFT = 0x2A,
  SCAN_RIGHT_SHIFT = 0x36,
  SCAN_LEFT_CONTROL = 0x1D,
  SCAN_LEFT_ALT = 0x38,
  SCAN_UP = 0xC8,
  SCAN_LEFT = 0xCB,
  SCAN_RIGHT = 0xCD,
  SCAN_DOWN = 0xD0,
};

// The keyboard state by scan code, bit 7 set while the key is held; all zero when
// it cannot be read.
extern uint8_t g_key_state[KEY_STATE_SIZE];

// Whether the key of a scan code was held at the last poll.
inline bool key_held(int scan) { return scan >= 0 && scan < KEY_STATE_SIZE && (g_key_state[scan] & 0x80) != 0; }

// Opens the device on the launcher's window (non-exclusive, foreground) and tries
// to acquire it; 0 when the device cannot be opened, which refuses the module.
int keyboard_init();
// Reads the state; a device that lost its acquisition is acquired again once and
// read again; any failure leaves the state all zero. Always 1.
int keyboard_poll();
// Unacquires and releases the device. Always 1.
int keyboard_done();
