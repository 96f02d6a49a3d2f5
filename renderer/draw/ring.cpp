// Ring origin scrolling and the depth layer's upkeep.
#include "renderer/draw/ring.h"

#include <cassert>
#include <cstring>

namespace {

uint16_t* memory_row(uint16_t* layer, int32_t row) { return layer + row * SCREEN_WIDTH; }

// The seam: memory row 0 and the spare row after the ring change roles when the
// origin's column passes a memory row's end, so the live half moves across.
void copy_seam(bool row0_to_spare) {
  uint16_t* layers[3] = {g_draw.background, g_draw.frame, g_draw.depth};
  for (uint16_t* layer : layers) {
    uint16_t* row0 = memory_row(layer, 0);
    uint16_t* spare = memory_row(layer, SCREEN_HEIGHT);
    if (row0_to_spare) {
      std::memcpy(spare, row0, SCREEN_PITCH);
    } else {
      std::memcpy(row0, spare, SCREEN_PITCH);
    }
  }
}

}  // namespace

void scroll_screen(int dx, int dy) {
  int64_t origin = g_draw.ring_origin + (int64_t(dy) * SCREEN_WIDTH + dx) * 2;
  origin %= RING_SIZE;
  if (origin < 0) origin += RING_SIZE;

  int32_t column = ring_origin_column();
  if (column + dx < 0) {
    copy_seam(true);
  } else if (column + dx >= SCREEN_WIDTH) {
    copy_seam(false);
  }

  g_draw.ring_origin = int32_t(origin);
  g_draw.ring_rows = SCREEN_HEIGHT - (g_draw.ring_origin / 2) / SCREEN_WIDTH;

  // Ground depth is the screen row, so what stayed on the screen needs its new row.
  int32_t x0 = dx > 0 ? 0 : -dx;
  int32_t w = SCREEN_WIDTH - (dx < 0 ? -dx : dx);
  if (dy > 0) {
    shift_depth(x0, 0, w, SCREEN_HEIGHT - dy, -dy);
  } else if (dy < 0) {
    shift_depth(x0, -dy, w, SCREEN_HEIGHT + dy, -dy);
  }
}

void shift_depth(int x, int y, int w, int h, int delta) {
  if (w < 1 || h < 1) return;
  assert(rect_on_screen(x, y, w, h));
  uint16_t step = uint16_t(uint32_t(delta) * 32u);
  ring_walk_rows(x, y, h, [&](int32_t index, int32_t) {
    uint16_t* word = g_draw.depth + index;
    for (int32_t i = 0; i < w; ++i) word[i] = uint16_t(word[i] + step);
  });
}

void reset_depth() {
  int32_t left = g_draw.clip_left;
  int32_t w = g_draw.clip_right - left + 1;
  int32_t h = g_draw.clip_bottom - g_draw.clip_top + 1;
  if (w < 1 || h < 1) return;
  ring_walk_rows(left, g_draw.clip_top, h, [&](int32_t index, int32_t row) {
    std::fill_n(g_draw.depth + index, w, uint16_t(row * 32));
  });
}

void clear_depth_flag(int x, int y, int w, int h) {
  if (w < 1 || h < 1) return;
  assert(rect_on_screen(x, y, w, h));
  ring_walk_rows(x, y, h, [&](int32_t index, int32_t) {
    uint16_t* word = g_draw.depth + index;
    for (int32_t i = 0; i < w; ++i) word[i] &= 0xFFFB;
  });
}
