// Fog of war: per-cell darkening by bilinearly interpolated fog levels.
#include "renderer/fog.h"

#include <cassert>
#include <cstring>

#include "renderer/copies.h"
#include "renderer/display_device.h"
#include "renderer/pixels.h"
#include "renderer/ring.h"

namespace {

constexpr int CELL_W = 16, CELL_H = 8;
constexpr int FOG_MARGIN = 8;   // rows and columns of the map before cell (0, 0)'s corner
constexpr uint8_t FOG_SEEN = 0x80;

struct CellCorners {
  int32_t tl, tr, bl, br;
};

CellCorners cell_corners(int cx, int cy) {
  const uint8_t* top = g_draw.fog_map[FOG_MARGIN + cy] + FOG_MARGIN + cx;
  const uint8_t* below = g_draw.fog_map[FOG_MARGIN + cy + 1] + FOG_MARGIN + cx;
  return CellCorners{top[0], top[1], below[0], below[1]};
}

// The bits each channel loses when the scaled value is shifted down by 5: the
// carry that passes from one pixel to the next. (The whole channel field would
// also pass on the lowest kept bit of a 6-bit channel and count it twice.)
uint32_t fraction_mask(const PixelFormat& format, uint32_t spread_mask) { return spread(format.low_bits, spread_mask) * 31; }

// One cell: eight rows of 16 pixels from the frame layer to `out(x, y)`, which may
// be the frame layer itself. Cells whose corners agree take no per-pixel arithmetic.
template <class Out>
void fog_cell(int cx, int cy, const PixelFormat& format, Out&& out) {
  CellCorners c = cell_corners(cx, cy);
  const int32_t x = cx * CELL_W;
  const int32_t y0 = cy * CELL_H;
  if ((c.tl | c.tr | c.bl | c.br) == 0) {
    for (int32_t y = y0; y < y0 + CELL_H; ++y) {
      const uint16_t* src = g_draw.frame + ring_index(x, y);
      uint16_t* dst = out(x, y);
      for (int k = 0; k < CELL_W; ++k) dst[k] = format.halved(src[k]);
    }
    return;
  }
  if (c.tl == FOG_SEEN && c.tr == FOG_SEEN && c.bl == FOG_SEEN && c.br == FOG_SEEN) {
    for (int32_t y = y0; y < y0 + CELL_H; ++y) {
      const uint16_t* src = g_draw.frame + ring_index(x, y);
      uint16_t* dst = out(x, y);
      if (dst != src) std::memcpy(dst, src, CELL_W * 2);
    }
    return;
  }

  const uint32_t mask = g_draw.spread_mask;   // the record's spread layout
  const uint32_t fraction = fraction_mask(format, mask);
  int32_t row_start = 32 * (c.tl + 127);
  int32_t slope = 2 * (c.tr - c.tl);
  const int32_t slope_step = (c.br + c.tl - c.tr - c.bl) >> 2;   // floor of the quarter
  const int32_t row_step = 4 * (c.bl - c.tl);
  uint32_t carry = 0;
  for (int32_t j = 0; j < CELL_H; ++j, row_start += row_step, slope += slope_step) {
    const int32_t y = y0 + j;
    const uint16_t* src = g_draw.frame + ring_index(x, y);
    uint16_t* dst = out(x, y);
    if (j > 0 && y == g_draw.ring_rows) carry = 0;   // the cell is split at the wrap
    int32_t level = row_start;
    for (int k = 0; k < CELL_W; ++k, level += slope) {
      uint32_t q = spread(src[k], mask) * uint32_t(level >> 8) + carry;
      dst[k] = fold((q >> 5) & mask);
      carry = q & fraction;
    }
  }
}

// Whole cells on the screen: the rectangles the fog operations trust their callers for.
[[maybe_unused]] bool whole_cells_on_screen(int left, int top, int right, int bottom) {
  return rect_on_screen(left, top, int64_t(right) - left + 1, int64_t(bottom) - top + 1) && left % CELL_W == 0 &&
         top % CELL_H == 0 && (right + 1) % CELL_W == 0 && (bottom + 1) % CELL_H == 0;
}

template <class Out>
void fog_rect(int left, int top, int right, int bottom, Out&& out) {
  const PixelFormat format = PixelFormat::current();
  for (int cy = top / CELL_H; cy <= bottom / CELL_H; ++cy) {
    for (int cx = left / CELL_W; cx <= right / CELL_W; ++cx) fog_cell(cx, cy, format, out);
  }
}

}  // namespace

void apply_fog(int left, int top, int right, int bottom) {
  assert(whole_cells_on_screen(left, top, right, bottom));
  fog_rect(left, top, right, bottom, [](int32_t x, int32_t y) { return g_draw.frame + ring_index(x, y); });
}

void present_fogged(int left, int top, int right, int bottom) {
  assert(whole_cells_on_screen(left, top, right, bottom));
  PrimaryLockScope lock;
  if (!lock.locked()) return;
  fog_rect(left, top, right, bottom, [](int32_t x, int32_t y) { return primary_row(y) + x; });
}
