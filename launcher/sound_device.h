// The launcher's sound device: opened once, kept across module switches.
#pragma once
#include "common/sound_device.h"

// Error codes the launcher sets (the game module's channel operations use 4 to 10).
enum : int32_t {
  SOUND_DEVICE_NOT_CREATED = 1,
  SOUND_DEVICE_COOPERATIVE_REFUSED = 2,
  SOUND_DEVICE_NO_PRIMARY = 3,
  SOUND_DEVICE_NO_SLOTS = 11,   // the slot array could not be allocated
};

constexpr int SOUND_DEVICE_MAX_SLOTS = 32;

// The device, published at construction.
extern SOUND_DEVICE* g_sound_device;

// Static construction: everything 0, master floor -10000; closes again at exit.
void sound_device_construct();
// Opens the device for the window with slot_count slots (kept within 0..32). 1 on
// success; 0 with the error code set and everything closed.
int sound_device_open(plat_hwnd window, int slot_count);
// Releases slots, primary buffer and device; nothing when closed.
void sound_device_close();
void sound_slot_init(SOUND_DEVICE_SLOT* slot);
// Stops and releases the slot's buffer and frees the slot; nothing without a device.
void sound_slot_release(SOUND_DEVICE_SLOT* slot);
// Start-up: opens with the sound-channel setting and, when that worked, reads the
// reverse-pan setting.
void sound_device_start(plat_hwnd window);
