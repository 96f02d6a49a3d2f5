// The sound device over SDL audio: buffer objects on the main thread, mixed in SDL's
// audio callback; one mutex per device guards everything the callback reads.
#include "platform/sound/sound.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/sound/sound_test_seam.h"

#include "platform/sound/sound_mixer.h"

namespace {

std::atomic<uint32_t> g_refused{0};   // what the test seam makes the device refuse
bool refused(uint32_t what) { return (g_refused.load() & what) != 0; }
std::atomic<plat_sound_stream> g_stream{nullptr};

constexpr int32_t LEVEL_MIN = -10000;
constexpr int32_t PAN_MAX = 10000;
constexpr uint32_t BUFFER_RATE_MIN = 100;
constexpr uint32_t BUFFER_RATE_MAX = 200000;
constexpr uint32_t BUFFER_BYTES_MAX = 0x0FFFFFFF;
constexpr int OUTPUT_RATE_MIN = 4000;
constexpr int OUTPUT_RATE_MAX = 192000;
constexpr int CALLBACK_FRAMES = 512;   // about 23 ms at 22050 Hz

// Sample bytes shared by a buffer and its duplicates.
struct sound_data {
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t size = 0;
};

}  // namespace

struct plat_sound_buffer {
  plat_sound* device = nullptr;   // null once the device has been released
  bool primary = false;
  int primary_refs = 0;           // handles given out for the primary
  std::shared_ptr<sound_data> data;
  sound_voice voice;              // read by the mixer under the device mutex
  int32_t volume = 0;
  int32_t pan = 0;
};

struct plat_sound {
  std::mutex mutex;                        // guards output, voices and every voice's fields
  sound_output output;                     // format and master gains of the mix
  SDL_AudioDeviceID sdl_device = 0;        // 0 while not opened; main thread only
  bool running = false;                    // the primary plays
  uint32_t cooperative = 0;
  int32_t primary_volume = 0;
  int32_t primary_pan = 0;
  plat_sound_buffer* primary = nullptr;
  std::vector<plat_sound_buffer*> buffers; // live secondaries, for detaching at release
  std::vector<sound_voice*> voices;        // their voices, in the same order
};

namespace {

void set_side_gains(int32_t volume, int32_t pan, int32_t& left, int32_t& right, int32_t& mono) {
  // The side away from the pan loses |pan| hundredths of a decibel on top of the volume.
  mono = sound_gain_from_level(volume);
  left = sound_gain_from_level(volume - std::max(pan, 0));
  right = sound_gain_from_level(volume + std::min(pan, 0));
}

void update_master(plat_sound* device) {
  set_side_gains(device->primary_volume, device->primary_pan, device->output.master_left,
                 device->output.master_right, device->output.master_mono);
}

void update_voice_gains(plat_sound_buffer* buffer) {
  set_side_gains(buffer->volume, buffer->pan, buffer->voice.gain_left, buffer->voice.gain_right,
                 buffer->voice.gain_mono);
}

// The device's buffers, then the added stream, into one output block.
void mix_output(plat_sound* device, int16_t* out, int frames) {
  sound_mix(device->voices.data(), device->voices.size(), device->output, out, frames);
  if (plat_sound_stream stream = g_stream.load()) stream(out, frames, device->output.channels, device->output.rate);
}

void audio_callback(void* user, Uint8* stream, int len) {
  auto* device = static_cast<plat_sound*>(user);
  std::lock_guard<std::mutex> lock(device->mutex);
  int frames = len / int(sizeof(int16_t) * device->output.channels);
  mix_output(device, reinterpret_cast<int16_t*>(stream), frames);
}

// The audio libraries under SDL print their own errors, dozens of lines on a machine
// without a sound card: they are held back while SDL looks for a device, and one line
// says that sound is off instead.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

std::atomic<int> said_sound_off{0};

void say_sound_off() {
  if (said_sound_off.exchange(1)) return;
  std::fprintf(stderr, "Sound: no audio device could be opened (%s); sound is off\n", SDL_GetError());
  std::fflush(stderr);
}

// Opens the SDL output in the device's current format, paused unless the primary plays.
bool open_output(plat_sound* device) {
  SDL_AudioSpec want{};
  want.freq = int(device->output.rate);
  want.format = AUDIO_S16SYS;
  want.channels = Uint8(device->output.channels);
  want.samples = CALLBACK_FRAMES;
  want.callback = audio_callback;
  want.userdata = device;
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to whatever the hardware takes.
  SDL_AudioDeviceID id;
  {
    QuietStderr quiet;
    id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (id == 0) {
    say_sound_off();
    return false;
  }
  device->sdl_device = id;
  if (device->running) SDL_PauseAudioDevice(id, 0);
  return true;
}

// Closing waits for a running callback to finish, so it must not hold the mutex.
void close_output(plat_sound* device) {
  if (device->sdl_device == 0) return;
  SDL_CloseAudioDevice(device->sdl_device);
  device->sdl_device = 0;
}

void remove_buffer(plat_sound* device, plat_sound_buffer* buffer) {
  std::lock_guard<std::mutex> lock(device->mutex);
  auto it = std::find(device->buffers.begin(), device->buffers.end(), buffer);
  if (it == device->buffers.end()) return;
  device->voices.erase(device->voices.begin() + (it - device->buffers.begin()));
  device->buffers.erase(it);
}

int32_t add_buffer(plat_sound* device, plat_sound_buffer* buffer) {
  std::lock_guard<std::mutex> lock(device->mutex);
  try {
    device->buffers.push_back(buffer);
    device->voices.push_back(&buffer->voice);
  } catch (const std::bad_alloc&) {
    if (device->buffers.size() > device->voices.size()) device->buffers.pop_back();
    return SOUND_ERROR;
  }
  return SOUND_OK;
}

bool in_buffer(const plat_sound_buffer* buffer, const void* part, uint32_t bytes) {
  uintptr_t begin = reinterpret_cast<uintptr_t>(buffer->data->bytes.get());
  uintptr_t end = begin + buffer->data->size;
  uintptr_t p = reinterpret_cast<uintptr_t>(part);
  return p >= begin && p <= end && bytes <= end - p;
}

int32_t primary_play(plat_sound_buffer* primary) {
  plat_sound* device = primary->device;
  if (device->sdl_device == 0 && !open_output(device)) return SOUND_NO_DEVICE;
  device->running = true;
  SDL_PauseAudioDevice(device->sdl_device, 0);
  return SOUND_OK;
}

int32_t primary_stop(plat_sound_buffer* primary) {
  plat_sound* device = primary->device;
  device->running = false;
  if (device->sdl_device != 0) SDL_PauseAudioDevice(device->sdl_device, 1);
  return SOUND_OK;
}

}  // namespace

int32_t plat_sound_create(plat_sound** device) {
  if (device == nullptr) return SOUND_ERROR;
  *device = nullptr;
  if (refused(SOUND_REFUSE_CREATE)) return SOUND_NO_DEVICE;
  int started;
  {
    QuietStderr quiet;
    started = SDL_InitSubSystem(SDL_INIT_AUDIO);
  }
  if (started != 0) {
    say_sound_off();
    return SOUND_NO_DEVICE;
  }
  auto* created = new (std::nothrow) plat_sound;
  if (created == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return SOUND_ERROR;
  }
  *device = created;
  return SOUND_OK;
}

int32_t plat_sound_set_cooperative(plat_sound* device, plat_hwnd, uint32_t level) {
  if (device == nullptr) return SOUND_ERROR;
  if (level != SOUND_COOP_NORMAL && level != SOUND_COOP_PRIORITY) return SOUND_ERROR;
  if (refused(SOUND_REFUSE_COOPERATIVE)) return SOUND_ERROR;
  device->cooperative = level;
  return SOUND_OK;
}

int32_t plat_sound_create_primary(plat_sound* device, plat_sound_buffer** primary) {
  if (device == nullptr || primary == nullptr) return SOUND_ERROR;
  *primary = nullptr;
  if (refused(SOUND_REFUSE_PRIMARY)) return SOUND_ERROR;
  if (device->primary == nullptr) {
    device->primary = new (std::nothrow) plat_sound_buffer;
    if (device->primary == nullptr) return SOUND_ERROR;
    device->primary->device = device;
    device->primary->primary = true;
  }
  device->primary->primary_refs++;
  *primary = device->primary;
  return SOUND_OK;
}

int32_t plat_sound_set_format(plat_sound_buffer* primary, int channels, int rate, int bits) {
  if (primary == nullptr || !primary->primary) return SOUND_ERROR;
  plat_sound* device = primary->device;
  if (device == nullptr) return SOUND_NO_DEVICE;
  if (channels != 1 && channels != 2) return SOUND_BAD_FORMAT;
  if (bits != 16 || rate < OUTPUT_RATE_MIN || rate > OUTPUT_RATE_MAX) return SOUND_BAD_FORMAT;
  if (channels == 2 && refused(SOUND_REFUSE_STEREO)) return SOUND_BAD_FORMAT;
  if (device->sdl_device != 0 && device->output.channels == channels &&
      device->output.rate == uint32_t(rate))
    return SOUND_OK;
  bool was_open = device->sdl_device != 0;
  close_output(device);
  int old_channels = device->output.channels;
  uint32_t old_rate = device->output.rate;
  {
    std::lock_guard<std::mutex> lock(device->mutex);
    device->output.channels = channels;
    device->output.rate = uint32_t(rate);
  }
  if (open_output(device)) return SOUND_OK;
  // Refused: keep the previous format and bring its output back.
  {
    std::lock_guard<std::mutex> lock(device->mutex);
    device->output.channels = old_channels;
    device->output.rate = old_rate;
  }
  if (was_open) open_output(device);
  return SOUND_BAD_FORMAT;
}

int32_t plat_sound_create_buffer(plat_sound* device, int rate, int bits, uint32_t bytes,
                                 plat_sound_buffer** buffer) {
  if (device == nullptr || buffer == nullptr) return SOUND_ERROR;
  *buffer = nullptr;
  if (bits != 8 && bits != 16) return SOUND_BAD_FORMAT;
  if (rate < int(BUFFER_RATE_MIN) || rate > int(BUFFER_RATE_MAX)) return SOUND_BAD_FORMAT;
  uint32_t frame_bytes = uint32_t(bits / 8);
  if (bytes < frame_bytes || bytes > BUFFER_BYTES_MAX) return SOUND_ERROR;

  auto data = std::make_shared<sound_data>();
  data->bytes.reset(new (std::nothrow) uint8_t[bytes]);
  if (!data->bytes) return SOUND_ERROR;
  // A new buffer is silence: 0 for signed samples, 128 for unsigned ones.
  std::fill(data->bytes.get(), data->bytes.get() + bytes, bits == 8 ? 128 : 0);
  data->size = bytes;

  auto* created = new (std::nothrow) plat_sound_buffer;
  if (created == nullptr) return SOUND_ERROR;
  created->device = device;
  created->data = std::move(data);
  created->voice.data = created->data->bytes.get();
  created->voice.frames = bytes / frame_bytes;
  created->voice.rate = uint32_t(rate);
  created->voice.bits = bits;
  update_voice_gains(created);
  if (add_buffer(device, created) != SOUND_OK) {
    delete created;
    return SOUND_ERROR;
  }
  *buffer = created;
  return SOUND_OK;
}

int32_t plat_sound_duplicate(plat_sound* device, plat_sound_buffer* source, plat_sound_buffer** copy) {
  if (device == nullptr || source == nullptr || copy == nullptr) return SOUND_ERROR;
  *copy = nullptr;
  if (source->primary) return SOUND_ERROR;
  if (source->device == nullptr) return SOUND_NO_DEVICE;
  if (source->device != device) return SOUND_ERROR;
  auto* created = new (std::nothrow) plat_sound_buffer;
  if (created == nullptr) return SOUND_ERROR;
  created->device = device;
  created->data = source->data;
  {
    std::lock_guard<std::mutex> lock(device->mutex);
    created->voice = source->voice;
  }
  // Its own position and play state; the level settings start as the source's.
  created->voice.position = 0;
  created->voice.playing = false;
  created->voice.looping = false;
  created->volume = source->volume;
  created->pan = source->pan;
  if (add_buffer(device, created) != SOUND_OK) {
    delete created;
    return SOUND_ERROR;
  }
  *copy = created;
  return SOUND_OK;
}

int32_t plat_sound_lock(plat_sound_buffer* buffer, uint32_t offset, uint32_t bytes,
                        void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2) {
  if (buffer == nullptr || part1 == nullptr || bytes1 == nullptr) return SOUND_ERROR;
  *part1 = nullptr;
  *bytes1 = 0;
  if (part2 != nullptr) *part2 = nullptr;
  if (bytes2 != nullptr) *bytes2 = 0;
  if (buffer->primary) return SOUND_ERROR;
  if (buffer->device == nullptr) return SOUND_NO_DEVICE;
  uint32_t size = buffer->data->size;
  if (bytes == 0) {
    offset = 0;
    bytes = size;
  }
  if (offset >= size || bytes > size) return SOUND_ERROR;
  uint8_t* base = buffer->data->bytes.get();
  uint32_t first = std::min(bytes, size - offset);
  *part1 = base + offset;
  *bytes1 = first;
  // Without room for a second part the caller gets only the part up to the end.
  if (first < bytes && part2 != nullptr && bytes2 != nullptr) {
    *part2 = base;
    *bytes2 = bytes - first;
  }
  return SOUND_OK;
}

int32_t plat_sound_unlock(plat_sound_buffer* buffer, void* part1, uint32_t bytes1, void* part2,
                          uint32_t bytes2) {
  if (buffer == nullptr || buffer->primary) return SOUND_ERROR;
  if (buffer->device == nullptr) return SOUND_NO_DEVICE;
  // The parts are the buffer's own memory: nothing to copy, only check they came from lock.
  if (part1 != nullptr && !in_buffer(buffer, part1, bytes1)) return SOUND_ERROR;
  if (part2 != nullptr && !in_buffer(buffer, part2, bytes2)) return SOUND_ERROR;
  return SOUND_OK;
}

int32_t plat_sound_play(plat_sound_buffer* buffer, uint32_t flags) {
  if (buffer == nullptr) return SOUND_ERROR;
  plat_sound* device = buffer->device;
  if (device == nullptr) return SOUND_NO_DEVICE;
  if (buffer->primary) return primary_play(buffer);
  std::lock_guard<std::mutex> lock(device->mutex);
  buffer->voice.playing = true;
  buffer->voice.looping = (flags & SOUND_PLAY_LOOPING) != 0;
  return SOUND_OK;
}

int32_t plat_sound_stop(plat_sound_buffer* buffer) {
  if (buffer == nullptr) return SOUND_ERROR;
  plat_sound* device = buffer->device;
  if (device == nullptr) return SOUND_NO_DEVICE;
  if (buffer->primary) return primary_stop(buffer);
  std::lock_guard<std::mutex> lock(device->mutex);
  buffer->voice.playing = false;
  return SOUND_OK;
}

int32_t plat_sound_get_status(plat_sound_buffer* buffer, uint32_t* status) {
  if (buffer == nullptr || status == nullptr) return SOUND_ERROR;
  *status = 0;
  plat_sound* device = buffer->device;
  if (device == nullptr) return SOUND_NO_DEVICE;
  if (buffer->primary) {
    if (device->running) *status = SOUND_STATUS_PLAYING | SOUND_STATUS_LOOPING;
    return SOUND_OK;
  }
  std::lock_guard<std::mutex> lock(device->mutex);
  if (buffer->voice.playing) {
    *status = SOUND_STATUS_PLAYING;
    if (buffer->voice.looping) *status |= SOUND_STATUS_LOOPING;
  }
  return SOUND_OK;
}

int32_t plat_sound_set_volume(plat_sound_buffer* buffer, int32_t volume) {
  if (buffer == nullptr) return SOUND_ERROR;
  plat_sound* device = buffer->device;
  if (device == nullptr) return SOUND_NO_DEVICE;
  if (volume < LEVEL_MIN || volume > 0) return SOUND_ERROR;
  std::lock_guard<std::mutex> lock(device->mutex);
  if (buffer->primary) {
    device->primary_volume = volume;
    update_master(device);
  } else {
    buffer->volume = volume;
    update_voice_gains(buffer);
  }
  return SOUND_OK;
}

int32_t plat_sound_set_pan(plat_sound_buffer* buffer, int32_t pan) {
  if (buffer == nullptr) return SOUND_ERROR;
  plat_sound* device = buffer->device;
  if (device == nullptr) return SOUND_NO_DEVICE;
  if (pan < -PAN_MAX || pan > PAN_MAX) return SOUND_ERROR;
  std::lock_guard<std::mutex> lock(device->mutex);
  if (buffer->primary) {
    device->primary_pan = pan;
    update_master(device);
  } else {
    buffer->pan = pan;
    update_voice_gains(buffer);
  }
  return SOUND_OK;
}

void plat_sound_release_buffer(plat_sound_buffer* buffer) {
  if (buffer == nullptr) return;
  plat_sound* device = buffer->device;
  if (buffer->primary) {
    // The primary is one object per device; each handle given out holds a reference.
    if (--buffer->primary_refs > 0) return;
    if (device != nullptr) device->primary = nullptr;
    delete buffer;
    return;
  }
  if (device != nullptr) remove_buffer(device, buffer);
  delete buffer;   // the sample bytes live on while a duplicate still holds them
}

void plat_sound_release(plat_sound* device) {
  if (device == nullptr) return;
  close_output(device);
  {
    // Buffers the caller still holds stay valid handles, but every call on them but
    // release now answers SOUND_NO_DEVICE.
    std::lock_guard<std::mutex> lock(device->mutex);
    for (plat_sound_buffer* buffer : device->buffers) buffer->device = nullptr;
    if (device->primary != nullptr) device->primary->device = nullptr;
  }
  delete device;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void plat_sound_set_stream(plat_sound_stream stream) { g_stream.store(stream); }

void plat_sound_test_refuse(uint32_t what) { g_refused.store(what); }

void plat_sound_test_refuse_stereo(int refuse) {
  if (refuse) g_refused.fetch_or(SOUND_REFUSE_STEREO);
  else g_refused.fetch_and(~uint32_t(SOUND_REFUSE_STEREO));
}

void plat_sound_test_fail_create(int fail) {
  if (fail) g_refused.fetch_or(SOUND_REFUSE_CREATE);
  else g_refused.fetch_and(~uint32_t(SOUND_REFUSE_CREATE));
}

int plat_sound_test_mix(plat_sound* device, int16_t* out, int frames) {
  if (device == nullptr || out == nullptr || frames <= 0) return 0;
  std::lock_guard<std::mutex> lock(device->mutex);
  mix_output(device, out, frames);
  return frames;
}
