// Fuzz target: the screen waves' key file.
#include "fuzz/fuzz_target.h"
#include "fuzz/media/media_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(media_inputs::feed_waves(data, size), "waves");
  return 0;
}
