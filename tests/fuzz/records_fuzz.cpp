// Fuzz target: the same bytes loaded as a .rs2 record file and as a .pck offset file.
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(file_inputs::feed_rs2(data, size), "rs2");
  fuzz_expect(file_inputs::feed_pck(data, size), "pck");
  return 0;
}
