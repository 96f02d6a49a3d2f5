// Fuzz target: received datagrams delivered to the transport of a three-player game, from any sender.
#include "fuzz/fuzz_target.h"
#include "fuzz/session/net_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_expect(net_inputs::feed_datagrams(data, size), "net_datagrams");
  return 0;
}
