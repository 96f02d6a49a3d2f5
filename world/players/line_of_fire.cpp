// The line-of-fire test: fixed-point steps of one cell along the longer extent.
#include "world/players/line_of_fire.h"

#include <cstdint>

#include "world/map/map_state.h"

namespace {
constexpr int kPixelToFixed = 2048;   // 32 pixels a cell, 16 fraction bits
}

int line_of_fire_clear(int x0, int y0, int x1, int y1) {
  // 64-bit so that no pair of points can overflow; map points stay far below 2^31 / 2048.
  const int64_t dx = ((int64_t)x1 - x0) * kPixelToFixed;
  const int64_t dy = ((int64_t)y1 - y0) * kPixelToFixed;
  const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  const int64_t n = (ax > ay ? ax : ay) >> 16;
  if (n == 0) return 1;
  const int64_t step_x = dx / n, step_y = dy / n;
  int64_t px = (int64_t)x0 * kPixelToFixed + step_x;
  int64_t py = (int64_t)y0 * kPixelToFixed + step_y;
  for (int64_t i = 1; i < n; ++i) {
    const int64_t cx = px >> 16, cy = py >> 16;
    if (!map_cell_on_map((int)cx, (int)cy)) return 0;
    if (g_map.flags[map_cell_index((int)cx, (int)cy)] & CELL_BLOCKS_FIRE) return 0;
    px += step_x;
    py += step_y;
  }
  return 1;
}
