// Tests of the sound device: buffer play state, mixing, levels, resampling, duplicates,
// formats and locks, checked on mixed samples.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sound/sound.h"
#include "platform/sound/sound_test_seam.h"

namespace {

// Headless runs need SDL's dummy audio driver; CTest should set it, but a run that lacks
// it (a direct run, or an environment that did not arrive) must not reach for hardware.
void use_dummy_audio() { setenv("SDL_AUDIODRIVER", "dummy", 0); }

// A device with a primary buffer in the given output format; the output stays paused so
// plat_sound_test_mix alone advances the buffers.
class SoundTest : public ::testing::Test {
 protected:
  // The driver variable has to be set before the device is created, since SDL reads it when audio
  // starts. A fatal failure in here makes gtest skip the test body, yet TearDown still runs.
  void SetUp() override {
    use_dummy_audio();
    open_device(2);
  }

  // Buffers go before the device. primary_ can be null when SetUp failed early, and one test has
  // already released the device and left device_ null. The two switches belong to no device, so
  // they are cleared here even after a failed test, or they would reach the next one.
  void TearDown() override {
    for (plat_sound_buffer* buffer : buffers_) plat_sound_release_buffer(buffer);
    if (primary_ != nullptr) plat_sound_release_buffer(primary_);
    plat_sound_release(device_);
    plat_sound_test_refuse_stereo(0);
    plat_sound_test_fail_create(0);
  }

  void open_device(int channels) {
    ASSERT_EQ(plat_sound_create(&device_), SOUND_OK);
    ASSERT_NE(device_, nullptr);
    ASSERT_EQ(plat_sound_set_cooperative(device_, nullptr, SOUND_COOP_PRIORITY), SOUND_OK);
    ASSERT_EQ(plat_sound_create_primary(device_, &primary_), SOUND_OK);
    ASSERT_EQ(plat_sound_set_format(primary_, channels, 22050, 16), SOUND_OK);
    // Set last, so it changes just when the format was accepted. mix() sizes its output by it.
    channels_ = channels;
  }

  // A 16-bit buffer holding the given samples, filled through lock and unlock.
  plat_sound_buffer* make_buffer(int rate, const std::vector<int16_t>& samples) {
    plat_sound_buffer* buffer = nullptr;
    uint32_t bytes = uint32_t(samples.size() * 2);
    EXPECT_EQ(plat_sound_create_buffer(device_, rate, 16, bytes, &buffer), SOUND_OK);
    if (buffer == nullptr) return nullptr;
    // The buffer is listed before it is filled, so TearDown releases it even if the fill fails.
    buffers_.push_back(buffer);
    fill(buffer, samples.data(), bytes);
    return buffer;
  }

  // Offset 0 with size 0 locks the whole buffer. The check of bytes1 against size means callers
  // must supply exactly the buffer's length, and it keeps the copy inside the locked part. A lock
  // from the start cannot wrap, so there is no second part.
  static void fill(plat_sound_buffer* buffer, const void* bytes, uint32_t size) {
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    ASSERT_EQ(plat_sound_lock(buffer, 0, 0, &part1, &bytes1, &part2, &bytes2), SOUND_OK);
    ASSERT_EQ(bytes1, size);
    ASSERT_EQ(part2, nullptr);
    std::memcpy(part1, bytes, size);
    ASSERT_EQ(plat_sound_unlock(buffer, part1, bytes1, part2, bytes2), SOUND_OK);
  }

  // Mixes frames of output (interleaved channels_ samples per frame).
  std::vector<int16_t> mix(int frames) {
    // The 0x5555 fill exposes samples the mixer fails to write: silence has to be stored as 0, not
    // left out.
    std::vector<int16_t> out(size_t(frames) * channels_, int16_t(0x5555));
    EXPECT_EQ(plat_sound_test_mix(device_, out.data(), frames), frames);
    return out;
  }

  static uint32_t status(plat_sound_buffer* buffer) {
    // Starts at a value no expected status has, so a call that stores nothing is noticed.
    uint32_t value = 0xFFFFFFFF;
    EXPECT_EQ(plat_sound_get_status(buffer, &value), SOUND_OK);
    return value;
  }

  plat_sound* device_ = nullptr;
  plat_sound_buffer* primary_ = nullptr;
  // TearDown releases these handles. A test that releases one itself must take it out of the list
  // first.
  std::vector<plat_sound_buffer*> buffers_;
  // Must match the primary's current format. A test that changes the format by hand has to set
  // this too, or mix() gives a buffer of the wrong length.
  int channels_ = 2;
};

// With a nonzero step each sample differs from its neighbours, so a mixed value tells which
// position was played: ramp(100, 100, 10) runs from 100 to 1090.
std::vector<int16_t> ramp(int count, int start, int step) {
  std::vector<int16_t> samples;
  for (int i = 0; i < count; ++i) samples.push_back(int16_t(start + i * step));
  return samples;
}

TEST_F(SoundTest, PlayedOnceStopsAtItsEndAndFallsSilent) {
  std::vector<int16_t> samples = ramp(100, 100, 10);
  plat_sound_buffer* buffer = make_buffer(22050, samples);
  EXPECT_EQ(status(buffer), 0u);
  ASSERT_EQ(plat_sound_play(buffer, 0), SOUND_OK);
  EXPECT_EQ(status(buffer), SOUND_STATUS_PLAYING);

  // One frame short of the end, so the buffer must still count as playing. The next mix of 3 takes
  // the last sample, stops the buffer and leaves two silent frames.
  std::vector<int16_t> out = mix(99);
  EXPECT_EQ(status(buffer), SOUND_STATUS_PLAYING);
  for (int i = 0; i < 99; ++i) {
    // Buffers are mono and the output is stereo, so each sample appears on both sides.
    ASSERT_EQ(out[2 * i], samples[i]) << i;
    ASSERT_EQ(out[2 * i + 1], samples[i]) << i;
  }
  out = mix(3);
  EXPECT_EQ(out[0], samples[99]);
  EXPECT_EQ(status(buffer), 0u);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[5], 0);
}

TEST_F(SoundTest, LoopingKeepsPlayingUntilStopped) {
  std::vector<int16_t> samples = ramp(100, 1000, 7);
  plat_sound_buffer* buffer = make_buffer(22050, samples);
  ASSERT_EQ(plat_sound_play(buffer, SOUND_PLAY_LOOPING), SOUND_OK);
  EXPECT_EQ(status(buffer), SOUND_STATUS_PLAYING | SOUND_STATUS_LOOPING);

  std::vector<int16_t> out = mix(1000);
  EXPECT_EQ(status(buffer), SOUND_STATUS_PLAYING | SOUND_STATUS_LOOPING);
  // The indices sit at the seams: 99 is the last sample of the first pass, 100 is sample 0 again,
  // and 999 ends the tenth pass.
  for (int i : {0, 99, 100, 150, 999}) EXPECT_EQ(out[2 * i], samples[i % 100]) << i;

  ASSERT_EQ(plat_sound_stop(buffer), SOUND_OK);
  EXPECT_EQ(status(buffer), 0u);
  out = mix(10);
  for (int16_t sample : out) EXPECT_EQ(sample, 0);
}

TEST_F(SoundTest, StopThenPlayResumesWhereItStopped) {
  std::vector<int16_t> samples = ramp(50, 500, 3);
  plat_sound_buffer* buffer = make_buffer(22050, samples);
  ASSERT_EQ(plat_sound_play(buffer, 0), SOUND_OK);
  mix(20);
  ASSERT_EQ(plat_sound_stop(buffer), SOUND_OK);
  mix(5);
  ASSERT_EQ(plat_sound_play(buffer, 0), SOUND_OK);
  // The 5 frames mixed while stopped did not move the position, so play goes on at sample 20.
  EXPECT_EQ(mix(1)[0], samples[20]);
  // Played to its end, it starts over from the beginning.
  mix(40);
  // 21 of the 50 frames had been played, so the 40 mixed above ran past the remaining 29 and ended
  // the buffer.
  ASSERT_EQ(status(buffer), 0u);
  ASSERT_EQ(plat_sound_play(buffer, 0), SOUND_OK);
  EXPECT_EQ(mix(1)[0], samples[0]);
}

TEST_F(SoundTest, RealAudioThreadEndsAPlayOnceBuffer) {
  uint32_t primary_status = 0;
  // Playing the primary starts the output, so here SDL's thread advances the buffers instead of
  // plat_sound_test_mix.
  ASSERT_EQ(plat_sound_play(primary_, SOUND_PLAY_LOOPING), SOUND_OK);
  ASSERT_EQ(plat_sound_get_status(primary_, &primary_status), SOUND_OK);
  EXPECT_EQ(primary_status, SOUND_STATUS_PLAYING | SOUND_STATUS_LOOPING);

  plat_sound_buffer* buffer = make_buffer(22050, ramp(2205, 0, 1));   // 0.1 s
  ASSERT_EQ(plat_sound_play(buffer, 0), SOUND_OK);
  // The buffer lasts 0.1 s. The 10 s limit leaves room for a slow machine and turns a callback
  // that never runs into a failure instead of a hang.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (status(buffer) != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(status(buffer), 0u) << "the audio callback never finished the buffer";

  ASSERT_EQ(plat_sound_stop(primary_), SOUND_OK);
  ASSERT_EQ(plat_sound_get_status(primary_, &primary_status), SOUND_OK);
  EXPECT_EQ(primary_status, 0u);
}

TEST_F(SoundTest, FullVolumeSumSaturatesInsteadOfWrapping) {
  std::vector<int16_t> samples = {30000, -30000, 10000, 32767, -32768};
  // Two separate buffers with the same samples double each value: 30000 + 30000 = 60000 must clip
  // to 32767, where wrapping would give -5536.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(plat_sound_play(make_buffer(22050, samples), 0), SOUND_OK);
  std::vector<int16_t> out = mix(5);
  std::vector<int16_t> expected = {32767, -32768, 20000, 32767, -32768};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(out[2 * i], expected[i]) << i;
    EXPECT_EQ(out[2 * i + 1], expected[i]) << i;
  }
}

TEST_F(SoundTest, VolumeAndPanScaleEachSide) {
  struct Case {
    int32_t volume, pan, primary_volume, primary_pan;
    int left, right;   // output for a sample of 10000
  };
  // Levels are hundredths of a decibel and add up per side before becoming a factor of 10^(level /
  // 2000). In the last row the left has -1000 - 1000 = -2000, a factor of 0.1, giving 1000. The
  // right also loses the primary's pan of 2000: -4000, a factor of 0.01, giving 100.
  const Case cases[] = {
      {0, 0, 0, 0, 10000, 10000},          // 0 dB leaves samples unchanged
      {-10000, 0, 0, 0, 0, 0},             // the floor is silence
      {-2000, 0, 0, 0, 1000, 1000},        // -20 dB is a tenth
      {0, 10000, 0, 0, 0, 10000},          // full right silences the left
      {0, -10000, 0, 0, 10000, 0},
      {0, 2000, 0, 0, 1000, 10000},        // the far side loses |pan| hundredths of a dB
      {-1000, 1000, 0, 0, 1000, 3162},     // volume and pan add up
      {-6000, 5000, 0, 0, 0, 10},          // past the floor stays silent
      {0, 0, -2000, 0, 1000, 1000},        // the primary scales the whole mix
      {-1000, 0, -1000, -2000, 1000, 100},  // and pans it
  };
  // Equal samples in a loop make the result independent of the play position, so one buffer serves
  // all rows.
  plat_sound_buffer* buffer = make_buffer(22050, std::vector<int16_t>(64, 10000));
  ASSERT_EQ(plat_sound_play(buffer, SOUND_PLAY_LOOPING), SOUND_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan << " primary "
                                    << c.primary_volume << "/" << c.primary_pan);
    // All four levels are set in each round, so nothing carries over from the row before.
    ASSERT_EQ(plat_sound_set_volume(buffer, c.volume), SOUND_OK);
    ASSERT_EQ(plat_sound_set_pan(buffer, c.pan), SOUND_OK);
    ASSERT_EQ(plat_sound_set_volume(primary_, c.primary_volume), SOUND_OK);
    ASSERT_EQ(plat_sound_set_pan(primary_, c.primary_pan), SOUND_OK);
    std::vector<int16_t> out = mix(1);
    // The tolerance of 1 allows for rounding: 10000 * 10^(-0.5) is 3162.3.
    EXPECT_NEAR(out[0], c.left, 1);
    EXPECT_NEAR(out[1], c.right, 1);
  }
}

TEST_F(SoundTest, LevelsOutOfRangeAreRefusedAndChangeNothing) {
  plat_sound_buffer* buffer = make_buffer(22050, std::vector<int16_t>(8, 10000));
  // The volume is first moved away from its default, so the 1000 mixed at the end shows that the
  // refused values neither took effect nor reset the level.
  ASSERT_EQ(plat_sound_set_volume(buffer, -2000), SOUND_OK);
  for (plat_sound_buffer* target : {buffer, primary_}) {
    // Volume runs from -10000 to 0 and pan from -10000 to 10000; each call is one step outside.
    // The primary has the same limits.
    EXPECT_EQ(plat_sound_set_volume(target, 1), SOUND_ERROR);
    EXPECT_EQ(plat_sound_set_volume(target, -10001), SOUND_ERROR);
    EXPECT_EQ(plat_sound_set_pan(target, 10001), SOUND_ERROR);
    EXPECT_EQ(plat_sound_set_pan(target, -10001), SOUND_ERROR);
  }
  ASSERT_EQ(plat_sound_play(buffer, 0), SOUND_OK);
  std::vector<int16_t> out = mix(1);
  EXPECT_NEAR(out[0], 1000, 1);
  EXPECT_NEAR(out[1], 1000, 1);
}

TEST_F(SoundTest, EightBitSamplesAreUnsignedAroundTheMiddle) {
  const uint8_t samples[] = {0x80, 0xFF, 0x00, 0xC0};
  plat_sound_buffer* buffer = nullptr;
  ASSERT_EQ(plat_sound_create_buffer(device_, 22050, 8, sizeof samples, &buffer), SOUND_OK);
  buffers_.push_back(buffer);
  // A new 8-bit buffer holds silence, not full negative swing.
  ASSERT_EQ(plat_sound_play(buffer, 0), SOUND_OK);
  EXPECT_EQ(mix(1)[0], 0);
  ASSERT_EQ(plat_sound_stop(buffer), SOUND_OK);

  fill(buffer, samples, sizeof samples);
  ASSERT_EQ(plat_sound_play(buffer, 0), SOUND_OK);
  std::vector<int16_t> out = mix(3);
  // The silent frame played above moved the position to 1, and filling does not rewind, so the
  // first sample heard is 0xFF: (255 - 128) * 256 = 32512. 0x00 and 0xC0 follow as -128 * 256 and
  // 64 * 256.
  EXPECT_EQ(out[0], 127 * 256);
  EXPECT_EQ(out[2], -32768);
  EXPECT_EQ(out[4], 64 * 256);
}

TEST_F(SoundTest, ResamplingStretchesOrShrinksToTheOutputRate) {
  struct Case {
    int rate;
    int output_frames;   // for 40 source frames at 22050 Hz output
  };
  // Output frames are 40 * 22050 / rate: at 11025 Hz each source frame lasts two output frames, at
  // 44100 Hz half of one.
  const Case cases[] = {{11025, 80}, {22050, 40}, {44100, 20}};
  std::vector<int16_t> samples = ramp(40, -4000, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    plat_sound_buffer* buffer = make_buffer(c.rate, samples);
    ASSERT_EQ(plat_sound_play(buffer, 0), SOUND_OK);
    // Mixing one frame less than the expected length and then one more pins the end to the exact
    // frame.
    mix(c.output_frames - 1);
    EXPECT_EQ(status(buffer), SOUND_STATUS_PLAYING);
    mix(1);
    EXPECT_EQ(status(buffer), 0u);
  }
}

TEST_F(SoundTest, HalfRateBufferInterpolatesBetweenItsSamples) {
  std::vector<int16_t> samples = {0, 1000, -1000, 3000};
  ASSERT_EQ(plat_sound_play(make_buffer(11025, samples), 0), SOUND_OK);
  std::vector<int16_t> out = mix(8);
  // The position advances by half a sample, so odd outputs are midpoints: (0 + 1000) / 2 = 500,
  // (1000 - 1000) / 2 = 0. After the last sample there is nothing to blend with, so 3000 is
  // repeated.
  std::vector<int16_t> expected = {0, 500, 1000, 0, -1000, 1000, 3000, 3000};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;
}

TEST_F(SoundTest, DuplicateSharesDataButNotPosition) {
  std::vector<int16_t> samples = ramp(100, 100, 100);
  plat_sound_buffer* original = make_buffer(22050, samples);
  plat_sound_buffer* copy = nullptr;
  ASSERT_EQ(plat_sound_duplicate(device_, original, &copy), SOUND_OK);
  buffers_.push_back(copy);
  EXPECT_EQ(status(copy), 0u);

  ASSERT_EQ(plat_sound_play(original, 0), SOUND_OK);
  mix(30);
  EXPECT_EQ(status(copy), 0u);
  ASSERT_EQ(plat_sound_play(copy, 0), SOUND_OK);
  // The original is at sample 30 and the copy at its own start: 3100 + 100 = 3200.
  EXPECT_EQ(mix(1)[0], samples[30] + samples[0]);

  // Its own volume: silencing the copy leaves the original.
  ASSERT_EQ(plat_sound_set_volume(copy, -10000), SOUND_OK);
  EXPECT_EQ(mix(1)[0], samples[31]);
  ASSERT_EQ(plat_sound_set_volume(copy, 0), SOUND_OK);

  // The same bytes: a write through the original is heard in the copy.
  ASSERT_EQ(plat_sound_stop(original), SOUND_OK);
  std::vector<int16_t> changed(100, 7);
  // 200 bytes are the whole 100 samples. As they are all 7, the copy's position does not matter.
  fill(original, changed.data(), 200);
  EXPECT_EQ(mix(1)[0], 7);

  // Releasing the original while the copy plays keeps the data alive.
  plat_sound_release_buffer(original);
  // The original was the first buffer made, so it is the first entry. Left in the list, it would
  // be released a second time by TearDown.
  buffers_.erase(buffers_.begin());
  // The copy has played 3 frames, so 100 more take it past its end as well.
  std::vector<int16_t> out = mix(100);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(status(copy), 0u);
}

TEST_F(SoundTest, DuplicateOfPrimaryOrOtherDeviceIsRefused) {
  plat_sound_buffer* copy = nullptr;
  EXPECT_EQ(plat_sound_duplicate(device_, primary_, &copy), SOUND_ERROR);
  EXPECT_EQ(copy, nullptr);

  plat_sound* other = nullptr;
  ASSERT_EQ(plat_sound_create(&other), SOUND_OK);
  // This buffer belongs to device_, so the other device must refuse to duplicate it and leave copy
  // null.
  plat_sound_buffer* buffer = make_buffer(22050, {1, 2});
  EXPECT_EQ(plat_sound_duplicate(other, buffer, &copy), SOUND_ERROR);
  EXPECT_EQ(copy, nullptr);
  plat_sound_release(other);
}

TEST_F(SoundTest, StereoRefusedThenMonoAccepted) {
  plat_sound_test_refuse_stereo(1);
  EXPECT_EQ(plat_sound_set_format(primary_, 2, 22050, 16), SOUND_BAD_FORMAT);
  ASSERT_EQ(plat_sound_set_format(primary_, 1, 22050, 16), SOUND_OK);
  // The format was changed directly and not through open_device, so the count is updated by hand.
  channels_ = 1;

  // Mono output: one sample per frame, pan has no side to take away.
  plat_sound_buffer* buffer = make_buffer(22050, {1000, 2000, 3000});
  ASSERT_EQ(plat_sound_set_pan(buffer, 10000), SOUND_OK);
  ASSERT_EQ(plat_sound_play(buffer, 0), SOUND_OK);
  // Three mono frames fill three samples. The fourth must keep 0x5555, which shows that the mixer
  // writes one sample per frame and nothing beyond.
  std::vector<int16_t> out(4, int16_t(0x5555));
  ASSERT_EQ(plat_sound_test_mix(device_, out.data(), 3), 3);
  EXPECT_EQ(out, (std::vector<int16_t>{1000, 2000, 3000, 0x5555}));
}

TEST_F(SoundTest, UnsupportedFormatsAreRefused) {
  struct Case {
    int channels, rate, bits;
  };
  for (const Case& c : {Case{3, 22050, 16}, Case{0, 22050, 16}, Case{2, 22050, 8}, Case{2, 0, 16}}) {
    SCOPED_TRACE(testing::Message() << c.channels << "/" << c.rate << "/" << c.bits);
    EXPECT_EQ(plat_sound_set_format(primary_, c.channels, c.rate, c.bits), SOUND_BAD_FORMAT);
  }
  plat_sound_buffer* buffer = make_buffer(22050, {1000});
  // The format itself is valid; it is refused because this is not the primary buffer, hence
  // SOUND_ERROR and not SOUND_BAD_FORMAT.
  EXPECT_EQ(plat_sound_set_format(buffer, 2, 22050, 16), SOUND_ERROR);

  struct BufferCase {
    int rate, bits;
    uint32_t bytes;
    int32_t result;
  };
  // A size of 1 byte cannot hold a 16-bit sample, and 0x10000000 bytes is 256 MiB. Unsupported
  // bits or rate answer SOUND_BAD_FORMAT, a bad size SOUND_ERROR.
  const BufferCase buffer_cases[] = {
      {22050, 12, 100, SOUND_BAD_FORMAT}, {22050, 16, 0, SOUND_ERROR},
      {22050, 16, 1, SOUND_ERROR},        {50, 16, 100, SOUND_BAD_FORMAT},
      {22050, 8, 0x10000000, SOUND_ERROR},
  };
  for (const BufferCase& c : buffer_cases) {
    SCOPED_TRACE(testing::Message() << c.rate << "/" << c.bits << "/" << c.bytes);
    // A pointer that is not null at the start proves that a refused create stores null. It is
    // never followed.
    plat_sound_buffer* refused = reinterpret_cast<plat_sound_buffer*>(1);
    EXPECT_EQ(plat_sound_create_buffer(device_, c.rate, c.bits, c.bytes, &refused), c.result);
    EXPECT_EQ(refused, nullptr);
  }
}

TEST_F(SoundTest, LockWrappingPastTheEndReturnsTwoParts) {
  plat_sound_buffer* buffer = make_buffer(22050, std::vector<int16_t>(50, 0));
  void* part1 = nullptr;
  void* part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  ASSERT_EQ(plat_sound_lock(buffer, 0, 0, &part1, &bytes1, &part2, &bytes2), SOUND_OK);
  // The whole-buffer lock reveals where the data starts, so the parts of later locks can be
  // compared by address.
  auto* base = static_cast<uint8_t*>(part1);
  ASSERT_EQ(plat_sound_unlock(buffer, part1, bytes1, part2, bytes2), SOUND_OK);

  // The buffer has 100 bytes, so 8 bytes from 96 split into 96 to 99 and 0 to 3. In samples, 11
  // and 22 land at 48 and 49, while 33 and 44 land at 0 and 1.
  ASSERT_EQ(plat_sound_lock(buffer, 96, 8, &part1, &bytes1, &part2, &bytes2), SOUND_OK);
  EXPECT_EQ(part1, base + 96);
  EXPECT_EQ(bytes1, 4u);
  EXPECT_EQ(part2, base);
  EXPECT_EQ(bytes2, 4u);
  const int16_t tail[] = {11, 22};
  const int16_t head[] = {33, 44};
  std::memcpy(part1, tail, 4);
  std::memcpy(part2, head, 4);
  ASSERT_EQ(plat_sound_unlock(buffer, part1, bytes1, part2, bytes2), SOUND_OK);

  // Without a place for the second part only the first is given.
  ASSERT_EQ(plat_sound_lock(buffer, 96, 8, &part1, &bytes1, nullptr, nullptr), SOUND_OK);
  EXPECT_EQ(bytes1, 4u);
  ASSERT_EQ(plat_sound_unlock(buffer, part1, bytes1, nullptr, 0), SOUND_OK);

  ASSERT_EQ(plat_sound_play(buffer, SOUND_PLAY_LOOPING), SOUND_OK);
  std::vector<int16_t> out = mix(52);
  EXPECT_EQ(out[0], 33);
  EXPECT_EQ(out[2], 44);
  EXPECT_EQ(out[2 * 48], 11);
  EXPECT_EQ(out[2 * 49], 22);
  EXPECT_EQ(out[2 * 50], 33);

  // An offset equal to the size and a length above it are both refused, and the primary cannot be
  // locked.
  EXPECT_EQ(plat_sound_lock(buffer, 100, 4, &part1, &bytes1, &part2, &bytes2), SOUND_ERROR);
  EXPECT_EQ(plat_sound_lock(buffer, 0, 101, &part1, &bytes1, &part2, &bytes2), SOUND_ERROR);
  EXPECT_EQ(plat_sound_lock(primary_, 0, 0, &part1, &bytes1, &part2, &bytes2), SOUND_ERROR);
  int16_t elsewhere[2];
  EXPECT_EQ(plat_sound_unlock(buffer, elsewhere, 4, nullptr, 0), SOUND_ERROR);
  // The pointer lies inside the buffer but 98 + 4 = 102 passes its 100 bytes, so unlock checks the
  // end of the range too.
  EXPECT_EQ(plat_sound_unlock(buffer, base + 98, 4, nullptr, 0), SOUND_ERROR);
}

TEST_F(SoundTest, BuffersOutlivingTheirDeviceAnswerNoDevice) {
  plat_sound_buffer* buffer = make_buffer(22050, {1, 2, 3});
  plat_sound_release(device_);
  // Cleared so that TearDown does not release the same device twice. The buffer handles stay valid
  // for calls, which answer SOUND_NO_DEVICE.
  device_ = nullptr;
  uint32_t value = 0;
  EXPECT_EQ(plat_sound_play(buffer, 0), SOUND_NO_DEVICE);
  EXPECT_EQ(plat_sound_get_status(buffer, &value), SOUND_NO_DEVICE);
  EXPECT_EQ(plat_sound_set_volume(primary_, 0), SOUND_NO_DEVICE);
  // TearDown releases the buffer and the primary handle.
}

// Without the fixture this test has to choose the dummy driver and clear the failure switch
// itself. The checks before the switch is cleared are EXPECTs, so a failed one cannot skip that
// step.
TEST(SoundDevice, CreateFailureLeavesNoDevice) {
  use_dummy_audio();
  plat_sound_test_fail_create(1);
  plat_sound* device = reinterpret_cast<plat_sound*>(1);
  EXPECT_EQ(plat_sound_create(&device), SOUND_NO_DEVICE);
  EXPECT_EQ(device, nullptr);
  plat_sound_test_fail_create(0);
  ASSERT_EQ(plat_sound_create(&device), SOUND_OK);
  EXPECT_EQ(plat_sound_set_cooperative(device, nullptr, SOUND_COOP_NORMAL), SOUND_OK);
  EXPECT_EQ(plat_sound_set_cooperative(device, nullptr, 7), SOUND_ERROR);
  plat_sound_release(device);
}

}  // namespace
