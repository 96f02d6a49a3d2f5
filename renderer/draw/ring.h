// Ring addressing of the three layers, the scroll that moves the ring origin, and
// the upkeep of the depth layer.
#pragma once
#include <algorithm>
#include <cstdint>
#include "renderer/device/draw_ops.h"

constexpr int32_t RING_PIXELS = RING_SIZE / 2;   // pixels of one ring

// Whether a rectangle lies on the screen: what the unclipped copies and fills
// trust their callers for, checked by assertions in debug builds.
constexpr bool rect_on_screen(int64_t x, int64_t y, int64_t w, int64_t h) {
  return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= SCREEN_WIDTH && y + h <= SCREEN_HEIGHT;
}
// Whether a rectangle's rows lie inside the rows of a memory image pitch pixels wide.
constexpr bool rect_in_image(int64_t x, int64_t y, int64_t w, int64_t h, int64_t pitch) {
  return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= pitch;
}

// Column of the ring origin: where each screen row starts inside its memory row.
inline int32_t ring_origin_column() { return (g_draw.ring_origin / 2) % SCREEN_WIDTH; }

// Pixel index, from the start of any layer, of screen pixel (x, y). Rows past the
// wrap are moved back by the ring size; the row that straddles the ring's end runs
// on into the spare row instead of wrapping.
inline int32_t ring_index(int32_t x, int32_t y) {
  int32_t index = g_draw.ring_origin / 2 + y * SCREEN_WIDTH + x;
  return y < g_draw.ring_rows ? index : index - RING_PIXELS;
}

// Calls fn(index of (x, row), row) for rows y .. y + h - 1, taking the wrap once:
// the rows before the wrap first, then the rest after the ring size is taken off.
template <class Fn>
inline void ring_walk_rows(int32_t x, int32_t y, int32_t h, Fn&& fn) {
  int32_t before = std::min(h, std::max(0, g_draw.ring_rows - y));
  int32_t index = g_draw.ring_origin / 2 + y * SCREEN_WIDTH + x;
  for (int32_t r = 0; r < h; ++r, index += SCREEN_WIDTH) {
    if (r == before) index -= RING_PIXELS;
    fn(index, y + r);
  }
}

// Slot 8: moves the view dx pixels right and dy down over all three layers; copies
// the seam row when the origin's column crosses a memory row's end, and keeps the
// depth of what stays on the screen in step with its new rows.
void scroll_screen(int dx, int dy);
// Every depth word of the rectangle changes by delta x 32, in 16-bit arithmetic.
void shift_depth(int x, int y, int w, int h, int delta);
// Slot 52: depth word := screen row x 32 inside the clip rectangle.
void reset_depth();
// Slot 51: clears flag bit 2 of every depth word of the rectangle (not clipped).
void clear_depth_flag(int x, int y, int w, int h);
