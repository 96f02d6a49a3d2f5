// Fuzz target: FZFS archives mounted into the file layer and every entry read back.
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(file_inputs::feed_fzfs_archive(data, size), "fzfs");
  return 0;
}
