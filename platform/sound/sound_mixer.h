// The software mixer core: resamples mono PCM voices to the output rate and sums them
// with per-side gains into saturated 16-bit frames. Knows nothing of SDL or threads.
#pragma once
#include <cstddef>
#include <cstdint>

// Unity gain in the mixer's 16.16 fixed point.
constexpr int32_t SOUND_GAIN_UNITY = 1 << 16;
// Fractional bits of a voice's play position.
constexpr int SOUND_POSITION_SHIFT = 16;

// Converts a level in hundredths of a decibel to a fixed-point gain: 10^(level/2000),
// so 0 is unity and -10000 or below is silence.
int32_t sound_gain_from_level(int32_t level);

// One source of the mix: mono PCM at its own rate with a fixed-point play position.
struct sound_voice {
  const uint8_t* data = nullptr;   // sample bytes, owned elsewhere
  uint32_t frames = 0;             // whole frames in data
  uint32_t rate = 0;               // frames per second
  int bits = 16;                   // 8 (unsigned) or 16 (signed, little-endian)
  uint64_t position = 0;           // frames, SOUND_POSITION_SHIFT fractional bits
  bool playing = false;
  bool looping = false;
  int32_t gain_left = SOUND_GAIN_UNITY;    // fixed-point gains for stereo output
  int32_t gain_right = SOUND_GAIN_UNITY;
  int32_t gain_mono = SOUND_GAIN_UNITY;    // for mono output, where pan has no meaning
};

// The output format and the master gains applied to the summed mix.
struct sound_output {
  int channels = 2;   // 1 or 2
  uint32_t rate = 22050;
  int32_t master_left = SOUND_GAIN_UNITY;
  int32_t master_right = SOUND_GAIN_UNITY;
  int32_t master_mono = SOUND_GAIN_UNITY;
};

// Writes frames of interleaved output into out, mixing every playing voice and advancing
// its position; a voice that reaches its end wraps when looping, else stops and rewinds.
void sound_mix(sound_voice* const* voices, size_t count, const sound_output& output,
               int16_t* out, int frames);
