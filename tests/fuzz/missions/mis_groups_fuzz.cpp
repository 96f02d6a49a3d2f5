// Fuzz target: the bytes read as mis_groups into the 100 mission groups.
#include "fuzz/fuzz_target.h"
#include "fuzz/missions/rules_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(rules_inputs::feed_groups(data, size), "mis_groups");
  return 0;
}
