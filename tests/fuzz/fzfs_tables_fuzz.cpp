// Fuzz target: FZFS archives given with their tables unpacked, packed by the target
// and then mounted and read like fuzz_fzfs, so that the entry checks see the changes.
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(file_inputs::feed_fzfs_tables(data, size), "fzfs tables");
  return 0;
}
