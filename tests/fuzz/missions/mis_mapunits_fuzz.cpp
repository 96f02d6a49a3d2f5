// Fuzz target: the bytes read as mis_mapunits with the fuzzers' names table and unit classes.
#include "fuzz/fuzz_target.h"
#include "fuzz/missions/mission_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(mission_inputs::feed_mapunits(data, size), "mis_mapunits");
  return 0;
}
