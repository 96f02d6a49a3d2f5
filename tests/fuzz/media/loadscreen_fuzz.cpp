// Fuzz target: the loading screen's pack, opened and drawn in single play.
#include "fuzz/fuzz_target.h"
#include "fuzz/media/media_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(media_inputs::feed_loadscreen(data, size), "loadscreen");
  return 0;
}
