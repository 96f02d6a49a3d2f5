// The sound bank: the sound manager record, the schemes and samples read from the data
// file "rus" and the head file "hdr", and the cache of loaded sample buffers.
#pragma once
#include <cstdint>
#include "engine/files/sysfile.h"

struct SOUND_CHANNEL;
struct SOUND_DEVICE;
struct plat_sound_buffer;

constexpr uint32_t SOUND_MAX_VARIANTS = 16;
constexpr uint32_t SOUND_SCHEME_NAME_SIZE = 64;
constexpr uint32_t SOUND_FOLDER_SIZE = 128;           // 127 characters and the terminator
constexpr uint32_t SOUND_SAMPLE_UNUSED_MS = 5000;     // unused samples are unloaded after this

// A named set of interchangeable samples, one chosen at every play.
struct SOUND_SCHEME {
  char name[SOUND_SCHEME_NAME_SIZE];    // terminated within the field
  uint32_t permanent;                   // its samples stay loaded for the session
  uint32_t variant_count;               // 0 to 16
  uint32_t variants[SOUND_MAX_VARIANTS];   // sample indexes, each below the sample count
  SOUND_SCHEME* finish;                 // "<name>_finish", when the bank has it
  uint32_t next_allowed;                // ms: a play before this is refused
};

// A loaded sample: its flags (bit 0 loops) and the device buffer holding all of it.
struct SAMPLE_BUFFER {
  uint32_t flags;
  plat_sound_buffer* buffer;
};

enum : uint32_t { SOUND_SAMPLE_LOOPS = 1 };

// One sample of the data file.
struct SOUND_SAMPLE {
  int32_t use_count;        // plays in progress plus permanent holds
  uint32_t rate;            // samples per second
  uint32_t bits;            // per sample
  uint32_t flags;
  uint32_t data_offset;     // file position of its PCM bytes
  uint32_t data_length;     // bytes
  uint32_t release_time;    // ms: when the use count last fell to 0
  SAMPLE_BUFFER* buffer;    // none while unloaded
};

// The receiver of every sound call (one static object).
struct SOUND_MANAGER {
  int32_t channel_count;      // at most 32
  SOUND_CHANNEL* channels;
  int32_t scheme_count;
  SOUND_SCHEME* schemes;
  int32_t sample_count;
  SOUND_SAMPLE* samples;
  SYSFILE data_file;          // "rus", open for the session; -1 while closed
  float world_volume;         // positioned and attached sounds, 0.0 to 1.0
  float interface_volume;     // sounds without position
  float music_volume;
};

extern SOUND_MANAGER g_sound;
extern char g_sound_folder[SOUND_FOLDER_SIZE];

// True while the launcher's device has a sound object: only then is anything played.
bool sound_device_present();

// Reads the bank from the sound folder: both files are checked against their sizes before
// anything is allocated. 0 after a report under "SOUND" (missing or damaged file).
int sound_bank_load();
// Releases every sample buffer, frees both tables and closes the data file.
void sound_bank_free();

// Finds a scheme by exact name. "none", and every name without a sound device, give no
// scheme and 1. Unknown: 0, reported unless quiet. With load set the scheme becomes
// permanent: each variant's sample is held for the rest of the session.
int sound_find_scheme(const char* name, SOUND_SCHEME** out, int load, int quiet);

// A play's hold on sample i: loads it when it has no buffer (a failed load leaves it
// without one), then counts the hold. Releasing at the play's end stamps the release time
// when the count falls to 0.
void sound_sample_acquire(int32_t i);
void sound_sample_release(int32_t i);
// Unloads every sample unused for more than 5000 ms.
void sound_expire_samples();

// Device methods: loads a sample's PCM bytes from the data file, positioned at its data,
// into a new buffer (none on failure, with the device's error code set).
SAMPLE_BUFFER* sound_load_from_file(SOUND_DEVICE* device, const SOUND_SAMPLE* sample);
// A static buffer of bytes of mono PCM; null with error code 7 (no device) or 9.
plat_sound_buffer* sound_buffer_create(SOUND_DEVICE* device, uint32_t bytes, int channels, int bits, int rate);
// Releases the device buffer and frees the wrapper; null is ignored.
void sound_buffer_release(SAMPLE_BUFFER* buffer);
