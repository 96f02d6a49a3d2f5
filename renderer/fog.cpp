// Fog of war: per-cell darkening by bilinearly interpolated fog levels.
#include "renderer/fog.h"

#include <cassert>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

enum CellKind { CELL_UNSEEN, CELL_SEEN, CELL_MIXED };

CellKind cell_kind(const CellCorners& c) {
  if ((c.tl | c.tr | c.bl | c.br) == 0) return CELL_UNSEEN;
  if (c.tl == FOG_SEEN && c.tr == FOG_SEEN && c.bl == FOG_SEEN && c.br == FOG_SEEN) return CELL_SEEN;
  return CELL_MIXED;
}

// The mixed cell's bilinear level and the carry chained through its pixels.
template <class Out>
void fog_mixed_cell(const CellCorners& c, int32_t x, int32_t y0, const PixelFormat& format, Out&& out) {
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

// One cell, the plain way: eight rows of 16 pixels from the frame layer to
// `out(x, y)`, which may be the frame layer itself.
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

  fog_mixed_cell(c, x, y0, format, out);
}

// Each channel of n pixels halved (the rows may be one and the same): eight at a
// time with SSE2, n a multiple of 16 as every run of cells is.
void halve_pixels(uint16_t* dst, const uint16_t* src, int32_t n, const PixelFormat& format) {
#ifdef __SSE2__
  const __m128i keep = _mm_set1_epi16(int16_t(format.not_top_bits));
  for (int32_t k = 0; k < n; k += 8) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_and_si128(_mm_srli_epi16(p, 1), keep));
  }
#else
  for (int32_t k = 0; k < n; ++k) dst[k] = format.halved(src[k]);
#endif
}

// A row of cells, fast: runs of neighbouring uniform cells are taken whole, pixel
// row by pixel row (a copy for seen runs, nothing when the row is its own
// destination; a halving for unseen runs); mixed cells go cell by cell.
template <class Out>
void fog_cell_row(int cx0, int cx1, int cy, const PixelFormat& format, Out&& out) {
  CellKind kinds[SCREEN_CELL_COLUMNS + 1];
  for (int cx = cx0; cx <= cx1; ++cx) kinds[cx] = cell_kind(cell_corners(cx, cy));
  const int32_t y0 = cy * CELL_H;
  for (int cx = cx0; cx <= cx1;) {
    const CellKind kind = kinds[cx];
    if (kind == CELL_MIXED) {
      fog_mixed_cell(cell_corners(cx, cy), cx * CELL_W, y0, format, out);
      ++cx;
      continue;
    }
    int end = cx + 1;
    while (end <= cx1 && kinds[end] == kind) ++end;
    const int32_t x = cx * CELL_W, n = (end - cx) * CELL_W;
    for (int32_t y = y0; y < y0 + CELL_H; ++y) {
      const uint16_t* src = g_draw.frame + ring_index(x, y);
      uint16_t* dst = out(x, y);
      if (kind == CELL_UNSEEN) {
        halve_pixels(dst, src, n, format);
      } else if (dst != src) {
        std::memcpy(dst, src, size_t(n) * 2);
      }
    }
    cx = end;
  }
}

// Whole cells on the screen: the rectangles the fog operations trust their callers for.
[[maybe_unused]] bool whole_cells_on_screen(int left, int top, int right, int bottom) {
  return rect_on_screen(left, top, int64_t(right) - left + 1, int64_t(bottom) - top + 1) && left % CELL_W == 0 &&
         top % CELL_H == 0 && (right + 1) % CELL_W == 0 && (bottom + 1) % CELL_H == 0;
}

template <bool fast, class Out>
void fog_rect(int left, int top, int right, int bottom, Out&& out) {
  const PixelFormat format = PixelFormat::current();
  for (int cy = top / CELL_H; cy <= bottom / CELL_H; ++cy) {
    if constexpr (fast) {
      fog_cell_row(left / CELL_W, right / CELL_W, cy, format, out);
    } else {
      for (int cx = left / CELL_W; cx <= right / CELL_W; ++cx) fog_cell(cx, cy, format, out);
    }
  }
}

uint16_t* frame_out(int32_t x, int32_t y) { return g_draw.frame + ring_index(x, y); }
uint16_t* primary_out(int32_t x, int32_t y) { return primary_row(y) + x; }

template <bool fast>
void apply_fog_with(int left, int top, int right, int bottom) {
  assert(whole_cells_on_screen(left, top, right, bottom));
  fog_rect<fast>(left, top, right, bottom, frame_out);
}

template <bool fast>
void present_fogged_with(int left, int top, int right, int bottom) {
  assert(whole_cells_on_screen(left, top, right, bottom));
  PrimaryLockScope lock;
  if (!lock.locked()) return;
  fog_rect<fast>(left, top, right, bottom, primary_out);
}

}  // namespace

void apply_fog(int left, int top, int right, int bottom) { apply_fog_with<true>(left, top, right, bottom); }
void present_fogged(int left, int top, int right, int bottom) { present_fogged_with<true>(left, top, right, bottom); }

namespace plain {
void apply_fog(int left, int top, int right, int bottom) { apply_fog_with<false>(left, top, right, bottom); }
void present_fogged(int left, int top, int right, int bottom) { present_fogged_with<false>(left, top, right, bottom); }
}  // namespace plain
