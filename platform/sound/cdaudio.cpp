// The CD-audio stand-in: parses the command strings, treats a folder of wave files as the
// disc and mixes the playing track into the sound device's output. Commands run one at a
// time; the state the mixer reads is guarded by its own short-held mutex.
#include "platform/sound/cdaudio.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/system/files.h"
#include "platform/sound/line_volume.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_test_seam.h"
#include "common/byte_order.h"

namespace {

// Turns textual CD commands into playback of wave files from one folder. A command waits for the
// test hold, takes g_command_mutex, is split into words and goes to its handler; play decodes a
// whole track into memory and publishes it in g_play. plat_cdaudio_mix, registered with the sound
// device by open and removed by close, reads g_play, adds the samples to the output and moves the
// position on. Where both mutexes are needed, g_command_mutex is taken first. Folder scans, file
// reads and decoding stay outside g_state_mutex so that they do not stall the mixer.
constexpr int MAX_TRACK = 99;
constexpr uint32_t FRAMES_PER_SECOND = 75;   // CD frames (sectors) per second
constexpr uint64_t MAX_TRACK_FILE = 1ull << 30;
constexpr uint32_t MIN_RATE = 1000;
constexpr uint32_t MAX_RATE = 192000;
// In a position 65536 is one whole frame and the low 16 bits are the way to the next one. Frame
// counts fit in 32 bits, so a shifted position stays well inside uint64_t.
constexpr int POSITION_SHIFT = 16;

enum class Mode { stopped, playing, paused };

// A track's samples as interleaved stereo 16-bit frames at the file's rate.
struct track_audio {
  // Two values per frame, left then right, so frames * 2 in all; a mono file has each sample
  // stored twice.
  std::vector<int16_t> samples;
  uint32_t frames = 0;
  uint32_t rate = 0;
};

// What the mixer reads; guarded by g_state_mutex.
struct play_state {
  Mode mode = Mode::stopped;
  int track = 0;                          // 0: no track loaded
  // Set whenever track is not 0, so code that has seen a track under the mutex may use it without
  // a null check. Sharing it lets command_play hold the samples after it drops the lock.
  std::shared_ptr<const track_audio> audio;
  uint64_t position = 0;                  // frames, POSITION_SHIFT fractional bits
  // Must not exceed audio->frames: the mixer indexes the samples with no other check.
  uint64_t end = 0;                       // whole frames: where the play stops
};

// The device as the commands see it; guarded by g_command_mutex.
struct device_state {
  bool open = false;
  std::string alias;
  std::string folder;   // ends in a separator
};

// Held for the whole of a command, file reads included. It also guards g_profile_path.
std::mutex g_command_mutex;
device_state g_device;
std::string g_profile_path;

std::mutex g_state_mutex;
play_state g_play;

std::mutex g_hold_mutex;
std::condition_variable g_hold_changed;
// While this is set, plat_cd_command blocks before it touches the reply or g_command_mutex.
bool g_hold = false;

std::string lower(std::string text) {
  // std::tolower is undefined for negative values other than EOF, so the byte is made unsigned
  // first.
  for (char& c : text) c = char(std::tolower((unsigned char)c));
  return text;
}

// The words from index first on, in lower case, joined by single spaces.
std::string words_from(const std::vector<std::string>& words, size_t first) {
  std::string joined;
  for (size_t i = first; i < words.size(); ++i) {
    if (i > first) joined.push_back(' ');
    joined.append(lower(words[i]));
  }
  return joined;
}

std::vector<std::string> split_words(const char* command) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = command; *p; ++p) {
    if (std::isspace((unsigned char)*p)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += *p;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Cuts the text to size - 1 characters and skips a null or zero-sized reply. The result is CD_OK
// even then, so a shortened answer is not reported and handlers can return this call directly.
uint32_t put_reply(char* reply, uint32_t size, const std::string& text) {
  if (reply != nullptr && size > 0) {
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(reply, text.data(), n);
    reply[n] = 0;
  }
  return CD_OK;
}

bool parse_number(const std::string& text, uint32_t* value) {
  // Ten digits cannot overflow v, so the range test can wait until after the loop: 4294967295
  // passes and 4294967296 is refused.
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  *value = uint32_t(v);
  return true;
}

std::string folder_of_profile(const std::string& profile) {
  // The separator is kept: "save/game.cfg" gives "save/music/", and a bare "game.cfg" gives
  // "music/".
  const size_t slash = profile.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? std::string() : profile.substr(0, slash + 1);
  return base + "music/";
}

std::string disc_folder() {
  const char* folder = std::getenv("TOLVAR_CDAUDIO");
  if (folder == nullptr || folder[0] == 0) return folder_of_profile(g_profile_path);
  std::string path(folder);
  if (path.back() != '/' && path.back() != '\\') path += '/';
  return path;
}

// The track number of a file name "trackNN.wav" (any case), or 0.
int track_of_name(const char* name) {
  // The exact length makes the fixed offsets below valid and demands two digits: "TRACK05.WAV"
  // gives 5, "track5.wav" is refused, and "track00.wav" gives 0, the same as no match.
  if (std::strlen(name) != 11) return 0;
  const std::string text = lower(name);
  if (text.compare(0, 5, "track") != 0 || text.compare(7, 4, ".wav") != 0) return 0;
  if (!std::isdigit((unsigned char)text[5]) || !std::isdigit((unsigned char)text[6])) return 0;
  return (text[5] - '0') * 10 + (text[6] - '0');
}

// The disc's last track: the highest NN with a file, 0 for no disc.
int last_track(const std::string& folder) {
  // The folder is scanned anew on each call, so files added or removed while the device is open
  // count at the next command. A gap below the highest number goes unnoticed here and surfaces
  // when load_track finds no file.
  plat_find_data data{};
  plat_find* find = plat_find_first((folder + "*").c_str(), &data);
  if (find == nullptr) return 0;
  int last = 0;
  do {
    if (!data.is_directory) last = std::max(last, track_of_name(data.name));
  } while (plat_find_next(find, &data));
  plat_find_close(find);
  return last;
}

std::string track_path(const std::string& folder, int track) {
  char name[32];
  std::snprintf(name, sizeof name, "track%02d.wav", track);
  return folder + name;
}


// missing separates a file that cannot be opened from one that is too large or reads short;
// load_track turns the two into different errors.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, bool* missing) {
  *missing = false;
  plat_file file = plat_file_open(path.c_str(), FILE_MODE_READ);
  if (file == PLAT_FILE_INVALID) {
    *missing = true;
    return false;
  }
  const int64_t size = plat_file_size(file);
  // The limit also guarantees that the casts of size to uint32_t below lose nothing.
  bool ok = size >= 0 && uint64_t(size) <= MAX_TRACK_FILE;
  if (ok) {
    try {
      bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  uint32_t done = 0;
  if (ok && size > 0) ok = plat_file_read(file, bytes.data(), uint32_t(size), &done) && done == uint32_t(size);
  plat_file_close(file);
  return ok;
}

// Decodes PCM wave data (8-bit unsigned or 16-bit signed, mono or stereo) into stereo
// 16-bit frames. Every chunk size is checked against the bytes there are.
bool decode_wave(const std::vector<uint8_t>& bytes, track_audio& audio) {
  const size_t size = bytes.size();
  if (size < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return false;
  uint32_t channels = 0, rate = 0, bits = 0;
  const uint8_t* data = nullptr;
  size_t data_bytes = 0;
  size_t at = 12;
  // The walk ends at the data chunk, so "fmt " has to come before it; otherwise channels is still
  // 0 and the check after the loop refuses the file. Other chunks are stepped over.
  while (at + 8 <= size) {
    const uint8_t* chunk = bytes.data() + at;
    const uint64_t length = get_u32_le(chunk + 4);
    const size_t body = at + 8;
    const size_t available = size - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // Sixteen bytes cover the fields read below, the last being the two at chunk + 22, which are
      // bytes 14 and 15 of the body.
      if (length < 16 || length > available) return false;
      if (get_u16_le(chunk + 8) != 1) return false;   // PCM only
      channels = get_u16_le(chunk + 10);
      rate = get_u32_le(chunk + 12);
      bits = get_u16_le(chunk + 22);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = bytes.data() + body;
      // A data chunk cut short by the end of the file plays what is there.
      data_bytes = size_t(std::min<uint64_t>(length, available));
      break;
    }
    if (length > available) return false;
    // Chunk bodies are padded to an even length, so a 5-byte body advances by 6. The pad can put
    // at one past size, which the loop condition catches before anything is read.
    at = body + size_t(length) + size_t(length & 1);
  }
  if (data == nullptr || (channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return false;
  if (rate < MIN_RATE || rate > MAX_RATE) return false;
  const size_t frame_bytes = channels * bits / 8;
  // Rounds down and so drops a partial last frame: 1002 bytes of 16-bit stereo, 4 bytes a frame,
  // give 250 frames.
  const size_t frames = data_bytes / frame_bytes;
  if (frames == 0 || frames > 0xFFFFFFFFu) return false;
  try {
    audio.samples.resize(frames * 2);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t i = 0; i < frames; ++i) {
    for (uint32_t c = 0; c < 2; ++c) {
      const uint8_t* p = data + i * frame_bytes + (channels == 2 ? c : 0) * (bits / 8);
      // 8-bit samples are centred on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
      const int32_t v = bits == 8 ? (int32_t(p[0]) - 128) * 256 : int32_t(int16_t(get_u16_le(p)));
      audio.samples[i * 2 + c] = int16_t(v);
    }
  }
  audio.frames = uint32_t(frames);
  audio.rate = rate;
  return true;
}

// Loads a track file of the disc; CD_OK or why it cannot be played.
uint32_t load_track(const std::string& folder, int track, std::shared_ptr<const track_audio>* out) {
  std::vector<uint8_t> bytes;
  bool missing = false;
  if (!read_file(track_path(folder, track), bytes, &missing)) return missing ? CD_ERROR_NOT_AUDIO : CD_ERROR_BAD_TRACK;
  auto audio = std::make_shared<track_audio>();
  if (!decode_wave(bytes, *audio)) return CD_ERROR_BAD_TRACK;
  *out = std::move(audio);
  return CD_OK;
}

// A tmsf word's time within its track, in frames of a rate.
uint64_t tmsf_frames(uint32_t tmsf, uint32_t rate) {
  // The low byte, the track, is ignored. For 1 minute, 30 seconds and 15 frames the sum is 6765 CD
  // frames, which at 44100 Hz is 3977820 sample frames. Multiplying by rate before dividing keeps
  // precision for rates that 75 does not divide.
  const uint64_t minutes = (tmsf >> 8) & 0xFF, seconds = (tmsf >> 16) & 0xFF, frames = tmsf >> 24;
  return ((minutes * 60 + seconds) * FRAMES_PER_SECOND + frames) * rate / FRAMES_PER_SECOND;
}

// Removes the flags every command may carry after its device name.
void drop_flags(std::vector<std::string>& words) {
  // Goes backwards so that an erase does not shift words still to be examined, and stops before
  // the verb and the device name.
  for (size_t i = words.size(); i > 2; --i) {
    const std::string word = lower(words[i - 1]);
    if (word == "wait" || word == "notify") words.erase(words.begin() + std::ptrdiff_t(i - 1));
  }
}

uint32_t command_open(const std::vector<std::string>& words) {
  if (words.size() < 2 || lower(words[1]) != "cdaudio") return CD_ERROR_BAD_DEVICE;
  std::string alias = "cdaudio";
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string word = lower(words[i]);
    if (word == "shareable") continue;
    if (word == "alias" && i + 1 < words.size()) {
      alias = lower(words[++i]);
      continue;
    }
    // An "alias" with no name after it ends up here too.
    return CD_ERROR_BAD_ARGUMENT;
  }
  // There is a single device, so a second open fails even under a different alias.
  if (g_device.open) return CD_ERROR_ALIAS_IN_USE;
  g_device.open = true;
  g_device.alias = alias;
  // Fixed until the next open: a profile set in between does not move the disc. The folder is not
  // checked for tracks, so open succeeds without a disc.
  g_device.folder = disc_folder();
  {
    std::lock_guard<std::mutex> lock(g_state_mutex);
    g_play = play_state{};
  }
  plat_sound_set_stream(plat_cdaudio_mix);
  return CD_OK;
}

// The caller holds g_command_mutex; the device need not be open, as in plat_cdaudio_test_reset.
// The stream is removed before g_state_mutex is taken, so the sound device is not called under the
// lock its mix needs.
void close_device() {
  plat_sound_set_stream(nullptr);
  std::shared_ptr<const track_audio> released;
  {
    std::lock_guard<std::mutex> lock(g_state_mutex);
    released = std::move(g_play.audio);   // freed outside the lock the mixer waits on
    g_play = play_state{};
  }
  g_device = device_state{};
}

// Finds a "from" or "to" value among the words after the alias.
bool find_position(const std::vector<std::string>& words, const char* key, bool* given, uint32_t* value) {
  *given = false;
  for (size_t i = 2; i < words.size(); ++i) {
    // The scan runs to the end, so the last value wins when a key is repeated.
    if (lower(words[i]) != key) continue;
    if (i + 1 >= words.size() || !parse_number(words[i + 1], value)) return false;
    *given = true;
  }
  return true;
}

uint32_t command_play(const std::vector<std::string>& words) {
  // Checks only that the words are keys each followed by something. A key at the very end passes
  // this loop and is refused by find_position, as is a value that is not a number.
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string word = lower(words[i]);
    if (word == "from" || word == "to") ++i;
    else return CD_ERROR_BAD_ARGUMENT;
  }
  bool from_given = false, to_given = false;
  uint32_t from = 0, to = 0;
  if (!find_position(words, "from", &from_given, &from) || !find_position(words, "to", &to_given, &to))
    return CD_ERROR_BAD_ARGUMENT;
  const int last = last_track(g_device.folder);
  if (last == 0) return CD_ERROR_NOT_READY;

  std::shared_ptr<const track_audio> audio;
  int track = 0;
  uint64_t start = 0;
  if (from_given) {
    track = int(from & 0xFF);
  } else {
    std::lock_guard<std::mutex> lock(g_state_mutex);
    // Without "from" the play goes on at the stored position, even after a stop, which keeps track
    // and position. With nothing loaded it starts track 1 at frame 0.
    track = g_play.track ? g_play.track : 1;
    if (g_play.track) {
      audio = g_play.audio;
      start = g_play.position >> POSITION_SHIFT;
    }
  }
  if (track < 1 || track > last) return CD_ERROR_OUT_OF_RANGE;
  const int to_track = to_given ? int(to & 0xFF) : last;
  if (to_track < track || to_track > last) return CD_ERROR_OUT_OF_RANGE;
  if (!audio) {
    const uint32_t loaded = load_track(g_device.folder, track, &audio);
    if (loaded != CD_OK) return loaded;
  }
  if (from_given) start = tmsf_frames(from, audio->rate);
  uint64_t end = audio->frames;
  // A "to" in a later track leaves the end at this track's last frame. From 2 to 3 plays all of
  // track 2, while from 2 to 2 has an end of 0 and is refused below as empty.
  if (to_given && to_track == track) end = std::min<uint64_t>(end, tmsf_frames(to, audio->rate));
  // Nothing shared has been written up to here, so a refused play leaves the current one as it
  // was.
  if (start >= audio->frames || end <= start) return CD_ERROR_OUT_OF_RANGE;

  // Declared before the lock so that it is destroyed after the unlock: freeing the old samples
  // then does not hold up the mixer.
  std::shared_ptr<const track_audio> released;
  std::lock_guard<std::mutex> lock(g_state_mutex);
  released = std::move(g_play.audio);
  g_play.mode = Mode::playing;
  g_play.track = track;
  g_play.audio = std::move(audio);
  g_play.position = start << POSITION_SHIFT;
  g_play.end = end;
  return CD_OK;
}

uint32_t command_status(const std::vector<std::string>& words, char* reply, uint32_t reply_size) {
  const std::string item = words_from(words, 2);
  if (item == "mode") {
    // Copied out so that the folder scan below runs without the mutex.
    Mode mode;
    {
      std::lock_guard<std::mutex> lock(g_state_mutex);
      mode = g_play.mode;
    }
    if (mode == Mode::playing) return put_reply(reply, reply_size, "playing");
    if (mode == Mode::paused) return put_reply(reply, reply_size, "paused");
    return put_reply(reply, reply_size, last_track(g_device.folder) ? "stopped" : "not ready");
  }
  if (item == "number of tracks") {
    const int last = last_track(g_device.folder);
    if (last == 0) return CD_ERROR_NOT_READY;
    return put_reply(reply, reply_size, std::to_string(last));
  }
  if (item == "position") {
    if (last_track(g_device.folder) == 0) return CD_ERROR_NOT_READY;
    int track = 1;
    uint64_t cd_frames = 0;
    {
      std::lock_guard<std::mutex> lock(g_state_mutex);
      if (g_play.track) {
        track = g_play.track;
        // The reverse of tmsf_frames, rounded down: frame 3977820 at 44100 Hz is CD frame 6765,
        // printed after the track as 01:30:15.
        cd_frames = (g_play.position >> POSITION_SHIFT) * FRAMES_PER_SECOND / g_play.audio->rate;
      }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02u:%02u:%02u", track, unsigned(cd_frames / (60 * FRAMES_PER_SECOND)),
                  unsigned(cd_frames / FRAMES_PER_SECOND % 60), unsigned(cd_frames % FRAMES_PER_SECOND));
    return put_reply(reply, reply_size, text);
  }
  return CD_ERROR_BAD_ARGUMENT;
}

// stop, pause and resume: change the play mode of a loaded track.
uint32_t command_mode(const std::string& verb, size_t extra_words) {
  if (extra_words) return CD_ERROR_BAD_ARGUMENT;
  if (last_track(g_device.folder) == 0) return CD_ERROR_NOT_READY;
  std::lock_guard<std::mutex> lock(g_state_mutex);
  // The position is kept in all three cases. A pause when not playing, or a resume when not
  // paused, changes nothing and still succeeds.
  if (verb == "stop") g_play.mode = Mode::stopped;
  else if (verb == "pause" && g_play.mode == Mode::playing) g_play.mode = Mode::paused;
  else if (verb == "resume" && g_play.mode == Mode::paused) g_play.mode = Mode::playing;
  return CD_OK;
}

uint32_t run_command(const char* command, char* reply, uint32_t reply_size) {
  std::vector<std::string> words = split_words(command);
  if (words.empty()) return CD_ERROR_UNKNOWN_COMMAND;
  drop_flags(words);
  const std::string verb = lower(words[0]);
  // Handled before the alias check, since no alias exists until the device is open.
  if (verb == "open") return command_open(words);
  static const char* const known[] = {"set", "play", "stop", "pause", "resume", "status", "close"};
  if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return verb == k; }) == std::end(known))
    return CD_ERROR_UNKNOWN_COMMAND;
  if (words.size() < 2 || !g_device.open || lower(words[1]) != g_device.alias) return CD_ERROR_BAD_DEVICE;
  if (verb == "close") {
    close_device();
    return CD_OK;
  }
  if (verb == "set") {
    return words_from(words, 2) == "time format tmsf" ? CD_OK : CD_ERROR_BAD_ARGUMENT;
  }
  if (verb == "play") return command_play(words);
  if (verb == "status") return command_status(words, reply, reply_size);
  return command_mode(verb, words.size() - 2);
}

int16_t saturate(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

}  // namespace

uint32_t plat_cd_command(const char* command, char* reply, uint32_t reply_size, plat_hwnd) {
  {
    // Waits before taking g_command_mutex, so plat_cdaudio_test_reset and plat_cdaudio_set_profile
    // can still get that mutex while commands are held.
    std::unique_lock<std::mutex> hold(g_hold_mutex);
    g_hold_changed.wait(hold, [] { return !g_hold; });
  }
  // Done before anything can fail, so a failed command leaves an empty reply and not old text.
  put_reply(reply, reply_size, "");
  if (command == nullptr) return CD_ERROR_UNKNOWN_COMMAND;
  std::lock_guard<std::mutex> lock(g_command_mutex);
  return run_command(command, reply, reply_size);
}

void plat_cdaudio_mix(int16_t* out, int frames, int channels, uint32_t rate) {
  if (out == nullptr || frames <= 0 || (channels != 1 && channels != 2) || rate == 0) return;
  const int32_t gain[2] = {plat_line_volume_gain(0), plat_line_volume_gain(1)};
  std::lock_guard<std::mutex> lock(g_state_mutex);
  if (g_play.mode != Mode::playing || !g_play.audio) return;
  const track_audio& audio = *g_play.audio;
  // Source frames per output frame in fixed point: a 22050 Hz track into 44100 Hz output gives
  // 32768, half a frame.
  const uint64_t step = (uint64_t(audio.rate) << POSITION_SHIFT) / rate;
  for (int i = 0; i < frames; ++i) {
    const uint64_t frame = g_play.position >> POSITION_SHIFT;
    if (frame >= g_play.end) {
      g_play.mode = Mode::stopped;
      return;
    }
    // Linear between this frame and the next one of the play.
    const uint64_t next = frame + 1 < g_play.end ? frame + 1 : frame;
    // The last frame has itself as its neighbour, so nothing past end is read. Halfway between
    // samples 100 and 200 the fraction is 32768 and v below is 150.
    const int32_t fraction = int32_t(g_play.position & ((1u << POSITION_SHIFT) - 1));
    int32_t side[2];
    for (int c = 0; c < 2; ++c) {
      const int32_t a = audio.samples[frame * 2 + c], b = audio.samples[next * 2 + c];
      const int32_t v = a + int32_t((int64_t(b - a) * fraction) >> POSITION_SHIFT);
      // A gain of 65536 is unity, so the shift by 16 returns v unchanged at full volume.
      side[c] = int32_t((int64_t(v) * gain[c]) >> 16);
    }
    if (channels == 2) {
      out[i * 2] = saturate(out[i * 2] + side[0]);
      out[i * 2 + 1] = saturate(out[i * 2 + 1] + side[1]);
    } else {
      // Mono output gets the average of both sides, each already scaled by its own gain.
      out[i] = saturate(out[i] + (side[0] + side[1]) / 2);
    }
    g_play.position += step;
  }
  // Catches a play that ended exactly with this block, so status reports the stop without waiting
  // for another mix.
  if ((g_play.position >> POSITION_SHIFT) >= g_play.end) g_play.mode = Mode::stopped;
}

void plat_cdaudio_set_profile(const char* profile_path) {
  std::lock_guard<std::mutex> lock(g_command_mutex);
  g_profile_path = profile_path ? profile_path : "";
}

int plat_cdaudio_test_track() {
  std::lock_guard<std::mutex> lock(g_state_mutex);
  // A paused track still counts; only a stopped one gives 0.
  return g_play.mode == Mode::stopped ? 0 : g_play.track;
}

void plat_cdaudio_test_hold(int hold) {
  {
    std::lock_guard<std::mutex> lock(g_hold_mutex);
    g_hold = hold != 0;
  }
  g_hold_changed.notify_all();
}

void plat_cdaudio_test_reset() {
  // The hold is lifted first so that commands blocked by it can finish.
  plat_cdaudio_test_hold(0);
  std::lock_guard<std::mutex> lock(g_command_mutex);
  close_device();
  g_profile_path.clear();
}
