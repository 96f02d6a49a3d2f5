// Clocks: milliseconds since the platform layer was loaded, from the monotonic clock.
#include "platform/system/clock.h"

#include <chrono>
#include <thread>

namespace {

// Set on first use; the static below makes first use the library's load, even when
// another library's static initialiser asks for the time earlier.
std::chrono::steady_clock::time_point start_time() {
  static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  return start;
}
const bool g_started = (start_time(), true);

uint32_t elapsed_ms() {
  (void)g_started;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_time());
  return (uint32_t)(uint64_t)ms.count();   // wraps after 49.7 days, as callers expect
}

}  // namespace

uint32_t plat_time_ms() { return elapsed_ms(); }

uint32_t plat_tick_count() { return elapsed_ms(); }

void plat_sleep_ms(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
