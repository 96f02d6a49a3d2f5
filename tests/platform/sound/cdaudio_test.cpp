// Tests of the CD-audio stand-in: its command strings and replies, the disc folder, the
// wave files, the music it mixes and the CD line volume that scales it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound/cdaudio.h"
#include "platform/sound/line_volume.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_test_seam.h"
#include "tests/platform/temp_folder.h"
#include "tests/platform/sound/wave_bytes.h"

namespace {

using wave_bytes::put16;
using wave_bytes::put32;

// A PCM wave file; data_length overrides the data chunk's stated size when not 0.
std::string wave(int channels, uint32_t rate, int bits, const std::string& pcm, uint32_t data_length = 0,
                 uint32_t format = 1) {
  // The fmt chunk is built apart from the body so that its size field comes from its real length,
  // 16 bytes with these six fields.
  std::string fmt;
  put16(fmt, format);
  put16(fmt, uint32_t(channels));
  put32(fmt, rate);
  // Bytes per second, then bytes per frame: stereo 8-bit at 1000 Hz gives 1000 * 2 * 8 / 8 = 2000
  // and 2.
  put32(fmt, rate * uint32_t(channels * bits / 8));
  put16(fmt, uint32_t(channels * bits / 8));
  put16(fmt, uint32_t(bits));
  std::string body = "WAVE";
  body += "LIST";   // an unknown chunk before the format is skipped
  // The stated size is 3 but four bytes follow. RIFF chunks start at even offsets, so a reader has
  // to skip the pad byte as well to find "fmt ".
  put32(body, 3);
  body += std::string("abc") + char(0);
  body += "fmt ";
  put32(body, uint32_t(fmt.size()));
  body += fmt;
  body += "data";
  // With data_length 100000 and 200 bytes of samples the chunk claims more than the file holds.
  // The RIFF size below still counts the bytes really present.
  put32(body, data_length ? data_length : uint32_t(pcm.size()));
  body += pcm;
  std::string file = "RIFF";
  put32(file, uint32_t(body.size()));
  return file + body;
}

// Mono 16-bit samples all of one value.
std::string mono16(int frames, int16_t value) {
  std::string pcm;
  for (int i = 0; i < frames; ++i) put16(pcm, uint16_t(value));
  return pcm;
}

// The buffer starts as "unchanged", so a command that leaves the reply alone can be told from one
// that clears it. The refusal test relies on this when it expects an empty reply.
uint32_t send(const std::string& command, std::string* reply = nullptr) {
  char text[256] = "unchanged";
  uint32_t result = plat_cd_command(command.c_str(), text, sizeof text, nullptr);
  if (reply) *reply = text;
  return result;
}

// A failed EXPECT lets the function go on to its return. ASSERT could not be used here, because it
// needs a function that returns void.
std::string reply_of(const std::string& command) {
  std::string reply;
  EXPECT_EQ(send(command, &reply), CD_OK) << command;
  return reply;
}

// A disc folder named by TOLVAR_CDAUDIO; the device is closed again after every test.
class CdAudioTest : public ::testing::Test {
 protected:
  // The mixer reset puts the CD line back to full volume, so a volume set by an earlier test
  // cannot scale the samples expected here.
  void SetUp() override {
    setenv("TOLVAR_CDAUDIO", folder_.str().c_str(), 1);
    plat_mixer_test_reset();
  }
  // This runs before folder_ is destroyed, so the device is reset while the folder object still
  // exists.
  void TearDown() override {
    plat_cdaudio_test_reset();
    plat_mixer_test_reset();
    unsetenv("TOLVAR_CDAUDIO");
  }
  // Every later command names the device by the alias cdx, and the positions tests send and read
  // need the tmsf format. A failed ASSERT leaves just this helper; the calling test carries on.
  void open() {
    ASSERT_EQ(send("open cdaudio shareable alias cdx wait"), CD_OK);
    ASSERT_EQ(send("set cdx time format tmsf wait"), CD_OK);
  }
  // Mixes frames of stereo output at rate from silence.
  static std::vector<int16_t> mix(int frames, uint32_t rate = 1000, int channels = 2) {
    // The default rate of 1000 equals that of most test tracks, so one output frame uses one track
    // frame. The zero fill makes a frame to which no music is added read as 0.
    std::vector<int16_t> out(size_t(frames) * channels, 0);
    plat_cdaudio_mix(out.data(), frames, channels, rate);
    return out;
  }
  temp_folder folder_;
};

TEST_F(CdAudioTest, CommandsDriveTheDiscAndReplyAsADrive) {
  folder_.write("track02.wav", wave(1, 1000, 16, mono16(1000, 100)));
  folder_.write("Track03.WAV", wave(1, 1000, 16, mono16(500, 200)));
  open();
  EXPECT_EQ(reply_of("status cdx mode"), "stopped");
  // The count is the highest track number, not the number of files: tracks 2 and 3 exist, track 1
  // has no file, and the reply is 3. The second name also shows that letter case does not matter.
  EXPECT_EQ(reply_of("status cdx number of tracks"), "3");
  EXPECT_EQ(reply_of("status cdx position"), "01:00:00:00");

  ASSERT_EQ(send("play cdx from 2 to 3"), CD_OK);
  EXPECT_EQ(reply_of("status cdx mode"), "playing");
  EXPECT_EQ(plat_cdaudio_test_track(), 2);
  mix(200);   // 0.2 s: 15 CD frames
  // A CD second has 75 frames, so 0.2 s * 75 = 15 in the last field.
  EXPECT_EQ(reply_of("status cdx position"), "02:00:00:15");
  ASSERT_EQ(send("pause cdx"), CD_OK);
  EXPECT_EQ(reply_of("status cdx mode"), "paused");
  EXPECT_EQ(mix(10)[0], 0) << "paused music is silent";
  ASSERT_EQ(send("resume cdx"), CD_OK);
  EXPECT_EQ(reply_of("status cdx mode"), "playing");
  ASSERT_EQ(send("stop cdx"), CD_OK);
  EXPECT_EQ(reply_of("status cdx mode"), "stopped");
  EXPECT_EQ(plat_cdaudio_test_track(), 0);

  ASSERT_EQ(send("close cdx"), CD_OK);
  // Closing drops the alias, so cdx now gets the same answer as a name that was never opened.
  EXPECT_EQ(send("status cdx mode"), CD_ERROR_BAD_DEVICE);
}

TEST_F(CdAudioTest, RefusesWhatADriveRefuses) {
  folder_.write("track02.wav", wave(1, 1000, 16, mono16(1000, 100)));
  folder_.write("track03.wav", wave(1, 1000, 16, mono16(1000, 100)));
  open();
  // A position packs the track in the lowest byte, then minute, second and frame. 327682 is 5 *
  // 65536 + 2: track 2 at 0:05. An end given as a bare track number means the start of that track,
  // so "from 2 to 3" plays track 2 alone.
  const struct {
    const char* command;
    uint32_t result;
  } cases[] = {
      {"open cdaudio alias cdx", CD_ERROR_ALIAS_IN_USE},
      {"eject cdx", CD_ERROR_UNKNOWN_COMMAND},
      {"stop cdy", CD_ERROR_BAD_DEVICE},
      {"set cdx time format milliseconds", CD_ERROR_BAD_ARGUMENT},
      {"status cdx volume", CD_ERROR_BAD_ARGUMENT},
      {"play cdx from two", CD_ERROR_BAD_ARGUMENT},
      {"play cdx from 1 to 2", CD_ERROR_NOT_AUDIO},       // track 1 has no file, like a data track
      {"play cdx from 3 to 4", CD_ERROR_OUT_OF_RANGE},    // the last track has no track after it
      {"play cdx from 4", CD_ERROR_OUT_OF_RANGE},
      {"play cdx from 3 to 2", CD_ERROR_OUT_OF_RANGE},
      {"play cdx from 2 to 2", CD_ERROR_OUT_OF_RANGE},    // ends where it starts
      {"play cdx from 327682 to 3", CD_ERROR_OUT_OF_RANGE},  // 0:05 into a one-second track
      {"", CD_ERROR_UNKNOWN_COMMAND},
  };
  for (const auto& c : cases) {
    std::string reply;
    EXPECT_EQ(send(c.command, &reply), c.result) << c.command;
    EXPECT_EQ(reply, "") << c.command;
  }
  EXPECT_EQ(reply_of("status cdx mode"), "stopped") << "a refused play changes nothing";
  EXPECT_EQ(send("play cdx from 3"), CD_OK) << "without an end the last track plays";
}

TEST_F(CdAudioTest, AFolderWithoutTracksIsADriveWithoutADisc) {
  folder_.write("notes.txt", "no music here");
  open();
  EXPECT_EQ(reply_of("status cdx mode"), "not ready");
  EXPECT_EQ(send("play cdx from 2 to 3"), CD_ERROR_NOT_READY);
  EXPECT_EQ(send("status cdx position"), CD_ERROR_NOT_READY);
  // A disc put in later is found at the next command.
  folder_.write("track02.wav", wave(1, 1000, 16, mono16(100, 1)));
  // No second open is sent: the device opened while the folder had no tracks finds the new file by
  // itself.
  EXPECT_EQ(send("play cdx from 2"), CD_OK);
}

TEST_F(CdAudioTest, WithoutTheVariableTheDiscIsTheMusicFolderBesideTheProfile) {
  unsetenv("TOLVAR_CDAUDIO");
  folder_.write("music/track02.wav", wave(1, 1000, 16, mono16(100, 1)));
  // The ini file itself is never written. Its path just tells where the music folder is looked
  // for.
  plat_cdaudio_set_profile((folder_ / "PolTest.ini").c_str());
  open();
  EXPECT_EQ(reply_of("status cdx number of tracks"), "2");
}

TEST_F(CdAudioTest, MixesTheTrackUntilItsEndScaledByTheLineVolume) {
  // Stereo 8-bit: left 128 + 64, right 128 - 64, i.e. +16384 and -16384 in 16 bits.
  std::string pcm;
  // The braces build a string of two characters. Parentheses would pick the constructor that takes
  // a count and a character.
  for (int i = 0; i < 100; ++i) pcm += std::string{char(192), char(64)};
  folder_.write("track02.wav", wave(2, 1000, 8, pcm));
  open();
  ASSERT_EQ(send("play cdx from 2"), CD_OK);
  // The 100 frames are used up in three steps: 60 here, 20 after the volume change, and the last
  // 20 in the mono mix, whose sample 20 is therefore the first silent one.
  std::vector<int16_t> out = mix(60);
  EXPECT_EQ(out[0], 16384);
  EXPECT_EQ(out[1], -16384);

  uint32_t line = 0, channels = 0, control = 0;
  ASSERT_EQ(plat_mixer_get_line(0, MIXER_LINE_COMPACT_DISC, &line, &channels), MIXER_OK);
  ASSERT_EQ(channels, 2u);
  ASSERT_EQ(plat_mixer_get_control(line, MIXER_CONTROL_VOLUME, &control), MIXER_OK);
  // 32768 of 65535 becomes a gain of (32768 * 65536 + 32767) / 65535 = 32769, where 65536 is
  // unity. 16384 * 32769 / 65536 is 8192.25, hence the 8192 on the left; the right stays at full
  // volume.
  const uint32_t half_left[2] = {32768, 65535};
  ASSERT_EQ(plat_mixer_set_values(control, half_left, 2), MIXER_OK);
  out = mix(20);
  EXPECT_EQ(out[0], 8192);
  EXPECT_EQ(out[1], -16384);
  // Mono output takes the mean of both sides; the end of the track stops the play.
  out = mix(40, 1000, 1);
  EXPECT_EQ(out[0], (8192 - 16384) / 2);
  EXPECT_EQ(out[19], (8192 - 16384) / 2);
  EXPECT_EQ(out[20], 0);
  EXPECT_EQ(reply_of("status cdx mode"), "stopped");
}

TEST_F(CdAudioTest, TmsfPositionsChooseWhereAPlayStartsAndEnds) {
  // Frame f holds the value f, so the first sample mixed tells where the play started.
  std::string pcm;
  for (int i = 0; i < 3000; ++i) put16(pcm, uint16_t(i));
  folder_.write("track02.wav", wave(1, 1000, 16, pcm));
  open();
  // From 0:01:00 (frame 1000) to 0:02:00 of the same track (frame 2000).
  ASSERT_EQ(send("play cdx from " + std::to_string(2 + (1 << 16)) + " to " + std::to_string(2 + (2 << 16))), CD_OK);
  // The play covers 1000 frames and 1200 are mixed. Frame 999 holds 1999 and the next is silent,
  // so the end position is exclusive: frame 2000 is not heard. The index is doubled because the
  // output is stereo.
  std::vector<int16_t> out = mix(1200);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[2 * 999], 1999);
  EXPECT_EQ(out[2 * 1000], 0);
  EXPECT_EQ(reply_of("status cdx mode"), "stopped");
}

TEST_F(CdAudioTest, DamagedTrackFilesAreRefused) {
  const std::string pcm = mono16(100, 5);
  const struct {
    const char* what;
    std::string file;
    uint32_t result;
  } cases[] = {
      {"not a wave file", "hello world, this is text", CD_ERROR_BAD_TRACK},
      {"compressed", wave(1, 1000, 16, pcm, 0, 2), CD_ERROR_BAD_TRACK},
      {"24-bit", wave(1, 1000, 24, pcm), CD_ERROR_BAD_TRACK},
      {"rate too low", wave(1, 10, 16, pcm), CD_ERROR_BAD_TRACK},
      {"no data", wave(1, 1000, 16, ""), CD_ERROR_BAD_TRACK},
      {"data cut short", wave(1, 1000, 16, pcm, 100000), CD_OK},   // plays what is there
  };
  open();
  // Each round overwrites the same file without reopening the device, so a play has to read the
  // file afresh. The playable case must stay last, because the mix after the loop listens to it.
  for (const auto& c : cases) {
    folder_.write("track02.wav", c.file);
    EXPECT_EQ(send("play cdx from 2"), c.result) << c.what;
  }
  EXPECT_EQ(mix(100)[198], 5) << "the cut data chunk plays its 100 frames";
}

TEST_F(CdAudioTest, MusicJoinsTheSoundDeviceMix) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The track has the output's rate, so its samples arrive unresampled. No sound buffer is
  // playing, which leaves the CD as the sole source of 1234.
  folder_.write("track02.wav", wave(1, 22050, 16, mono16(100, 1234)));
  plat_sound* device = nullptr;
  plat_sound_buffer* primary = nullptr;
  ASSERT_EQ(plat_sound_create(&device), SOUND_OK);
  ASSERT_EQ(plat_sound_create_primary(device, &primary), SOUND_OK);
  ASSERT_EQ(plat_sound_set_format(primary, 2, 22050, 16), SOUND_OK);
  open();
  ASSERT_EQ(send("play cdx from 2"), CD_OK);
  int16_t out[8] = {};
  EXPECT_EQ(plat_sound_test_mix(device, out, 4), 4);
  EXPECT_EQ(out[0], 1234);
  EXPECT_EQ(out[7], 1234);
  ASSERT_EQ(send("close cdx"), CD_OK);
  // Just 4 of the track's 100 frames were used before the close, so the silence comes from closing
  // and not from the track's end.
  EXPECT_EQ(plat_sound_test_mix(device, out, 4), 4);
  EXPECT_EQ(out[0], 0) << "a closed drive leaves the mix";
  plat_sound_release_buffer(primary);
  plat_sound_release(device);
}

// This test has no fixture, so it resets the mixer itself at both ends.
TEST(LineVolume, UniformAndPerChannelValuesAndAMissingLine) {
  plat_mixer_test_reset();
  uint32_t lines = 0, line = 0, channels = 0, control = 0;
  ASSERT_EQ(plat_mixer_get_caps(0, &lines), MIXER_OK);
  EXPECT_EQ(plat_mixer_get_caps(1, &lines), MIXER_BAD_DEVICE);
  ASSERT_EQ(plat_mixer_get_line(0, MIXER_LINE_COMPACT_DISC, &line, &channels), MIXER_OK);
  ASSERT_EQ(plat_mixer_get_control(line, MIXER_CONTROL_VOLUME, &control), MIXER_OK);

  uint32_t both[2] = {};
  ASSERT_EQ(plat_mixer_get_values(control, both, 2), MIXER_OK);
  EXPECT_EQ(both[0], MIXER_VOLUME_MAX) << "the line starts at full volume";
  // One value sets both channels, and 70000 is above the maximum, so it is cut to
  // MIXER_VOLUME_MAX.
  const uint32_t uniform = 70000;
  ASSERT_EQ(plat_mixer_set_values(control, &uniform, 1), MIXER_OK);
  ASSERT_EQ(plat_mixer_get_values(control, both, 2), MIXER_OK);
  EXPECT_EQ(both[0], MIXER_VOLUME_MAX);
  EXPECT_EQ(both[1], MIXER_VOLUME_MAX);
  const uint32_t split[2] = {1000, 2000};
  ASSERT_EQ(plat_mixer_set_values(control, split, 2), MIXER_OK);
  uint32_t one = 0;
  // Reading one value while the sides differ gives the first channel's, 1000.
  ASSERT_EQ(plat_mixer_get_values(control, &one, 1), MIXER_OK);
  EXPECT_EQ(one, 1000u);
  EXPECT_EQ(plat_mixer_set_values(control, split, 3), MIXER_BAD_ARGUMENT);
  // Adding 32767, half the divisor, rounds to nearest: (2000 * 65536 + 32767) / 65535 = 2000. The
  // same formula turns 65535 into exactly 65536.
  EXPECT_EQ(plat_line_volume_gain(1), int32_t((2000ull * 65536 + 32767) / 65535));

  plat_mixer_test_hide_cd_line(1);
  EXPECT_EQ(plat_mixer_get_line(0, MIXER_LINE_COMPACT_DISC, &line, &channels), MIXER_NO_LINE);
  // The control id was obtained while the line was visible; once the line is hidden the old id is
  // refused too.
  EXPECT_EQ(plat_mixer_set_values(control, &uniform, 1), MIXER_NO_CONTROL);
  plat_mixer_test_reset();
}

}  // namespace
