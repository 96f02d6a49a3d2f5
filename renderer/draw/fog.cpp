// Fog of war: per-cell darkening by bilinearly interpolated fog levels.
#include "renderer/draw/fog.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "renderer/draw/copies.h"
#include "renderer/device/display_device.h"
#include "renderer/draw/pixels.h"
#include "renderer/draw/ring.h"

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

// Mixed cells handled together, eight at a time (SSE2), after the uniform runs.
struct MixedCells {
  uint16_t cx[SCREEN_CELL_COLUMNS * SCREEN_CELL_ROWS];
  uint16_t cy[SCREEN_CELL_COLUMNS * SCREEN_CELL_ROWS];
  int count = 0;
  void add(int x, int y) {
    cx[count] = uint16_t(x);
    cy[count] = uint16_t(y);
    ++count;
  }
};

// A row of cells, fast: runs of neighbouring uniform cells are taken whole, pixel
// row by pixel row (a copy for seen runs, nothing when the row is its own
// destination; a halving for unseen runs); mixed cells are left to `mixed`.
template <class Out>
void fog_cell_row(int cx0, int cx1, int cy, const PixelFormat& format, Out&& out, MixedCells& mixed) {
  CellKind kinds[SCREEN_CELL_COLUMNS + 1];
  for (int cx = cx0; cx <= cx1; ++cx) kinds[cx] = cell_kind(cell_corners(cx, cy));
  const int32_t y0 = cy * CELL_H;
  for (int cx = cx0; cx <= cx1;) {
    const CellKind kind = kinds[cx];
    if (kind == CELL_MIXED) {
      mixed.add(cx, cy);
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

#ifdef __SSE2__
// Columns of an 8 x 8 block of 16-bit values become its rows (and back).
[[gnu::always_inline]] inline void transpose8(__m128i r[8]) {
  const __m128i t0 = _mm_unpacklo_epi16(r[0], r[1]), t1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i t2 = _mm_unpacklo_epi16(r[2], r[3]), t3 = _mm_unpackhi_epi16(r[2], r[3]);
  const __m128i t4 = _mm_unpacklo_epi16(r[4], r[5]), t5 = _mm_unpackhi_epi16(r[4], r[5]);
  const __m128i t6 = _mm_unpacklo_epi16(r[6], r[7]), t7 = _mm_unpackhi_epi16(r[6], r[7]);
  const __m128i u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);
  const __m128i u2 = _mm_unpacklo_epi32(t1, t3), u3 = _mm_unpackhi_epi32(t1, t3);
  const __m128i u4 = _mm_unpacklo_epi32(t4, t6), u5 = _mm_unpackhi_epi32(t4, t6);
  const __m128i u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
  r[0] = _mm_unpacklo_epi64(u0, u4);
  r[1] = _mm_unpackhi_epi64(u0, u4);
  r[2] = _mm_unpacklo_epi64(u1, u5);
  r[3] = _mm_unpackhi_epi64(u1, u5);
  r[4] = _mm_unpacklo_epi64(u2, u6);
  r[5] = _mm_unpackhi_epi64(u2, u6);
  r[6] = _mm_unpacklo_epi64(u3, u7);
  r[7] = _mm_unpackhi_epi64(u3, u7);
}

// One channel of the spread working, per channel: with v the channel's value,
// t := v x n + carry; the channel := t >> 5 and the carry := t AND 31. In the
// 565 and 555 layouts no channel's product reaches the next one, so this is
// the spread multiplication bit for bit.
struct FogChannel {
  int shift;
  __m128i max;
  __m128i carry = _mm_setzero_si128();
  __m128i scale(__m128i p, __m128i n) {
    const __m128i v = _mm_and_si128(_mm_srli_epi16(p, shift), max);
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(v, n), carry);
    carry = _mm_and_si128(t, _mm_set1_epi16(31));
    return _mm_slli_epi16(_mm_srli_epi16(t, 5), shift);
  }
};

// Whether the channels lie as the eight-cell working assumes: 565 or 555, and
// the record's spread layout the one made from these masks.
bool lanes_fit(const PixelFormat& format) {
  const bool layout = (format.red == 0xF800 && format.green == 0x07E0 && format.blue == 0x001F) ||
                      (format.red == 0x7C00 && format.green == 0x03E0 && format.blue == 0x001F);
  return layout && g_draw.spread_mask == format.spread_mask;
}

// Eight mixed cells at once, one per 16-bit lane (the last cell repeated when
// fewer are left): each row's 16 pixels of the eight cells are turned so that a
// vector holds one pixel of every cell, worked pixel by pixel with each lane's
// own level, slope and carry, and turned back.
template <class Out>
void fog_mixed_eight(const MixedCells& cells, int first, const PixelFormat& format, Out&& out) {
  alignas(16) int16_t start[8], slope[8], slope_step[8], row_step[8];
  int32_t x[8], y0[8];
  for (int i = 0; i < 8; ++i) {
    const int cell = std::min(first + i, cells.count - 1);
    const CellCorners c = cell_corners(cells.cx[cell], cells.cy[cell]);
    x[i] = cells.cx[cell] * CELL_W;
    y0[i] = cells.cy[cell] * CELL_H;
    start[i] = int16_t(32 * (c.tl + 127));
    slope[i] = int16_t(2 * (c.tr - c.tl));
    slope_step[i] = int16_t((c.br + c.tl - c.tr - c.bl) >> 2);
    row_step[i] = int16_t(4 * (c.bl - c.tl));
  }
  __m128i row_start = _mm_load_si128(reinterpret_cast<const __m128i*>(start));
  __m128i h = _mm_load_si128(reinterpret_cast<const __m128i*>(slope));
  const __m128i h_step = _mm_load_si128(reinterpret_cast<const __m128i*>(slope_step));
  const __m128i a_step = _mm_load_si128(reinterpret_cast<const __m128i*>(row_step));
  const bool is565 = format.green == 0x07E0;
  FogChannel red{is565 ? 11 : 10, _mm_set1_epi16(31)};
  FogChannel green{5, _mm_set1_epi16(is565 ? 63 : 31)};
  FogChannel blue{0, _mm_set1_epi16(31)};
  for (int32_t j = 0; j < CELL_H; ++j) {
    const uint16_t* src[8];
    uint16_t* dst[8];
    alignas(16) int16_t restart[8];
    for (int i = 0; i < 8; ++i) {
      const int32_t y = y0[i] + j;
      src[i] = g_draw.frame + ring_index(x[i], y);
      dst[i] = out(x[i], y);
      restart[i] = int16_t(j > 0 && y == g_draw.ring_rows ? 0 : -1);   // a cell split at the wrap
    }
    const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(restart));
    red.carry = _mm_and_si128(red.carry, keep);
    green.carry = _mm_and_si128(green.carry, keep);
    blue.carry = _mm_and_si128(blue.carry, keep);
    __m128i half[2][8];
    for (int i = 0; i < 8; ++i) {
      half[0][i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src[i]));
      half[1][i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src[i] + 8));
    }
    transpose8(half[0]);
    transpose8(half[1]);
    __m128i level = row_start;
    for (int k = 0; k < CELL_W; ++k, level = _mm_add_epi16(level, h)) {
      __m128i& p = half[k >> 3][k & 7];
      const __m128i n = _mm_srai_epi16(level, 8);
      p = _mm_or_si128(_mm_or_si128(red.scale(p, n), green.scale(p, n)), blue.scale(p, n));
    }
    transpose8(half[0]);
    transpose8(half[1]);
    for (int i = 0; i < 8; ++i) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst[i]), half[0][i]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst[i] + 8), half[1][i]);
    }
    row_start = _mm_add_epi16(row_start, a_step);
    h = _mm_add_epi16(h, h_step);
  }
}
#endif

// The mixed cells: eight at a time where the lanes fit the format, else one by one.
template <class Out>
void fog_mixed_cells(const MixedCells& cells, const PixelFormat& format, Out&& out) {
  int i = 0;
#ifdef __SSE2__
  if (lanes_fit(format)) {
    for (; i < cells.count; i += 8) fog_mixed_eight(cells, i, format, out);
  }
#endif
  for (; i < cells.count; ++i) {
    fog_mixed_cell(cell_corners(cells.cx[i], cells.cy[i]), cells.cx[i] * CELL_W, cells.cy[i] * CELL_H, format, out);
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
  static MixedCells mixed;   // one screen's worth: too large for the stack
  mixed.count = 0;
  for (int cy = top / CELL_H; cy <= bottom / CELL_H; ++cy) {
    if constexpr (fast) {
      fog_cell_row(left / CELL_W, right / CELL_W, cy, format, out, mixed);
    } else {
      for (int cx = left / CELL_W; cx <= right / CELL_W; ++cx) fog_cell(cx, cy, format, out);
    }
  }
  if constexpr (fast) fog_mixed_cells(mixed, format, out);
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
