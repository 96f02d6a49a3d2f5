// Fog of war: per-cell darkening by bilinearly interpolated fog levels.
#include "renderer/fog.h"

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
uint32_t fraction_mask(uint32_t spread_mask) { return spread(g_draw.low_bits[0], spread_mask) * 31; }

// One cell: eight rows of 16 pixels from the frame layer to `out(row)`, which may
// be the frame layer itself.
template <class Out>
void fog_cell(int cx, int cy, Out&& out) {
  CellCorners c = cell_corners(cx, cy);
  int32_t x = cx * CELL_W;
  int32_t y0 = cy * CELL_H;
  bool unseen = (c.tl | c.tr | c.bl | c.br) == 0;
  bool seen = c.tl == FOG_SEEN && c.tr == FOG_SEEN && c.bl == FOG_SEEN && c.br == FOG_SEEN;
  uint32_t mask = g_draw.spread_mask;
  uint32_t fraction = fraction_mask(mask);

  int32_t row_start = 32 * (c.tl + 127);
  int32_t slope = 2 * (c.tr - c.tl);
  int32_t slope_step = (c.br + c.tl - c.tr - c.bl) >> 2;   // floor of the quarter
  int32_t row_step = 4 * (c.bl - c.tl);
  uint32_t carry = 0;

  for (int32_t j = 0; j < CELL_H; ++j, row_start += row_step, slope += slope_step) {
    int32_t y = y0 + j;
    const uint16_t* src = g_draw.frame + ring_index(x, y);
    uint16_t* dst = out(x, y);
    if (unseen) {
      for (int k = 0; k < CELL_W; ++k) dst[k] = pixel_halved(src[k]);
      continue;
    }
    if (seen) {
      if (dst != src) std::memcpy(dst, src, CELL_W * 2);
      continue;
    }
    if (j > 0 && y == g_draw.ring_rows) carry = 0;   // the cell is split at the wrap
    int32_t level = row_start;
    for (int k = 0; k < CELL_W; ++k, level += slope) {
      uint32_t q = spread(src[k], mask) * uint32_t(level >> 8) + carry;
      dst[k] = fold((q >> 5) & mask);
      carry = q & fraction;
    }
  }
}

template <class Out>
void fog_rect(int left, int top, int right, int bottom, Out&& out) {
  for (int cy = top / CELL_H; cy <= bottom / CELL_H; ++cy) {
    for (int cx = left / CELL_W; cx <= right / CELL_W; ++cx) fog_cell(cx, cy, out);
  }
}

}  // namespace

void apply_fog(int left, int top, int right, int bottom) {
  fog_rect(left, top, right, bottom, [](int32_t x, int32_t y) { return g_draw.frame + ring_index(x, y); });
}

void present_fogged(int left, int top, int right, int bottom) {
  PrimaryLockScope lock;
  if (!lock.locked()) return;
  fog_rect(left, top, right, bottom, [](int32_t x, int32_t y) { return primary_row(y) + x; });
}
