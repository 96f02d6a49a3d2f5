// The software mixer core: linear-interpolating resampler and 32-bit saturating sum.
#include "platform/sound/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace {

// Output frames mixed per pass; the accumulator lives on the stack so the audio
// callback never allocates.
constexpr int CHUNK_FRAMES = 256;
constexpr int32_t LEVEL_SILENT = -10000;

// Both depths come out on the signed 16-bit scale: an 8-bit 0 becomes -32768, 128 becomes 0 and
// 255 becomes 32512.
int32_t read_sample(const sound_voice& voice, uint32_t index) {
  if (voice.bits == 8) return (int32_t(voice.data[index]) - 128) * 256;
  const uint8_t* p = voice.data + size_t(index) * 2;
  return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

// Adds a contribution without letting the 32-bit sum overflow, however many voices play.
void accumulate(int32_t& sum, int64_t value) {
  int64_t total = int64_t(sum) + value;
  sum = int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

int32_t scale(int32_t sample, int32_t gain) {
  return int32_t((int64_t(sample) * gain) >> 16);
}

// Adds up to frames of one voice into acc; stops early when the voice ends.
void mix_voice(sound_voice& voice, uint32_t out_rate, int channels, int32_t* acc, int frames) {
  // Source frames advanced per output frame, in 16.16: 11025 Hz into 22050 Hz gives 32768, half a
  // frame.
  uint64_t step = (uint64_t(voice.rate) << SOUND_POSITION_SHIFT) / std::max<uint32_t>(out_rate, 1);
  // A zero step would leave the voice playing forever on one frame.
  if (step == 0) step = 1;
  const uint64_t end = uint64_t(voice.frames) << SOUND_POSITION_SHIFT;
  const uint64_t frac_mask = (uint64_t(1) << SOUND_POSITION_SHIFT) - 1;
  for (int i = 0; i < frames && voice.playing; ++i) {
    // Needs position below end on entry; the wrap or rewind at the bottom of the loop keeps that
    // true.
    uint32_t index = uint32_t(voice.position >> SOUND_POSITION_SHIFT);
    int64_t frac = int64_t(voice.position & frac_mask);
    int32_t s0 = read_sample(voice, index);
    int32_t s1 = s0;
    // The last frame blends into frame 0 when looping, so the seam is smooth; a one-shot voice
    // holds its last sample.
    if (index + 1 < voice.frames) s1 = read_sample(voice, index + 1);
    else if (voice.looping) s1 = read_sample(voice, 0);
    int32_t s = s0 + int32_t((int64_t(s1 - s0) * frac) >> SOUND_POSITION_SHIFT);
    if (channels == 2) {
      accumulate(acc[2 * i], scale(s, voice.gain_left));
      accumulate(acc[2 * i + 1], scale(s, voice.gain_right));
    } else {
      accumulate(acc[i], scale(s, voice.gain_mono));
    }
    voice.position += step;
    if (voice.position >= end) {
      if (voice.looping) {
        // Modulo rather than one subtraction, because a step can span a short buffer several
        // times.
        voice.position %= end;
      } else {
        voice.playing = false;
        voice.position = 0;
      }
    }
  }
}

int16_t saturate(int64_t value) {
  return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

}  // namespace

int32_t sound_gain_from_level(int32_t level) {
  // Without this cutoff -10000 would round to a gain of 1, not 0. For comparison, -600 gives
  // 32846, about half.
  if (level <= LEVEL_SILENT) return 0;
  if (level >= 0) return SOUND_GAIN_UNITY;
  return int32_t(std::lround(SOUND_GAIN_UNITY * std::pow(10.0, level / 2000.0)));
}

void sound_mix(sound_voice* const* voices, size_t count, const sound_output& output,
               int16_t* out, int frames) {
  const int channels = output.channels == 1 ? 1 : 2;
  int32_t acc[CHUNK_FRAMES * 2];
  for (int done = 0; done < frames;) {
    int n = std::min(CHUNK_FRAMES, frames - done);
    std::fill(acc, acc + n * channels, 0);
    for (size_t v = 0; v < count; ++v) {
      sound_voice* voice = voices[v];
      // An empty voice must be skipped: mix_voice would read past its data and take a modulo by
      // zero.
      if (voice->playing && voice->frames > 0) mix_voice(*voice, output.rate, channels, acc, n);
    }
    int16_t* dst = out + size_t(done) * channels;
    if (channels == 2) {
      for (int i = 0; i < n; ++i) {
        // Master gain comes before the 16-bit clamp, so a sum of 40000 at gain 32768 leaves as
        // 20000, unclipped.
        dst[2 * i] = saturate((int64_t(acc[2 * i]) * output.master_left) >> 16);
        dst[2 * i + 1] = saturate((int64_t(acc[2 * i + 1]) * output.master_right) >> 16);
      }
    } else {
      for (int i = 0; i < n; ++i) dst[i] = saturate((int64_t(acc[i]) * output.master_mono) >> 16);
    }
    done += n;
  }
}
