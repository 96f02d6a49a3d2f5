// Fuzz target: the same bytes loaded as a .rs2 record file and as a .pck offset file.
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  file_inputs::RECORD_RESULTS results = file_inputs::feed_records(data, size);
  fuzz_expect(results.rs2, "rs2");
  fuzz_expect(results.pck, "pck");
  return 0;
}
