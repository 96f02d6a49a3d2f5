// Fuzz target: the sound bank's data and head files.
#include "fuzz/fuzz_target.h"
#include "fuzz/media/media_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(media_inputs::feed_sound_bank(data, size), "sound_bank");
  return 0;
}
