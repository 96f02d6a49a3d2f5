// Fuzz target: message lines built from arbitrary bytes and message arguments.
#include "fuzz/fuzz_target.h"
#include "fuzz/media/markup_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(markup_inputs::feed_markup(data, size), "markup");
  return 0;
}
