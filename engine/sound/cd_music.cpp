// CD music: the worker that runs the drive's command strings, the CD line volume and the
// playlist polled from the frame.
#include "engine/sound/cd_music.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "engine/module/module_globals.h"
#include "engine/maths/random.h"
#include "engine/sound/sound_bank.h"
#include "engine/sound/sound_manager.h"
#include "platform/sound/cdaudio.h"
#include "platform/sound/line_volume.h"
#include "engine/sound/cd_music_test_seam.h"

CD_AUDIO g_cd;
MUSIC_PLAYLIST g_music = {0, -1, 0xFFFFFFFFu, 0, 0};

namespace {

constexpr uint32_t WORKER_WAIT_MS = 800;
constexpr uint32_t POLL_INTERVAL_MS = 1000;
constexpr uint32_t NO_CONTROL = 0xFFFFFFFFu;
constexpr int RANDOM_DRAWS_BEFORE_REPEAT = 128;
constexpr int RANDOM_DRAWS_MAX = 4096;

uint32_t g_quit_wait_ms = CD_QUIT_WAIT_MS;
bool g_music_started = false;
// Rounds of the worker's loop so far, under the player's ended_mutex; only the test
// seam's sync reads them.
uint32_t g_worker_rounds = 0;

// Formats and sends one command string; true when the drive accepted it.
bool send(CD_AUDIO& cd, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool send(CD_AUDIO& cd, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return plat_cd_command(text, cd.reply, sizeof cd.reply, nullptr) == CD_OK;
}

// Plays from a tmsf position to the start of a track. The disc's last track has no track
// after it to stop at: when the drive refuses the end for that reason, play to the end.
bool play_range(CD_AUDIO& cd, uint32_t from, uint32_t to_track) {
  if (send(cd, "play cdx from %u to %u", from, to_track)) return true;
  unsigned tracks = 0;
  if (!send(cd, "status cdx number of tracks") || std::sscanf(cd.reply, "%u", &tracks) != 1) return false;
  return to_track > tracks && send(cd, "play cdx from %u", from);
}

void run_command(CD_AUDIO& cd, uint32_t command) {
  switch (command) {
    case CD_COMMAND_PLAY: {
      const uint32_t track = cd.requested_track.load();
      cd.last_result = play_range(cd, (track + 2) % 256, (track + 3) % 256);
      break;
    }
    case CD_COMMAND_STOP:
      cd.last_result = send(cd, "stop cdx");
      break;
    case CD_COMMAND_SAVE_AND_PAUSE:
      if (send(cd, "status cdx position"))
        std::sscanf(cd.reply, "%d:%d:%d:%d", &cd.saved_track, &cd.saved_minute, &cd.saved_second, &cd.saved_frame);
      cd.last_result = send(cd, "pause cdx");
      break;
    case CD_COMMAND_RESUME:
      cd.last_result = send(cd, "resume cdx");
      break;
    case CD_COMMAND_PLAY_SAVED: {
      const uint32_t from = uint32_t(cd.saved_track & 0xFF) | uint32_t(cd.saved_minute & 0xFF) << 8 |
                            uint32_t(cd.saved_second & 0xFF) << 16 | uint32_t(cd.saved_frame & 0xFF) << 24;
      cd.last_result = play_range(cd, from, uint32_t(cd.saved_track + 1) % 256);
      break;
    }
    default:
      break;
  }
}

void poll_mode(CD_AUDIO& cd) {
  if (!send(cd, "status cdx mode")) {
    cd.status.store(CD_STATUS_UNKNOWN);
    return;
  }
  int32_t status = CD_STATUS_OTHER;
  if (std::strcmp(cd.reply, "playing") == 0) status = CD_STATUS_PLAYING;
  else if (std::strcmp(cd.reply, "stopped") == 0) status = CD_STATUS_STOPPED;
  else if (std::strcmp(cd.reply, "paused") == 0) status = CD_STATUS_PAUSED;
  cd.status.store(status);
}

void finish_round(CD_AUDIO& cd) {
  {
    std::lock_guard<std::mutex> lock(cd.ended_mutex);
    ++g_worker_rounds;
  }
  cd.ended_changed.notify_all();
}

void worker_main(CD_AUDIO* cd) {
  if (send(*cd, "open cdaudio shareable alias cdx wait") && send(*cd, "set cdx time format tmsf wait")) {
    cd->saved_track = -1;
    cd->status.store(CD_STATUS_STOPPED);
    bool quit = false;
    while (!quit) {
      cd->event->wait_ms(WORKER_WAIT_MS);
      // Taken at every wake, also after a timeout, so no command waits for a second signal.
      const uint32_t command = cd->command.exchange(CD_COMMAND_NONE);
      if (command == CD_COMMAND_QUIT) quit = true;
      else run_command(*cd, command);
      if (cd->poll_off.load() == 0) poll_mode(*cd);
      finish_round(*cd);
    }
    send(*cd, "stop cdx");
    if (cd->control_id != NO_CONTROL && cd->saved_volumes)
      plat_mixer_set_values(cd->control_id, cd->saved_volumes.get(), cd->channel_count);
    send(*cd, "close cdx");
  }
  {
    std::lock_guard<std::mutex> lock(cd->ended_mutex);
    cd->ended = true;
  }
  cd->ended_changed.notify_all();
}

// Waits at most ms for the worker to end; true when it has.
bool wait_ended(CD_AUDIO& cd, uint32_t ms) {
  std::unique_lock<std::mutex> lock(cd.ended_mutex);
  return cd.ended_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return cd.ended; });
}

void find_volume_control(CD_AUDIO& cd) {
  cd.mixer_id = 0;
  cd.control_id = NO_CONTROL;
  cd.channel_count = 0;
  uint32_t lines = 0, line = 0, channels = 0, control = 0;
  if (plat_mixer_get_caps(cd.mixer_id, &lines) != MIXER_OK) return;
  if (plat_mixer_get_line(cd.mixer_id, MIXER_LINE_COMPACT_DISC, &line, &channels) != MIXER_OK) return;
  if (plat_mixer_get_control(line, MIXER_CONTROL_VOLUME, &control) != MIXER_OK) return;
  cd.control_id = control;
  cd.channel_count = channels;
}

// The line's per-channel volumes, read before the worker runs so that the game's own
// setting can never be taken for them.
void save_channel_volumes(CD_AUDIO& cd) {
  cd.saved_volumes.reset();
  if (cd.channel_count == 0) return;
  cd.saved_volumes.reset(new (std::nothrow) uint32_t[cd.channel_count]());
  if (!cd.saved_volumes) return;
  if (cd.control_id == NO_CONTROL ||
      plat_mixer_get_values(cd.control_id, cd.saved_volumes.get(), cd.channel_count) != MIXER_OK)
    cd.saved_volumes.reset();
}

void join_worker(CD_AUDIO& cd) {
  if (cd.worker.joinable()) cd.worker.join();
}

void leave_command(CD_AUDIO& cd, uint32_t command) {
  cd.command.store(command);
  if (cd.event) cd.event->set();
}

uint32_t line_value_of_music_volume() {
  float volume = g_sound.music_volume;
  if (!(volume > 0.0f)) volume = 0.0f;
  if (volume > 1.0f) volume = 1.0f;
  return uint32_t(volume * float(MIXER_VOLUME_MAX));
}

// Stops the playing track and the mode poll.
void stop_current() {
  if (g_music.current == -1) return;
  g_music.current = -1;
  cd_stop();
  g_cd.poll_off.store(1);
}

int random_track() { return int((random_local_step() >> 16) & 0x1F); }

bool allowed(int track) { return track >= 0 && (g_music.mask >> track) & 1u; }

}  // namespace

void CD_PULSE::set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
  }
  changed_.notify_one();
}

bool CD_PULSE::wait_ms(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool was_set = changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return set_; });
  set_ = false;
  return was_set;
}

CD_AUDIO::~CD_AUDIO() {
  if (!worker.joinable()) return;
  command.store(CD_COMMAND_QUIT);
  if (event) event->set();
  worker.join();
}

void cd_audio_init() {
  g_cd.mixer_id = NO_CONTROL;
  g_cd.control_id = NO_CONTROL;
}

void cd_start() {
  // A worker that outlived an earlier quit wait ends before a new one starts.
  if (g_cd.worker.joinable()) {
    leave_command(g_cd, CD_COMMAND_QUIT);
    join_worker(g_cd);
  }
  g_cd.event.reset(new (std::nothrow) CD_PULSE);
  if (!g_cd.event) return;
  find_volume_control(g_cd);
  save_channel_volumes(g_cd);
  g_cd.command.store(CD_COMMAND_NONE);
  g_cd.status.store(CD_STATUS_NONE);
  g_cd.poll_off.store(0);
  plat_cdaudio_set_profile(g_module_profile ? g_module_profile->ini_path : nullptr);
  {
    std::lock_guard<std::mutex> lock(g_cd.ended_mutex);
    g_cd.ended = false;
  }
  try {
    g_cd.worker = std::thread(worker_main, &g_cd);
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(g_cd.ended_mutex);
    g_cd.ended = true;
    return;
  }
  g_cd.poll_off.store(1);
}

void cd_play_track(uint32_t track) {
  g_cd.requested_track.store(track);
  leave_command(g_cd, CD_COMMAND_PLAY);
}

void cd_stop() { leave_command(g_cd, CD_COMMAND_STOP); }

int cd_quit() {
  if (!g_cd.worker.joinable()) return 1;
  leave_command(g_cd, CD_COMMAND_QUIT);
  // A worker stuck in the drive past the wait is joined later, before the code unloads.
  if (wait_ended(g_cd, g_quit_wait_ms)) join_worker(g_cd);
  return 1;
}

int32_t cd_status() { return g_cd.status.load(); }

int cd_set_volume(uint32_t value) {
  if (g_cd.control_id == NO_CONTROL) return 0;
  return plat_mixer_set_values(g_cd.control_id, &value, 1) == MIXER_OK;
}

int cd_save_volume(uint32_t* value) {
  if (g_cd.control_id == NO_CONTROL) return 0;
  return plat_mixer_get_values(g_cd.control_id, value, 1) == MIXER_OK;
}

void music_start() {
  g_music.order = 0;
  g_music.current = -1;
  g_music.mask = 0xFFFFFFFFu;
  cd_start();
  cd_save_volume(&g_music.saved_volume);
  g_music.last_poll = sound_time();
  cd_set_volume(line_value_of_music_volume());
  g_music_started = true;
}

void music_stop() {
  if (!g_music_started) return;
  g_music_started = false;
  cd_set_volume(g_music.saved_volume);
  cd_quit();
  g_music.current = -1;
}

void music_poll() {
  if (g_sound.music_volume == 0.0f) {
    stop_current();
    return;
  }
  const uint32_t now = sound_time();
  if (now - g_music.last_poll < POLL_INTERVAL_MS) return;
  g_music.last_poll = now;
  switch (cd_status()) {
    case CD_STATUS_UNKNOWN:
      g_music.current = -1;
      break;
    case CD_STATUS_PLAYING:
      if (!allowed(g_music.current)) music_next();
      break;
    case CD_STATUS_STOPPED:
    case CD_STATUS_OTHER:
      music_next();
      break;
    default:
      break;
  }
}

void music_apply_volume() { cd_set_volume(line_value_of_music_volume()); }

void music_next() {
  if (g_music.mask == 0) {
    stop_current();
    return;
  }
  int track = -1;
  if (g_music.order != 0) {
    for (int draw = 0; draw < RANDOM_DRAWS_MAX; ++draw) {
      const int t = random_track();
      if (allowed(t) && (t != g_music.current || draw >= RANDOM_DRAWS_BEFORE_REPEAT)) {
        track = t;
        break;
      }
    }
  }
  if (track < 0) {
    // Sequential order, and the rare random run that found nothing: the first allowed
    // track from the one after the current (or a random one) upward.
    const int from = g_music.current >= 0 ? g_music.current + 1 : random_track();
    for (int i = 0; i < MUSIC_TRACKS && track < 0; ++i)
      if (allowed((from + i) % MUSIC_TRACKS)) track = (from + i) % MUSIC_TRACKS;
  }
  g_music.current = track;
  g_cd.poll_off.store(0);
  cd_play_track(uint32_t(track));
}

void cd_set_quit_wait(uint32_t ms) { g_quit_wait_ms = ms; }

bool cd_test_sync(uint32_t timeout_ms) {
  if (!g_cd.event) return false;
  uint32_t start;
  {
    std::lock_guard<std::mutex> lock(g_cd.ended_mutex);
    start = g_worker_rounds;
  }
  // The round running now may have begun before the call; the one after it has not.
  for (uint32_t rounds = 1; rounds <= 2; ++rounds) {
    g_cd.event->set();
    std::unique_lock<std::mutex> lock(g_cd.ended_mutex);
    g_cd.ended_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                [&] { return g_worker_rounds - start >= rounds || g_cd.ended; });
    if (g_worker_rounds - start < rounds) return false;
  }
  return true;
}

bool cd_worker_exists() { return g_cd.worker.joinable(); }
