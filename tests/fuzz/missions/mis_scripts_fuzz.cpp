// Fuzz target: the bytes read as mis_scripts, each script then run once on an empty world.
#include "fuzz/fuzz_target.h"
#include "fuzz/missions/rules_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(rules_inputs::feed_scripts(data, size), "mis_scripts");
  return 0;
}
