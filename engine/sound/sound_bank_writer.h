// Writers of the sound bank: the data file "rus" (sample index and mono PCM) and
// the head file "hdr" (schemes of up to 16 sample variants).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One sample as the data file holds it.
struct SOUND_BANK_SAMPLE {
  uint32_t rate = 22050;        // samples per second
  uint32_t bits = 16;           // 8 or 16
  uint32_t flags = 0;           // bit 0: the sample loops
  std::vector<uint8_t> pcm;     // mono, little-endian
};

// One scheme as the head file holds it.
struct SOUND_BANK_SCHEME {
  std::string name;                  // at most 63 characters
  std::vector<uint32_t> variants;    // 1 to 16 sample indexes
};

// The data file: the count, count + 1 absolute offsets, then per sample its rate,
// bits, flags and PCM. False with the reason for bits other than 8 or 16, PCM
// that is not whole samples, or a file past 32-bit offsets.
bool sound_bank_encode_data(const std::vector<SOUND_BANK_SAMPLE>& samples, std::vector<uint8_t>& out,
                            std::string& error);
// The head file: the count, then per scheme its 64-byte name, variant count and
// indexes. False with the reason for a name that does not fit, a variant count
// outside 1..16 or an index not below sample_count.
bool sound_bank_encode_head(const std::vector<SOUND_BANK_SCHEME>& schemes, uint32_t sample_count,
                            std::vector<uint8_t>& out, std::string& error);
