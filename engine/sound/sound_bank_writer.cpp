// Writers of the sound bank files "rus" and "hdr".
#include "engine/sound/sound_bank_writer.h"

#include "engine/files/binary_writer.h"

// Each of the two encoders appends to a local writer and hands its bytes to out only on the last
// step, so a refused input leaves out as it was and puts the reason in error. The head file names
// samples by index alone, so the sample_count given to it has to be the size of the list given to
// the data encoder.
bool sound_bank_encode_data(const std::vector<SOUND_BANK_SAMPLE>& samples, std::vector<uint8_t>& out,
                            std::string& error) {
  BinaryWriter w;
  w.u32(uint32_t(samples.size()));
  uint64_t at = 4 + 4 * (uint64_t(samples.size()) + 1);
  // The loop goes one past the last sample, so the final offset is the size of the file and each
  // sample ends where the next offset begins. Samples of 100 and 50 PCM bytes give 16, 128 and
  // 190.
  for (size_t i = 0; i <= samples.size(); ++i) {
    if (at > UINT32_MAX) {
      error = "the data file passes 32-bit offsets";
      return false;
    }
    w.u32(uint32_t(at));
    if (i < samples.size()) at += 12 + samples[i].pcm.size();
  }
  for (size_t i = 0; i < samples.size(); ++i) {
    const SOUND_BANK_SAMPLE& sample = samples[i];
    if ((sample.bits != 8 && sample.bits != 16) || sample.pcm.size() % (sample.bits / 8) != 0 || sample.rate == 0) {
      error = "sample " + std::to_string(i) + " is not whole 8- or 16-bit samples at a rate";
      return false;
    }
    w.u32(sample.rate);
    w.u32(sample.bits);
    w.u32(sample.flags);
    w.raw(sample.pcm);
  }
  out = w.take();
  return true;
}

bool sound_bank_encode_head(const std::vector<SOUND_BANK_SCHEME>& schemes, uint32_t sample_count,
                            std::vector<uint8_t>& out, std::string& error) {
  BinaryWriter w;
  w.u32(uint32_t(schemes.size()));
  for (const SOUND_BANK_SCHEME& scheme : schemes) {
    if (scheme.variants.empty() || scheme.variants.size() > 16) {
      error = "scheme " + scheme.name + " needs 1 to 16 variants";
      return false;
    }
    if (scheme.name.empty() || !w.fixed_text(scheme.name, 64)) {
      error = "scheme name \"" + scheme.name + "\" does not fit 63 characters";
      return false;
    }
    w.u32(uint32_t(scheme.variants.size()));
    for (uint32_t index : scheme.variants) {
      if (index >= sample_count) {
        error = "scheme " + scheme.name + " names sample " + std::to_string(index) + " of " +
                std::to_string(sample_count);
        return false;
      }
      w.u32(index);
    }
  }
  out = w.take();
  return true;
}
