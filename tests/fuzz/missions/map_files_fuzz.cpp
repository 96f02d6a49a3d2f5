// Fuzz target: the six map files of a mission in one buffer, read by load_map with the module's land kinds and written back.
#include "fuzz/fuzz_target.h"
#include "fuzz/missions/map_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(map_inputs::feed_map_files(data, size), "map_files");
  return 0;
}
