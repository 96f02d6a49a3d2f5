// Fuzz target: the bytes read as a soldier graphics file (.rs2).
#include "fuzz/fuzz_target.h"
#include "fuzz/units/unit_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(unit_inputs::feed_soldier_graphics(data, size), "soldier_graphics");
  return 0;
}
