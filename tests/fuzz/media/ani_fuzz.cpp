// Fuzz target: an animation file with its header and frames.
#include "fuzz/fuzz_target.h"
#include "fuzz/media/media_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(media_inputs::feed_ani(data, size), "ani");
  return 0;
}
