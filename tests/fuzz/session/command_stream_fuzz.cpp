// Fuzz target: arbitrary command-stream blocks executed for any player on a small world.
#include "fuzz/session/command_stream_inputs.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(command_stream_inputs::feed_command_stream(data, size), "command stream");
  return 0;
}
