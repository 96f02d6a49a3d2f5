// The sound device: a software mixer on SDL audio with static mono buffers that
// play once or looping at their own volume and pan.
#pragma once
#include <cstdint>
#include "platform/window.h"

struct plat_sound;          // the device
struct plat_sound_buffer;   // the primary buffer or a secondary buffer

enum : int32_t {
  SOUND_OK = 0,
  SOUND_ERROR = -1,
  SOUND_BAD_FORMAT = -2,
  SOUND_NO_DEVICE = -3,
};
enum : uint32_t { SOUND_COOP_NORMAL = 1, SOUND_COOP_PRIORITY = 2 };
enum : uint32_t { SOUND_PLAY_LOOPING = 1 };
enum : uint32_t { SOUND_STATUS_PLAYING = 1, SOUND_STATUS_LOOPING = 4 };

// Opens the default output; *device is null on failure.
int32_t plat_sound_create(plat_sound** device);
int32_t plat_sound_set_cooperative(plat_sound* device, plat_hwnd window, uint32_t level);
// The primary buffer: its format is the device's mixing format.
int32_t plat_sound_create_primary(plat_sound* device, plat_sound_buffer** primary);
int32_t plat_sound_set_format(plat_sound_buffer* primary, int channels, int rate, int bits);
// A static secondary buffer of mono PCM (8 or 16 bits, any rate) of the given size in bytes.
int32_t plat_sound_create_buffer(plat_sound* device, int rate, int bits, uint32_t bytes,
                                 plat_sound_buffer** buffer);
// Duplicate: shares the data, has its own position, volume and pan.
int32_t plat_sound_duplicate(plat_sound* device, plat_sound_buffer* source, plat_sound_buffer** copy);
int32_t plat_sound_lock(plat_sound_buffer* buffer, uint32_t offset, uint32_t bytes,
                        void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2);
int32_t plat_sound_unlock(plat_sound_buffer* buffer, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
int32_t plat_sound_play(plat_sound_buffer* buffer, uint32_t flags);
int32_t plat_sound_stop(plat_sound_buffer* buffer);
int32_t plat_sound_get_status(plat_sound_buffer* buffer, uint32_t* status);
// Volume in hundredths of a decibel (-10000..0); pan -10000 (left) .. 10000 (right).
int32_t plat_sound_set_volume(plat_sound_buffer* buffer, int32_t volume);
int32_t plat_sound_set_pan(plat_sound_buffer* buffer, int32_t pan);
void plat_sound_release_buffer(plat_sound_buffer* buffer);
void plat_sound_release(plat_sound* device);

// Test hooks: refuse stereo primary formats; fail device creation.
void plat_sound_test_refuse_stereo(int refuse);
void plat_sound_test_fail_create(int fail);
// Test hook: mix frames of the device's output into out (interleaved 16-bit) without
// the audio thread; returns the number of frames mixed.
int plat_sound_test_mix(plat_sound* device, int16_t* out, int frames);
