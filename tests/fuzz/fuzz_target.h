// What every fuzz target of the file services shares: a headless start and the
// rule that a broken promise is a crash the fuzzer keeps.
#pragma once
#include <cstdio>
#include <cstdlib>

#include "fuzz/file_inputs.h"

// Reports go to standard error instead of a box that waits for a user.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return 0;
}

// Stops the run on a broken promise, so that the input is saved as a crash.
inline void fuzz_expect(const file_inputs::FEED_RESULT& result, const char* reader) {
  if (!result.broken) return;
  fprintf(stderr, "%s: %s\n", reader, result.broken);
  abort();
}
