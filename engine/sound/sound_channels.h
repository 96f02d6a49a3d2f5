// Sound channels over the launcher's device slots: levels, the device slot methods,
// attenuation and pan of map points, channel choice and the play requests.
#pragma once
#include <cstdint>

struct SOUND_DEVICE;
struct SOUND_DEVICE_SLOT;
struct SOUND_SCHEME;
struct SOUND_SAMPLE;
struct UNIT;
struct PLANE;

constexpr int SOUND_MAX_CHANNELS = 32;

enum : uint32_t { CHANNEL_FREE = 0, CHANNEL_PLAIN = 1, CHANNEL_AT_POINT = 2, CHANNEL_ATTACHED = 3 };

// Error codes the channel operations leave in the device (the launcher's are 1 to 3).
enum : int32_t {
  SOUND_ERROR_DUPLICATE = 4,   // the sample's buffer could not be duplicated
  SOUND_ERROR_START = 5,       // the duplicate could not be started
  SOUND_ERROR_NO_BUFFER = 6,   // no sample buffer was given
  SOUND_ERROR_NO_DEVICE = 7,   // there is no sound object
  SOUND_ERROR_TOO_QUIET = 8,   // master not above its floor, or volume not above the cut-off
  SOUND_ERROR_CREATE = 9,      // a buffer could not be created
  SOUND_ERROR_LOCK = 10,       // a new buffer could not be locked
};

// Channel i plays on device slot i.
struct SOUND_CHANNEL {
  uint32_t kind;          // CHANNEL_FREE .. CHANNEL_ATTACHED
  SOUND_SCHEME* scheme;
  int32_t variant;        // -1 none
  uint32_t start_time;    // ms
  float volume;           // as requested
  float priority;         // the loudness channels are ranked by
  int16_t x, y;           // map pixels
  uint32_t source_kind;   // SOUND_SOURCE_UNIT, _PLANE or _WOOFER (attached only)
  void* source;           // none when detached
};

// Levels: gain g gives 1000 log2 g hundredths of a decibel, truncated, -10000 at 1/1024 and
// below (kept within the device's -10000..0); pan p gives p x 10000, negated when the
// device reverses pans, truncated and kept within -10000..10000.
int32_t sound_level_of_gain(float gain);
int32_t sound_level_of_pan(const SOUND_DEVICE* device, float pan);

// Device slot methods; without a sound object they do nothing (play fails with code 7).
// Play answers 1 when the slot plays the sample, else 0 with the device's error code set.
int sound_channel_play(SOUND_DEVICE* device, SOUND_DEVICE_SLOT* slot, SOUND_SAMPLE* sample, float gain, float pan);
void sound_channel_stop(SOUND_DEVICE* device, SOUND_DEVICE_SLOT* slot);
void sound_channel_set_volume(SOUND_DEVICE* device, SOUND_DEVICE_SLOT* slot, float gain);
void sound_channel_set_pan(SOUND_DEVICE* device, SOUND_DEVICE_SLOT* slot, float pan);
void sound_channel_set_cutoff(SOUND_DEVICE* device, SOUND_DEVICE_SLOT* slot, float gain);
void sound_device_stop_all(SOUND_DEVICE* device);
void sound_device_set_master(SOUND_DEVICE* device, float gain);
void sound_device_set_floor(SOUND_DEVICE* device, float gain);
// Frees every slot whose sound has ended, 300 ms or more after its start.
void sound_reap_stopped(SOUND_DEVICE* device);

// Attenuation (0 to 1) and pan (-1 to 1) of a map point seen from the middle of the game
// field's view; the distance value d (0 inside the full-volume circle) is returned.
int64_t sound_point_level(int32_t x, int32_t y, float* attenuation, float* pan);

// Allocates one channel per device slot (at most 32), each with its cut-off and reset.
// 0 when the table cannot be allocated.
int sound_channels_init();
// Stops and resets every channel and frees the table.
void sound_channels_free();
// Makes a channel free, releasing its variant's sample when it was in use. Does not stop
// its slot.
void sound_channel_reset(SOUND_CHANNEL* channel);
// The slot of a channel.
SOUND_DEVICE_SLOT* sound_channel_slot(const SOUND_CHANNEL* channel);

// The channel for a request of priority p: the first free one, else the quietest one that
// the request outranks (equal only when it has played 700 ms); -1 when refused.
int sound_choose_channel(float priority);
// A variant of scheme for the chosen channel: first those whose sample nothing plays, then
// those whose sample started 1000 ms ago or more; -1 when there is none.
int sound_choose_variant(const SOUND_SCHEME* scheme);
// Starts a variant on channel index, the one start sequence of every play: holds its
// sample, frees the channel (stopping its slot) and plays at gain and pan. 1 with scheme,
// variant and start time set; 0 with the hold given back and the channel left free; -1
// when the sample cannot be loaded, with the channel untouched.
int sound_start_channel(int index, SOUND_SCHEME* scheme, int variant, float gain, float pan);

// Plays a scheme without position at the interface volume; at a map point at the world
// volume, attenuated and panned. The scheme's next-allowed time moves repeat_ms ahead once
// a channel was chosen. Answers the channel index, or -1 when the request was refused or
// the device could not start it (a channel left free is not reported as a sound playing).
int sound_play(SOUND_SCHEME* scheme, float volume, uint32_t repeat_ms);
int sound_play_at(SOUND_SCHEME* scheme, int32_t x, int32_t y, float volume, uint32_t repeat_ms);

// Attached channels following this source forget it and stay where they are.
void sound_detach_unit(const UNIT* unit);
void sound_detach_plane(const PLANE* plane);
void sound_detach_source(uint32_t kind, const void* source);

// Every frame: frees channels whose slot ended, stops free channels' slots, and moves the
// positioned and attached ones with the view and their sources.
void sound_update_channels();
