// CD music: the CD audio player with its worker thread, the CD line volume and the playlist
// that starts the next allowed track whenever the drive has stopped.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

constexpr int MUSIC_TRACKS = 32;
constexpr uint32_t CD_QUIT_WAIT_MS = 10000;

// Commands the main thread leaves for the worker.
enum : uint32_t {
  CD_COMMAND_NONE = 0,
  CD_COMMAND_PLAY = 1,
  CD_COMMAND_STOP = 2,
  CD_COMMAND_SAVE_AND_PAUSE = 3,
  CD_COMMAND_RESUME = 4,
  CD_COMMAND_PLAY_SAVED = 5,
  CD_COMMAND_QUIT = 6,
};
// The status word: the drive's mode as the worker last read it.
enum : int32_t {
  CD_STATUS_NONE = 0,       // before the worker's first report
  CD_STATUS_PLAYING = 1,
  CD_STATUS_STOPPED = 2,
  CD_STATUS_PAUSED = 3,
  CD_STATUS_OTHER = 4,
  CD_STATUS_UNKNOWN = -1,   // the mode could not be read
};

// An auto-reset event: set wakes one wait, which clears it again.
class CD_PULSE {
 public:
  void set();
  // True when set before the time ran out.
  bool wait_ms(uint32_t ms);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

// The CD audio player (one static object). The main thread and the worker share only the
// four atomic words; the saved position, the reply and the channel volumes are the worker's.
class CD_AUDIO {
 public:
  CD_AUDIO() = default;
  // Ends and joins a worker still running, so none outlives the module's code.
  virtual ~CD_AUDIO();

  std::thread worker;
  uint32_t mixer_id = 0xFFFFFFFFu;     // 0 once the search ran
  uint32_t control_id = 0xFFFFFFFFu;   // none: the CD line has no volume control
  uint32_t channel_count = 0;
  std::unique_ptr<uint32_t[]> saved_volumes;   // per channel, written back when the worker ends
  std::atomic<uint32_t> requested_track{0};
  std::atomic<int32_t> status{CD_STATUS_NONE};
  int32_t last_result = 0;
  int32_t saved_track = -1, saved_minute = 0, saved_second = 0, saved_frame = 0;
  std::atomic<uint32_t> poll_off{0};
  char reply[256] = {};
  std::unique_ptr<CD_PULSE> event;     // "CDDA_pulse"
  std::atomic<uint32_t> command{CD_COMMAND_NONE};

  // Worker bookkeeping: set when it has ended.
  std::mutex ended_mutex;
  std::condition_variable ended_changed;
  bool ended = true;
};

// The playlist (one static object).
struct MUSIC_PLAYLIST {
  int32_t order;           // 0 sequential, otherwise random
  int32_t current;         // music track 0 to 31, -1 none
  uint32_t mask;           // bit t: music track t may play
  uint32_t saved_volume;   // the CD line volume before the music changed it
  uint32_t last_poll;      // ms
};

extern CD_AUDIO g_cd;
extern MUSIC_PLAYLIST g_music;

// The player's static state: no mixer search yet, no event, no worker.
void cd_audio_init();
// Creates the event, finds the CD line's volume control and starts the worker; the mode is
// not polled until a track is asked for.
void cd_start();
// Leave a command for the worker and wake it; a command not taken yet is replaced.
void cd_play_track(uint32_t track);
void cd_stop();
// Asks the worker to end and waits at most the quit wait for it; 1.
int cd_quit();
int32_t cd_status();
// The CD line volume, one value for every channel; 0 without a volume control.
int cd_set_volume(uint32_t value);
int cd_save_volume(uint32_t* value);

// Session sound start and end: the playlist over every track, the line volume from the music
// volume, and at the end the line volume as it was before.
void music_start();
void music_stop();
// Every frame: stops at music volume 0; once a second starts the next track when the drive
// stopped, failed or left the track's mask.
void music_poll();
// The line volume from the music volume, after the options changed it.
void music_apply_volume();
// Starts the next allowed track, in order or at random; stops when the mask is empty.
void music_next();

