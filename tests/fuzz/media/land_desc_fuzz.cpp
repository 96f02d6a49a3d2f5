// Fuzz target: a land-object kind's description file, read and applied by the land-object loader.
#include "fuzz/fuzz_target.h"
#include "fuzz/missions/map_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(map_inputs::feed_land_description(data, size), "land_desc");
  return 0;
}
