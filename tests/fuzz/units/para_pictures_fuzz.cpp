// Fuzz target: the bytes read as a paratrooper picture file (.pck).
#include "fuzz/fuzz_target.h"
#include "fuzz/units/unit_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(unit_inputs::feed_para_pictures(data, size), "para_pictures");
  return 0;
}
