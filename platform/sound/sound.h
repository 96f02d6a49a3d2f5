// The sound device: a software mixer on SDL audio with static mono buffers that
// play once or looping at their own volume and pan.
#pragma once
#include <cstdint>
#include "platform/display/window.h"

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

// Every call is made on the main thread; the mixing runs in the audio thread.

// Opens the default output (SDL audio); *device is null on failure (SOUND_NO_DEVICE).
int32_t plat_sound_create(plat_sound** device);
// Normal and priority levels are accepted; the window is not needed.
int32_t plat_sound_set_cooperative(plat_sound* device, plat_hwnd window, uint32_t level);
// The primary buffer: its format is the device's output format, its volume and pan scale
// the whole mix, playing it starts the output and stopping it pauses the output. One
// object per device: each handle given out is released once.
int32_t plat_sound_create_primary(plat_sound* device, plat_sound_buffer** primary);
// PCM 16 bits, 1 or 2 channels; (re)opens the output in that format, paused until the
// primary plays. SOUND_BAD_FORMAT leaves the previous format in place.
int32_t plat_sound_set_format(plat_sound_buffer* primary, int channels, int rate, int bits);
// A static secondary buffer of mono PCM, 8 bits unsigned or 16 bits signed little-endian,
// 100..200000 Hz, 1 frame to 0x0FFFFFFF bytes, holding silence; stopped, 0 dB, centred.
int32_t plat_sound_create_buffer(plat_sound* device, int rate, int bits, uint32_t bytes,
                                 plat_sound_buffer** buffer);
// Duplicate: shares the data (kept alive until its last holder is released), has its own
// position, volume and pan, starting stopped at the source's volume and pan.
int32_t plat_sound_duplicate(plat_sound* device, plat_sound_buffer* source, plat_sound_buffer** copy);
// Gives the bytes from offset on: one part, or two when they wrap past the end (the second
// from the start; only one when part2 or bytes2 is null). bytes 0 locks the whole buffer.
int32_t plat_sound_lock(plat_sound_buffer* buffer, uint32_t offset, uint32_t bytes,
                        void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2);
// Ends a lock; the parts must be those lock gave.
int32_t plat_sound_unlock(plat_sound_buffer* buffer, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
// Plays from the current position, once or looping; a buffer that played to its end has
// rewound to the start. Secondary buffers are heard while the primary plays.
int32_t plat_sound_play(plat_sound_buffer* buffer, uint32_t flags);
// Stops where it is; playing again resumes there.
int32_t plat_sound_stop(plat_sound_buffer* buffer);
// SOUND_STATUS_PLAYING while playing, with SOUND_STATUS_LOOPING when looping.
int32_t plat_sound_get_status(plat_sound_buffer* buffer, uint32_t* status);
// Volume in hundredths of a decibel (-10000 silent .. 0 unchanged; gain 10^(volume/2000));
// pan -10000 (left) .. 10000 (right): the other side loses |pan| hundredths of a decibel.
// Values out of range are refused with SOUND_ERROR.
int32_t plat_sound_set_volume(plat_sound_buffer* buffer, int32_t volume);
int32_t plat_sound_set_pan(plat_sound_buffer* buffer, int32_t pan);
// Stops and frees a buffer (or drops one handle of the primary).
void plat_sound_release_buffer(plat_sound_buffer* buffer);
// Closes the output and frees the device; buffers still held then answer SOUND_NO_DEVICE
// to every call but release.
void plat_sound_release(plat_sound* device);

// A stream added to every mix after the device's own buffers (the CD stand-in's music):
// called on the audio thread, and by plat_sound_test_mix, with the output's interleaved
// frames, channel count and rate; it adds into out. Null removes it.
typedef void (*plat_sound_stream)(int16_t* out, int frames, int channels, uint32_t rate);
void plat_sound_set_stream(plat_sound_stream stream);

// Tests reach inside through platform/sound/sound_test_seam.h.
