// Fuzz target: the network session file.
#include "fuzz/fuzz_target.h"
#include "fuzz/media/media_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(media_inputs::feed_mplay_info(data, size), "mplay_info");
  return 0;
}
