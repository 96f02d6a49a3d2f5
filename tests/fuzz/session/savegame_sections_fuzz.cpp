// Fuzz target: the savegame's section readers and relocation passes over edited demo
// bodies on the loaded demo world.
#include "fuzz/fuzz_target.h"
#include "fuzz/session/savegame_inputs.h"

#ifndef TOLVAR_FUZZ_SOURCE_DIR
#define TOLVAR_FUZZ_SOURCE_DIR "."
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* source = std::getenv("TOLVAR_SOURCE_DIR");
  fuzz_expect(savegame_inputs::feed_savegame_sections(data, size, source ? source : TOLVAR_FUZZ_SOURCE_DIR),
              "savegame sections");
  return 0;
}
