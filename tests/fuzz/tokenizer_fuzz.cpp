// Fuzz target: text lines split by the line tokenizer.
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(file_inputs::feed_tokenizer(data, size), "tokenizer");
  return 0;
}
