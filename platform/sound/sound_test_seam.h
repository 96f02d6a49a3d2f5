// The sound area's test seam: a device that refuses parts of its set-up, a mix without
// the audio thread, and the CD drive stand-in's hooks. Only tests call these.
#pragma once
#include <cstdint>
#include "platform/sound/sound.h"
#include "platform/sound/cdaudio.h"

// What the device refuses from now on: a mask of these, 0 for nothing.
enum : uint32_t {
  SOUND_REFUSE_CREATE = 1,        // plat_sound_create answers SOUND_NO_DEVICE
  SOUND_REFUSE_COOPERATIVE = 2,   // plat_sound_set_cooperative answers SOUND_ERROR
  SOUND_REFUSE_PRIMARY = 4,       // plat_sound_create_primary answers SOUND_ERROR
  SOUND_REFUSE_STEREO = 8,        // stereo primary formats answer SOUND_BAD_FORMAT
};
void plat_sound_test_refuse(uint32_t what);
// The single refusals, as a mask bit each.
void plat_sound_test_refuse_stereo(int refuse);
void plat_sound_test_fail_create(int fail);
// Mixes frames of the device's output into out (interleaved 16-bit) without the audio
// thread; returns the number of frames mixed.
int plat_sound_test_mix(plat_sound* device, int16_t* out, int frames);

// Test hooks: the track being played or paused (0 when none); hold every command at its
// start until released (a drive that hangs); close the device and forget the profile.
int plat_cdaudio_test_track();
void plat_cdaudio_test_hold(int hold);
void plat_cdaudio_test_reset();
