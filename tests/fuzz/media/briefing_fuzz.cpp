// Fuzz target: mission-description bytes wrapped into the briefing's lines.
#include "fuzz/media/briefing_inputs.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(briefing_inputs::feed_briefing(data, size), "briefing");
  return 0;
}
