// CD music over the CD-audio stand-in: the worker thread's commands, the playlist's poll,
// its orders and mask, the music volume and the CD line volume.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/maths/random.h"
#include "engine/sound/cd_music.h"
#include "engine/sound/sound_bank.h"
#include "engine/sound/sound_manager.h"
#include "tests/engine/file_fixture.h"
#include "platform/sound/cdaudio.h"
#include "platform/sound/line_volume.h"
#include "platform/sound/sound_test_seam.h"
#include "engine/sound/cd_music_test_seam.h"
#include "tests/platform/sound/wave_bytes.h"

namespace {

uint32_t g_now = 50000;
uint32_t fake_clock() { return g_now; }

using wave_bytes::put16;
using wave_bytes::put32;

// A mono 16-bit wave of 100 frames at 1000 Hz: a tenth of a second of music.
std::string short_track() {
  std::string fmt;
  for (uint32_t v : {1u, 1u}) put16(fmt, v);
  put32(fmt, 1000);
  put32(fmt, 2000);
  put16(fmt, 2);
  put16(fmt, 16);
  std::string body = "WAVEfmt ";
  put32(body, uint32_t(fmt.size()));
  body += fmt + "data";
  put32(body, 200);
  body += std::string(200, '\x10');
  std::string file = "RIFF";
  put32(file, uint32_t(body.size()));
  return file + body;
}

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TOLVAR_CDAUDIO", disc_.dir().c_str(), 1);
    plat_mixer_test_reset();
    sound_set_clocks(fake_clock, fake_clock);
    g_sound.music_volume = 0.7f;
  }
  void TearDown() override {
    music_stop();
    plat_cdaudio_test_hold(0);
    cd_quit();
    cd_set_quit_wait(CD_QUIT_WAIT_MS);
    plat_cdaudio_test_reset();
    plat_mixer_test_reset();
    unsetenv("TOLVAR_CDAUDIO");
    sound_set_clocks(nullptr, nullptr);
    g_sound.music_volume = 0.0f;
  }
  void tracks(std::initializer_list<int> numbers) {
    for (int n : numbers) {
      char name[16];
      std::snprintf(name, sizeof name, "track%02d.wav", n);
      disc_.write(name, short_track());
    }
  }
  // Starts the music on the given mask and lets the worker report the drive.
  void start(uint32_t mask, int32_t order = 0) {
    music_start();
    g_music.mask = mask;
    g_music.order = order;
    sync();
  }
  static void sync() { ASSERT_TRUE(cd_test_sync(5000)) << "the worker did not answer"; }
  // The next poll, a second after the last, and the worker's answer to it.
  static void poll() {
    g_now += 1000;
    music_poll();
    sync();
  }
  // Plays the drive's music to the end of its track.
  static void play_out() {
    std::vector<int16_t> out(2 * 200);
    plat_cdaudio_mix(out.data(), 200, 2, 1000);
  }
  static std::pair<uint32_t, uint32_t> line_volume() {
    uint32_t line = 0, channels = 0, control = 0, values[2] = {};
    EXPECT_EQ(plat_mixer_get_line(0, MIXER_LINE_COMPACT_DISC, &line, &channels), MIXER_OK);
    EXPECT_EQ(plat_mixer_get_control(line, MIXER_CONTROL_VOLUME, &control), MIXER_OK);
    EXPECT_EQ(plat_mixer_get_values(control, values, 2), MIXER_OK);
    return {values[0], values[1]};
  }

  file_fixture::TempDir disc_;
};

TEST_F(Music, Track0PlaysCdTrack2UpToTheStartOfTrack3) {
  tracks({2, 3});
  start(1u << 0);
  EXPECT_EQ(cd_status(), CD_STATUS_STOPPED);
  poll();
  EXPECT_EQ(g_music.current, 0);
  EXPECT_EQ(plat_cdaudio_test_track(), 2);
  EXPECT_EQ(cd_status(), CD_STATUS_PLAYING);
  EXPECT_EQ(g_cd.last_result, 1);
  play_out();
  sync();
  EXPECT_EQ(plat_cdaudio_test_track(), 0) << "the play ends where track 3 begins";
  EXPECT_EQ(cd_status(), CD_STATUS_STOPPED);
}

TEST_F(Music, PollsOnlyOnceASecond) {
  tracks({2, 3});
  start(1u << 0);
  g_now += 999;
  music_poll();
  sync();
  EXPECT_EQ(g_music.current, -1);
  EXPECT_EQ(plat_cdaudio_test_track(), 0);
  poll();
  EXPECT_EQ(plat_cdaudio_test_track(), 2);
}

TEST_F(Music, VolumeZeroStopsAtOnceAndRaisingItRestartsAtTheNextPoll) {
  tracks({2, 3});
  start(1u << 0);
  poll();
  ASSERT_EQ(plat_cdaudio_test_track(), 2);
  g_sound.music_volume = 0.0f;
  music_poll();   // the same frame: no second needs to pass
  EXPECT_EQ(g_music.current, -1);
  sync();
  EXPECT_EQ(plat_cdaudio_test_track(), 0);
  EXPECT_EQ(g_cd.poll_off.load(), 1u) << "a silent player stops polling the drive";
  poll();
  EXPECT_EQ(plat_cdaudio_test_track(), 0) << "still silent";

  g_sound.music_volume = 0.5f;
  poll();
  EXPECT_EQ(g_music.current, 0);
  EXPECT_EQ(plat_cdaudio_test_track(), 2);
}

TEST_F(Music, AMaskOfOneTrackReplaysItInBothOrders) {
  tracks({2, 3, 7, 8});
  for (int32_t order : {0, 1}) {
    start(1u << 5, order);
    poll();
    ASSERT_EQ(plat_cdaudio_test_track(), 7) << "order " << order;
    for (int replay = 0; replay < 3; ++replay) {
      play_out();
      sync();
      ASSERT_EQ(cd_status(), CD_STATUS_STOPPED) << "order " << order;
      poll();
      EXPECT_EQ(g_music.current, 5) << "order " << order;
      EXPECT_EQ(plat_cdaudio_test_track(), 7) << "order " << order;
    }
    music_stop();
  }
}

TEST_F(Music, SequentialOrderWalksTheMaskUpwardAndWraps) {
  tracks({2, 3, 4, 5});
  start((1u << 0) | (1u << 2));
  poll();
  const int first = g_music.current;
  ASSERT_TRUE(first == 0 || first == 2);
  play_out();
  sync();
  poll();
  EXPECT_EQ(g_music.current, first == 0 ? 2 : 0);
  EXPECT_EQ(plat_cdaudio_test_track(), g_music.current + 2);
}

// Random order draws bits 16 to 20 of the local generator until the mask holds the
// track and it differs from the current one: the same tracks as the rule gives, from
// the same generator state.
TEST_F(Music, RandomOrderDrawsAllowedTracksOtherThanTheCurrent) {
  tracks({3, 6, 11});   // music tracks 1, 4 and 9
  const uint32_t mask = (1u << 1) | (1u << 4) | (1u << 9);
  random_set_states(random_sync_state(), 0x12345678u);
  uint32_t state = 0x12345678u;
  int current = -1;
  auto expected_next = [&] {
    for (int draw = 0;; ++draw) {
      state = random_next_state(state);
      const int t = int((state >> 16) & 0x1F);
      if ((mask >> t & 1) && (t != current || draw >= 128)) return current = t;
    }
  };
  start(mask, 1);
  std::vector<int> played, wanted;
  for (int n = 0; n < 8; ++n) {
    poll();
    played.push_back(g_music.current);
    wanted.push_back(expected_next());
    EXPECT_EQ(plat_cdaudio_test_track(), g_music.current + 2);
    play_out();
    sync();
  }
  EXPECT_EQ(played, wanted);
  for (size_t n = 1; n < played.size(); ++n) EXPECT_NE(played[n], played[n - 1]) << n;
}

// When the drive's mode cannot be read the status is -1: the current track becomes none
// and nothing is started until the mode can be read again.
TEST_F(Music, AnUnreadableModeMakesTheTrackNone) {
  tracks({2, 3});
  start(1u << 0);
  // The drive goes away under the player: every mode poll fails from now on.
  char reply[64];
  ASSERT_EQ(plat_cd_command("close cdx", reply, sizeof reply, nullptr), 0u);
  poll();   // stopped: the next track is asked for, and its play and the mode poll fail
  EXPECT_EQ(cd_status(), CD_STATUS_UNKNOWN);
  EXPECT_EQ(g_music.current, 0);
  poll();
  EXPECT_EQ(g_music.current, -1);
  EXPECT_EQ(plat_cdaudio_test_track(), 0);
  poll();
  EXPECT_EQ(g_music.current, -1) << "status -1 starts no track";
  EXPECT_EQ(plat_cdaudio_test_track(), 0);
}

TEST_F(Music, ClearingThePlayingTracksBitMovesOnAtTheNextPoll) {
  tracks({2, 3, 4});
  start(1u << 0);
  poll();
  ASSERT_EQ(plat_cdaudio_test_track(), 2);
  g_music.mask = 1u << 1;
  sync();
  EXPECT_EQ(plat_cdaudio_test_track(), 2) << "the drive plays on until the poll";
  poll();
  EXPECT_EQ(g_music.current, 1);
  EXPECT_EQ(plat_cdaudio_test_track(), 3);
  g_music.mask = 0;
  poll();
  EXPECT_EQ(g_music.current, -1) << "an empty mask stops the music";
  EXPECT_EQ(plat_cdaudio_test_track(), 0);
}

TEST_F(Music, TheLastTrackPlaysToTheEndOfTheDisc) {
  tracks({2, 3});
  start(1u << 1);   // CD track 3: no track 4 to stop at
  poll();
  EXPECT_EQ(plat_cdaudio_test_track(), 3);
  EXPECT_EQ(g_cd.last_result, 1);
}

TEST_F(Music, TheWorkerSavesThePositionPausesResumesAndPlaysFromIt) {
  tracks({2, 3});
  start(1u << 0);
  poll();
  ASSERT_EQ(plat_cdaudio_test_track(), 2);
  std::vector<int16_t> out(2 * 50);
  plat_cdaudio_mix(out.data(), 50, 2, 1000);   // 0.05 s: 3 CD frames into track 2
  g_cd.command.store(CD_COMMAND_SAVE_AND_PAUSE);
  sync();
  EXPECT_EQ(cd_status(), CD_STATUS_PAUSED);
  EXPECT_EQ(g_cd.saved_track, 2);
  EXPECT_EQ(g_cd.saved_minute, 0);
  EXPECT_EQ(g_cd.saved_second, 0);
  EXPECT_EQ(g_cd.saved_frame, 3);
  g_cd.command.store(CD_COMMAND_RESUME);
  sync();
  EXPECT_EQ(cd_status(), CD_STATUS_PLAYING);
  plat_cdaudio_mix(out.data(), 30, 2, 1000);   // on to 6 CD frames
  g_cd.command.store(CD_COMMAND_PLAY_SAVED);
  sync();
  EXPECT_EQ(g_cd.last_result, 1);
  EXPECT_EQ(cd_status(), CD_STATUS_PLAYING);
  char reply[32] = {};
  ASSERT_EQ(plat_cd_command("status cdx position", reply, sizeof reply, nullptr), CD_OK);
  EXPECT_STREQ(reply, "02:00:00:03") << "back at the saved position";
}

TEST_F(Music, StoppingRestoresTheLineVolumeOfBeforeTheStart) {
  tracks({2, 3});
  uint32_t line = 0, channels = 0, control = 0;
  ASSERT_EQ(plat_mixer_get_line(0, MIXER_LINE_COMPACT_DISC, &line, &channels), MIXER_OK);
  ASSERT_EQ(plat_mixer_get_control(line, MIXER_CONTROL_VOLUME, &control), MIXER_OK);
  const uint32_t before[2] = {30000, 50000};
  ASSERT_EQ(plat_mixer_set_values(control, before, 2), MIXER_OK);

  start(~0u);
  EXPECT_EQ(g_music.saved_volume, 30000u);
  EXPECT_EQ(line_volume(), std::make_pair(45874u, 45874u)) << "0.7 of the full line";
  g_sound.music_volume = 0.5f;
  music_apply_volume();
  EXPECT_EQ(line_volume(), std::make_pair(32767u, 32767u));
  music_stop();
  EXPECT_FALSE(cd_worker_exists());
  EXPECT_EQ(line_volume(), std::make_pair(30000u, 50000u)) << "each channel as it was";
}

TEST_F(Music, WithoutAVolumeControlTheVolumeCallsDoNothing) {
  plat_mixer_test_hide_cd_line(1);
  tracks({2, 3});
  start(1u << 0);
  EXPECT_EQ(cd_set_volume(1000), 0);
  uint32_t value = 7;
  EXPECT_EQ(cd_save_volume(&value), 0);
  EXPECT_EQ(value, 7u);
  poll();
  EXPECT_EQ(plat_cdaudio_test_track(), 2) << "the music plays at the line's own volume";
}

TEST_F(Music, AnEmptyMusicFolderKeepsThePlayerSilentAndRetrying) {
  start(~0u);
  poll();
  EXPECT_EQ(cd_status(), CD_STATUS_OTHER) << "a drive without a disc is not ready";
  EXPECT_EQ(g_cd.last_result, 0);
  EXPECT_EQ(plat_cdaudio_test_track(), 0);
  const int tried = g_music.current;
  poll();
  EXPECT_EQ(g_music.current, (tried + 1) % MUSIC_TRACKS) << "the next track is tried every second";
  EXPECT_EQ(plat_cdaudio_test_track(), 0);

  tracks({2, 3});   // a disc arrives
  g_music.mask = 1u << 0;
  poll();
  EXPECT_EQ(plat_cdaudio_test_track(), 2);
}

TEST_F(Music, AWorkerStuckPastTheQuitWaitIsStillJoinedLater) {
  tracks({2, 3});
  start(1u << 0);
  cd_set_quit_wait(20);
  plat_cdaudio_test_hold(1);   // the drive stops answering
  EXPECT_EQ(cd_quit(), 1);
  EXPECT_TRUE(cd_worker_exists()) << "left running past the wait";
  plat_cdaudio_test_hold(0);
  cd_quit();
  EXPECT_FALSE(cd_worker_exists());
}

}  // namespace
