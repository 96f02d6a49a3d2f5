// The launcher's sound device: open with the mono fallback, close, slot reset and release.
#include "launcher/sound_device.h"

#include <cstdlib>

#include "launcher/launcher_settings.h"
#include "launcher/sound_device_test_seam.h"

// Owns the one sound device record that g_sound_device publishes. Construction must come first,
// because it sets that pointer, which slot release checks. Opening builds the device, the primary
// buffer and the slot array in turn, and a failure goes through fail_open, which closes whatever
// was built. Closing tears down in reverse order and nulls what it releases, so it can be
// repeated.
SOUND_DEVICE* g_sound_device = nullptr;

namespace {

SOUND_DEVICE g_device;

constexpr int PRIMARY_RATE = 22050;
constexpr int PRIMARY_BITS = 16;

bool g_refuse_slots = false;   // the test seam's out-of-memory slot allocation

void close_at_exit() { sound_device_close(); }

SOUND_DEVICE_SLOT* allocate_slots(int count) {
  if (g_refuse_slots) return nullptr;
  return static_cast<SOUND_DEVICE_SLOT*>(std::calloc(count, sizeof(SOUND_DEVICE_SLOT)));
}

// Releases what an open left behind and records why it failed.
int fail_open(int32_t error_code) {
  // Closing leaves last_result alone, so the platform result of the failed call can still be read
  // beside error_code.
  sound_device_close();
  g_device.error_code = error_code;
  return 0;
}

}  // namespace

void sound_device_construct() {
  // Overwrites the record without releasing anything, so it must run before the first open.
  g_device = SOUND_DEVICE{};
  g_device.master_volume = 0;
  g_device.master_floor = -10000;
  g_sound_device = &g_device;
  std::atexit(close_at_exit);
}

// Overwrites buffer without releasing it, so it is only for slots that hold none, such as freshly
// allocated ones.
void sound_slot_init(SOUND_DEVICE_SLOT* slot) {
  slot->sample = nullptr;
  slot->volume = -10000;
  slot->pan = 0;
  slot->cutoff_volume = -10000;
  slot->buffer = nullptr;
}

void sound_slot_release(SOUND_DEVICE_SLOT* slot) {
  if (!g_sound_device || !g_sound_device->sound) return;
  if (slot->buffer) {
    plat_sound_stop(slot->buffer);
    plat_sound_release_buffer(slot->buffer);
    slot->buffer = nullptr;
  }
  slot->sample = nullptr;
}

void sound_device_close() {
  if (g_device.slots) {
    // Slots go before the device: sound_slot_release does nothing once g_device.sound is null, and
    // their buffers would be left behind.
    for (int i = 0; i < g_device.slot_count; ++i) sound_slot_release(&g_device.slots[i]);
    std::free(g_device.slots);
    g_device.slots = nullptr;
  }
  g_device.slot_count = 0;
  if (g_device.primary) {
    plat_sound_release_buffer(g_device.primary);
    g_device.primary = nullptr;
  }
  if (g_device.sound) {
    plat_sound_release(g_device.sound);
    g_device.sound = nullptr;
  }
}

int sound_device_open(plat_hwnd window, int slot_count) {
  sound_device_close();
  g_device.error_code = 0;
  g_device.reverse_pan = 0;   // read again by the start-up once the device is open
  plat_sound* sound = nullptr;
  g_device.last_result = plat_sound_create(&sound);
  if (g_device.last_result != SOUND_OK || !sound) {
    // Released here because g_device.sound is not set yet, so the close inside fail_open would not
    // see it.
    if (sound) plat_sound_release(sound);
    return fail_open(SOUND_DEVICE_NOT_CREATED);
  }
  g_device.sound = sound;
  g_device.last_result = plat_sound_set_cooperative(sound, window, SOUND_COOP_PRIORITY);
  if (g_device.last_result != SOUND_OK) return fail_open(SOUND_DEVICE_COOPERATIVE_REFUSED);
  g_device.last_result = plat_sound_create_primary(sound, &g_device.primary);
  if (g_device.last_result != SOUND_OK || !g_device.primary) return fail_open(SOUND_DEVICE_NO_PRIMARY);
  // Stereo when the device takes it, else mono; the mono answer does not matter.
  if (plat_sound_set_format(g_device.primary, 2, PRIMARY_RATE, PRIMARY_BITS) != SOUND_OK)
    plat_sound_set_format(g_device.primary, 1, PRIMARY_RATE, PRIMARY_BITS);
  plat_sound_play(g_device.primary, SOUND_PLAY_LOOPING);

  // A request for 40 slots becomes 32 and one for -3 becomes 0; with 0 no array is allocated and
  // the open still succeeds.
  if (slot_count < 0) slot_count = 0;
  if (slot_count > SOUND_DEVICE_MAX_SLOTS) slot_count = SOUND_DEVICE_MAX_SLOTS;
  if (slot_count > 0) {
    g_device.slots = allocate_slots(slot_count);
    if (!g_device.slots) return fail_open(SOUND_DEVICE_NO_SLOTS);
    for (int i = 0; i < slot_count; ++i) sound_slot_init(&g_device.slots[i]);
  }
  // Set last, so slot_count stays 0 until the array exists and its slots are initialised.
  g_device.slot_count = slot_count;
  return 1;
}

void sound_device_start(plat_hwnd window) {
  const int channels = launcher_setting_get_int(str_load_format(TEXT_SOUND_CHANNELS), 16);
  if (sound_device_open(window, channels))
    g_device.reverse_pan = launcher_setting_get_int(str_load_format(TEXT_REVERSE_PAN), 0);
}

// Stays in force until called with 0; meanwhile an open that asks for at least one slot ends with
// SOUND_DEVICE_NO_SLOTS.
void sound_device_test_refuse_slots(int refuse) { g_refuse_slots = refuse != 0; }
