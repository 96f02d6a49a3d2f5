// The one baseline of every frame figure: a memcpy of the 1024x768 16-bit frame between
// two buffers of its size, timed as the fastest mean of seven batches of about 20 ms.
// Its time moves with the machine's memory bandwidth, so frame figures are also given as
// a share of the 40 ms game tick.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

constexpr int BASELINE_FRAME_PIXELS = 1024 * 768;
constexpr double GAME_TICK_SECONDS = 0.040;

// Seconds per call of copy(): the fastest mean of seven batches of about 20 ms.
template <class Copy>
double baseline_seconds_per_call(Copy&& copy) {
  using Clock = std::chrono::steady_clock;
  double best = 1e9;
  for (int batch = 0; batch < 7; ++batch) {
    int64_t calls = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
      copy();
      benchmark::ClobberMemory();
      ++calls;
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < 0.02);
    best = std::min(best, elapsed / double(calls));
  }
  return best;
}

// Seconds of one memcpy of the 1024x768 16-bit frame, measured once per program.
inline double frame_memcpy_seconds() {
  static const double seconds = [] {
    std::vector<uint16_t> from(size_t(BASELINE_FRAME_PIXELS), 0x1234), to(size_t(BASELINE_FRAME_PIXELS), 0);
    return baseline_seconds_per_call([&] {
      std::memcpy(to.data(), from.data(), size_t(BASELINE_FRAME_PIXELS) * 2);
      benchmark::DoNotOptimize(to.data());
    });
  }();
  return seconds;
}
