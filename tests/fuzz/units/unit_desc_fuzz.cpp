// Fuzz target: the bytes read as a unit or plane description, its class chosen by the first byte.
#include "fuzz/fuzz_target.h"
#include "fuzz/units/unit_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(unit_inputs::feed_unit_description(data, size), "unit_desc");
  return 0;
}
