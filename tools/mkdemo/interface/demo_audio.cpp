// Synthesized sound of the demo.
#include "tools/mkdemo/interface/demo_audio.h"

#include <cmath>
#include <cstdio>

#include "engine/files/binary_writer.h"
#include "engine/sound/cd_music.h"
#include "engine/sound/sound_bank_writer.h"

// Synthesizes the demo's sounds as waves of doubles, nominally -1 to 1, and turns them into 16-bit
// samples. An effect goes from its generator through sample() into the bank, where the schemes
// name it by its position in the sample list, so the two lists must change together. Music takes
// another path: music_track chooses a tune from the track number, music_loop renders it and
// demo_wav puts a header before it. The noise seeds are fixed, so every run starts from the same
// noise.
static_assert(DEMO_MUSIC_TRACKS == MUSIC_TRACKS, "a file for every track of the playlist");

namespace {
constexpr uint32_t kRate = 22050;
constexpr uint32_t kMusicRate = 11025;   // the tracks are many: half the samples' rate
constexpr double kPi = 3.14159265358979323846;

// A deterministic noise source (a 32-bit linear congruential generator).
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed) {}
  double next() {
    // Unsigned arithmetic wraps at 32 bits, which is the generator's modulus. The state moves on
    // with every call, so adding or removing a call changes all the noise after it.
    state = state * 1664525u + 1013904223u;
    return double(int32_t(state)) / 2147483648.0;   // -1 .. 1
  }
};

// Clamping comes first because the generators may overshoot, and a value beyond the 16-bit range
// would not survive the conversion. Full scale is 30000, a little below the limit of 32767.
int16_t to_pcm(double v) {
  if (v > 1.0) v = 1.0;
  if (v < -1.0) v = -1.0;
  return int16_t(std::lround(v * 30000.0));
}

std::vector<uint8_t> pcm_bytes(const std::vector<double>& wave) {
  BinaryWriter w;
  for (double v : wave) w.i16(to_pcm(v));
  return w.take();
}

std::vector<double> click(double pitch, uint32_t seed) {
  // 30 milliseconds: 22050 * 30 / 1000 = 661 samples. By then the decay is down to about 0.005, so
  // the click ends without an audible step.
  std::vector<double> wave(kRate * 30 / 1000);
  Noise noise(seed);
  for (size_t i = 0; i < wave.size(); ++i) {
    const double t = double(i) / kRate, decay = std::exp(-t * 180.0);
    wave[i] = decay * (0.6 * std::sin(2 * kPi * pitch * t) + 0.3 * noise.next());
  }
  return wave;
}

// A shot: a noise burst with a sharp attack and a falling low thump.
std::vector<double> shot(double length, double thump, uint32_t seed) {
  std::vector<double> wave(size_t(kRate * length));
  Noise noise(seed);
  double low = 0;
  for (size_t i = 0; i < wave.size(); ++i) {
    const double t = double(i) / kRate;
    // A simple low-pass filter: low moves 8 percent of the way to each new noise value, which
    // leaves the slow part of the noise.
    low += 0.08 * (noise.next() - low);
    // The factor (1 - t) makes the thump's pitch fall as thump * (1 - 2t): 90 Hz drops to 27 Hz at
    // 0.35 seconds. It would reach zero at half a second and then rise again, so shots stay
    // shorter than that.
    wave[i] = std::exp(-t * 25.0) * (0.7 * noise.next() + 0.8 * low) + 0.5 * std::exp(-t * 12.0) * std::sin(2 * kPi * thump * t * (1.0 - t));
  }
  return wave;
}

// An explosion: filtered noise with a slow decay and a rumble.
std::vector<double> explosion(double length, uint32_t seed) {
  std::vector<double> wave(size_t(kRate * length));
  Noise noise(seed);
  double low = 0, lower = 0;
  for (size_t i = 0; i < wave.size(); ++i) {
    const double t = double(i) / kRate;
    low += 0.05 * (noise.next() - low);
    lower += 0.01 * (noise.next() - lower);
    // Filtering makes the noise much weaker, the slower filter most of all, hence the gains of 2.5
    // and 6.0. The unfiltered part dies away quickly and gives only the opening crack.
    wave[i] = std::exp(-t * 3.0) * (2.5 * low + 6.0 * lower + 0.2 * noise.next() * std::exp(-t * 20.0));
  }
  return wave;
}

// An engine: a pulse train at a steady firing rate, a whole number of periods so it loops.
std::vector<double> engine(double rate_hz, int periods, double fade_out, uint32_t seed) {
  // Cut to whole samples so that every period is alike: 30 Hz gives 735 samples, and 24 periods
  // give 17640, or 0.8 seconds. The rate must not exceed the sample rate, or the period would be
  // zero.
  const size_t period = size_t(kRate / rate_hz);
  std::vector<double> wave(period * periods);
  Noise noise(seed);
  for (size_t i = 0; i < wave.size(); ++i) {
    const double phase = double(i % period) / double(period);
    // A fade of zero keeps the level steady, which a loop needs; a positive one lets the engine
    // die away.
    const double fade = fade_out > 0 ? std::exp(-double(i) / kRate * fade_out) : 1.0;
    wave[i] = fade * (0.5 * std::exp(-phase * 6.0) * std::sin(2 * kPi * phase * 3.0) + 0.08 * noise.next());
  }
  return wave;
}

// Surf: noise swelling and ebbing over two seconds (a loop).
std::vector<double> surf(uint32_t seed) {
  std::vector<double> wave(kRate * 2);
  Noise noise(seed);
  double low = 0;
  for (size_t i = 0; i < wave.size(); ++i) {
    const double t = double(i) / kRate;
    low += 0.1 * (noise.next() - low);
    // The swell runs through one full sine period in the two seconds, so its level at the end
    // meets that at the start.
    wave[i] = (0.25 + 0.2 * std::sin(kPi * t)) * low * 2.0;
  }
  return wave;
}

// Birds: a few falling chirps.
std::vector<double> birds() {
  std::vector<double> wave(kRate * 1);
  for (int chirp = 0; chirp < 3; ++chirp) {
    const size_t start = size_t(kRate * (0.1 + 0.25 * chirp)), n = size_t(kRate * 0.08);
    for (size_t i = 0; i < n && start + i < wave.size(); ++i) {
      // Since f itself falls while it is multiplied by t, the heard pitch falls twice as fast:
      // from 4200 Hz to about 2280 Hz after 0.08 seconds. The half sine over the chirp starts and
      // ends it at silence.
      const double t = double(i) / kRate, f = 4200.0 - 12000.0 * t;
      wave[start + i] = 0.4 * std::sin(2 * kPi * f * t) * std::sin(kPi * double(i) / double(n));
    }
  }
  return wave;
}

// The radio: two short beeps.
std::vector<double> radio() {
  std::vector<double> wave(kRate * 4 / 10);
  for (size_t i = 0; i < wave.size(); ++i) {
    const double t = double(i) / kRate;
    // At 1200 Hz both beeps last 144 whole cycles, so they start and stop near a zero crossing and
    // do not click.
    const bool on = t < 0.12 || (t > 0.2 && t < 0.32);
    wave[i] = on ? 0.35 * std::sin(2 * kPi * 1200.0 * t) : 0.0;
  }
  return wave;
}

SOUND_BANK_SAMPLE sample(const std::vector<double>& wave, bool loops = false) {
  SOUND_BANK_SAMPLE s;
  s.rate = kRate;
  s.bits = 16;
  s.flags = loops ? 1 : 0;
  s.pcm = pcm_bytes(wave);
  return s;
}

// A music loop: a bass line and an arpeggio over four bars of eight half beats, a whole
// number of beats, at the music's own rate.
std::vector<int16_t> music_loop(const double (&chord_roots)[4], const double (&arpeggio)[8], double tempo) {
  // Half a beat lasts 30 / tempo seconds: at tempo 100 it is 3307 samples, and the 32 of a loop
  // last about 9.6 seconds.
  const size_t half_beat = size_t(kMusicRate * 30.0 / tempo);
  std::vector<int16_t> samples;
  for (int bar = 0; bar < 4; ++bar) {
    const double root = chord_roots[bar];
    for (int step = 0; step < 8; ++step) {
      const double note = root * 2.0 * arpeggio[step];
      for (size_t i = 0; i < half_beat; ++i) {
        const double t = double(i) / kMusicRate, env = std::exp(-t * 6.0);
        // The bass counts time from the start of the bar, so its tone runs on across the steps,
        // while the lead restarts with each one.
        const double bass = 0.3 * std::sin(2 * kPi * root * 0.5 * double(step * half_beat + i) / kMusicRate);
        const double lead = 0.25 * env * (std::sin(2 * kPi * note * t) + 0.3 * std::sin(4 * kPi * note * t));
        samples.push_back(to_pcm(bass + lead));
      }
    }
  }
  return samples;
}

// Music track t's tune: one of eight chord progressions in one of four keys, one of
// four arpeggio figures and its own tempo, so that every track sounds different.
std::vector<int16_t> music_track(int t) {
  static const int kProgressions[8][4] = {
      {0, 5, 3, -2}, {0, 3, 5, 7}, {0, -4, -2, 3}, {0, 7, 5, 3},
      {0, 2, -3, 5}, {0, -2, -5, -7}, {0, 4, 7, 2}, {0, 5, 7, 5},
  };
  static const double kKeys[4] = {110.0, 98.0, 130.81, 146.83};
  static const double kArpeggios[4][8] = {
      {1.0, 1.25, 1.5, 2.0, 1.5, 1.25, 1.0, 0.75},
      {1.0, 1.5, 2.0, 1.5, 1.2, 1.5, 1.0, 1.5},
      {2.0, 1.5, 1.25, 1.0, 1.25, 1.5, 2.0, 2.5},
      {1.0, 1.0, 1.5, 1.5, 1.2, 1.2, 1.0, 0.75},
  };
  double roots[4];
  // The progressions are in semitones above or below the key. t / 8 picks the key, so t must stay
  // within 0 to 31. Track 13 has key 98 Hz and progression 5; its second bar lies two semitones
  // lower, at about 87.3 Hz.
  for (int bar = 0; bar < 4; ++bar) roots[bar] = kKeys[t / 8] * std::pow(2.0, kProgressions[t % 8][bar] / 12.0);
  return music_loop(roots, kArpeggios[(t / 2) % 4], 100.0 + 5.0 * (t % 9));
}
}  // namespace

// Must name the same schemes as the table in demo_sound_bank.
const char* const DEMO_SCHEMES[] = {"click", "shot", "explosion", "engine", "engine_finish", "surf", "birds", "radio"};
const int DEMO_SCHEME_COUNT = sizeof DEMO_SCHEMES / sizeof DEMO_SCHEMES[0];

bool demo_sound_bank(std::vector<uint8_t>& data, std::vector<uint8_t>& head, std::string& error) {
  const std::vector<SOUND_BANK_SAMPLE> samples = {
      sample(click(2400, 1)),        sample(click(1800, 2)),          // 0, 1
      sample(shot(0.35, 90, 3)),     sample(shot(0.45, 70, 4)),       // 2, 3
      sample(explosion(1.2, 5)),     sample(explosion(1.6, 6)),       // 4, 5
      sample(engine(30, 24, 0, 7), true),                             // 6
      sample(engine(24, 18, 5, 8)),                                   // 7
      sample(surf(9), true),         sample(birds()),                 // 8, 9
      sample(radio()),                                                // 10
  };
  const std::vector<SOUND_BANK_SCHEME> schemes = {
      {"click", {0, 1}},  {"shot", {2, 3}},         {"explosion", {4, 5}}, {"engine", {6}},
      {"engine_finish", {7}}, {"surf", {8}},        {"birds", {9}},        {"radio", {10}},
  };
  return sound_bank_encode_data(samples, data, error) &&
         sound_bank_encode_head(schemes, uint32_t(samples.size()), head, error);
}

std::map<std::string, std::vector<uint8_t>> demo_music() {
  std::map<std::string, std::vector<uint8_t>> tracks;
  for (int t = 0; t < DEMO_MUSIC_TRACKS; ++t) {
    char name[16];
    std::snprintf(name, sizeof name, "track%02d.wav", t + DEMO_MUSIC_FIRST_CD_TRACK);
    tracks[name] = demo_wav(music_track(t), kMusicRate);
  }
  return tracks;
}

std::vector<uint8_t> demo_wav(const std::vector<int16_t>& samples, uint32_t rate) {
  BinaryWriter w;
  const uint32_t data_bytes = uint32_t(samples.size() * 2);
  w.raw("RIFF", 4);
  // The size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
  // data chunk's header make 36.
  w.u32(36 + data_bytes);
  w.raw("WAVEfmt ", 8);
  w.u32(16);
  w.u16(1);          // PCM
  w.u16(1);          // mono
  w.u32(rate);
  w.u32(rate * 2);   // bytes per second
  w.u16(2);          // block align
  w.u16(16);         // bits
  w.raw("data", 4);
  w.u32(data_bytes);
  for (int16_t s : samples) w.i16(s);
  return w.take();
}
