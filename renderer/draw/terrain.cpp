// Terrain diamonds: the diamond walk, the light interpolation and the dither.
#include "renderer/draw/terrain.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "renderer/draw/pixels.h"
#include "renderer/draw/ring.h"

namespace {

// Carries on from diamond to diamond, so neighbouring cells continue the checkerboard.
uint32_t g_dither_phase = 0;

void toggle_phase() { g_dither_phase ^= 0x20; }

// The visible part of one diamond row, clipped.
struct RhombRow {
  uint16_t* pixels;     // first visible pixel, in the layer
  const uint8_t* tile;  // its tile byte (null when no tile)
  int32_t first;        // i of the first visible pixel, counted from the row's left end
  int32_t count;        // visible pixels
  int32_t level;        // light level of pixel i = 0, in 1/256
  int32_t level_step;   // per pixel, in 1/256
};

// Corner levels interpolated across the diamond, exactly in 1/256 steps.
struct Corners {
  int32_t left, right, top, bottom;
  int32_t upper(int32_t r) const { return top * 256 + (left - top) * 16 * (r + 1) + (right - left) * 4; }
  int32_t lower(int32_t s) const { return left * 256 + (bottom - left) * 16 * (s + 1); }
  int32_t step() const { return (right - left) * 4; }
};

// Walks the diamond's rows top to bottom, clipped, through ring addressing; rows
// with nothing visible are skipped. The phase toggles between the halves unless
// the upper half lay wholly above the clip; dithered walks also toggle it at the
// start of each drawn row.
template <class Fn>
void diamond_walk(int x, int y, uint16_t* layer, const uint8_t* tile, const Corners& corners, bool dithered,
                  Fn&& fn) {
  if (x > g_draw.clip_right + 34 || x < g_draw.clip_left - 31 || y > g_draw.clip_bottom + 1 ||
      y < g_draw.clip_top - 32) {
    return;
  }
  auto row = [&](int32_t screen_row, int32_t first_col, int32_t width, int32_t tile_offset, int32_t level) {
    if (screen_row < g_draw.clip_top || screen_row > g_draw.clip_bottom) return;
    int32_t from = std::max(first_col, g_draw.clip_left);
    int32_t to = std::min(first_col + width - 1, g_draw.clip_right);
    if (to < from) return;
    if (dithered) toggle_phase();
    int32_t i = from - first_col;
    fn(RhombRow{layer + ring_index(from, screen_row), tile ? tile + tile_offset + i : nullptr, i, to - from + 1,
                level, corners.step()});
  };
  for (int32_t r = 0; r < 16; ++r) row(y + r, x - 1 - 2 * r, 3 + 4 * r, 2 * r * r + r, corners.upper(r));
  if (y + 15 >= g_draw.clip_top) toggle_phase();
  for (int32_t s = 0; s < 16; ++s) {
    row(y + 16 + s, x - 30 + 2 * s, 61 - 4 * s, 528 + 61 * s - 2 * s * (s - 1), corners.lower(s));
  }
}

// The same walk for a dithered diamond that lies wholly inside the clip: no row is
// cut or skipped, so each row's address follows from the one above (the ring's
// wrap taken once, where the screen row reaches it).
template <class Fn>
void whole_diamond_walk(int x, int y, uint16_t* layer, const uint8_t* tile, const Corners& corners, Fn&& fn) {
  int32_t index = ring_index(x, y);
  int32_t screen_row = y;
  auto row = [&](int32_t offset, int32_t width, int32_t tile_offset, int32_t level) {
    if (screen_row == g_draw.ring_rows && screen_row != y) index -= RING_PIXELS;
    toggle_phase();
    fn(RhombRow{layer + index + offset, tile + tile_offset, 0, width, level, corners.step()});
    index += SCREEN_WIDTH;
    ++screen_row;
  };
  for (int32_t r = 0; r < 16; ++r) row(-1 - 2 * r, 3 + 4 * r, 2 * r * r + r, corners.upper(r));
  toggle_phase();
  for (int32_t s = 0; s < 16; ++s) row(-30 + 2 * s, 61 - 4 * s, 528 + 61 * s - 2 * s * (s - 1), corners.lower(s));
}

bool diamond_inside_clip(int x, int y) {
  return x - 31 >= g_draw.clip_left && x + 31 <= g_draw.clip_right && y >= g_draw.clip_top &&
         y + 31 <= g_draw.clip_bottom;
}

// One lit row, the plain way: the level and the dither worked out at every pixel.
void lit_row_plain(const RhombRow& row) {
  int32_t level = row.level + row.first * row.level_step;
  uint32_t dither = g_dither_phase ^ ((row.first & 1) ? 0x20u : 0u);
  for (int32_t k = 0; k < row.count; ++k, level += row.level_step, dither ^= 0x20) {
    row.pixels[k] = g_draw.terrain_palette[uint32_t(level >> 8) ^ dither][row.tile[k]];
  }
}

// ceil(distance / (4 * s)) for s from 1 to 31 and distance from 1 to 256: the
// pixels a level stepping by 4 s (in 1/256) takes to cross its next whole level,
// looked up instead of divided per span.
struct SpanTable {
  uint8_t pixels[32][257];
  constexpr SpanTable() : pixels{} {
    for (int s = 1; s < 32; ++s) {
      for (int d = 1; d <= 256; ++d) pixels[s][d] = uint8_t((d + 4 * s - 1) / (4 * s));
    }
  }
};
constexpr SpanTable SPANS{};

// Pixels from one with level (in 1/256) on, stepping by step (a multiple of 4
// below 128 either way), that share its whole level: the span drawn from the same
// two palette rows.
int32_t level_span(int32_t level, int32_t step, int32_t most) {
  const int32_t fraction = level & 255;
  int32_t span = most;
  if (step > 0) span = SPANS.pixels[step >> 2][256 - fraction];
  if (step < 0) span = SPANS.pixels[-step >> 2][fraction + 1];
  return std::min(most, span);
}

// One lit row, fast, without SSE2. Where the level changes slowly, spans of one whole level are
// drawn from two fixed palette rows (the level's and its dither partner's); where
// it changes every pixel or two, the rows are chosen once per pair instead. Pixels
// are stored four or two at a time.
[[maybe_unused]] void lit_row(const RhombRow& row) {
  const uint32_t dither = g_dither_phase ^ ((row.first & 1) ? 0x20u : 0u);
  const int32_t step = row.level_step;
  int32_t level = row.level + row.first * step;
  uint16_t* out = row.pixels;
  const uint8_t* tile = row.tile;
  const uint16_t(*palette)[256] = g_draw.terrain_palette;
  int32_t k = 0;
  if (step > 32 || step < -32) {
    for (; k + 1 < row.count; k += 2) {
      const uint16_t* first = palette[uint32_t(level >> 8) ^ dither];
      const uint16_t* second = palette[uint32_t((level + step) >> 8) ^ dither ^ 0x20];
      level += 2 * step;
      const uint32_t pair = uint32_t(first[tile[k]]) | uint32_t(second[tile[k + 1]]) << 16;
      std::memcpy(out + k, &pair, 4);
    }
    if (k < row.count) out[k] = palette[uint32_t(level >> 8) ^ dither][tile[k]];
    return;
  }
  while (k < row.count) {
    const int32_t end = k + level_span(level, step, row.count - k);
    const uint32_t n = uint32_t(level >> 8);
    level += (end - k) * step;
    // Pixel k takes the row of its parity; the pair's second pixel the partner.
    const uint32_t own = n ^ dither ^ ((k & 1) ? 0x20u : 0u);
    const uint16_t* first = palette[own];
    const uint16_t* second = palette[own ^ 0x20];
    for (; k + 3 < end; k += 4) {
      const uint64_t four = uint64_t(first[tile[k]]) | uint64_t(second[tile[k + 1]]) << 16 |
                            uint64_t(first[tile[k + 2]]) << 32 | uint64_t(second[tile[k + 3]]) << 48;
      std::memcpy(out + k, &four, 8);
    }
    if (k + 1 < end) {
      const uint32_t pair = uint32_t(first[tile[k]]) | uint32_t(second[tile[k + 1]]) << 16;
      std::memcpy(out + k, &pair, 4);
      k += 2;
    }
    if (k < end) {
      out[k] = first[tile[k]];
      ++k;
    }
  }
}

#ifdef __SSE2__
// Eight pixels of a lit row: each lane's palette index is its light level's whole
// part (the top byte of the level in 1/256), the dither bit and the tile byte,
// worked out for all eight at once. The eight colours are then fetched into the
// low lanes of two registers that held the indices (every lane read before it is
// overwritten; two short dependency chains), and the halves joined.
[[gnu::always_inline]] inline void lit_eight(uint16_t* out, const uint8_t* tile, __m128i levels, __m128i dithers,
                                             const uint16_t* palette) {
  const __m128i bytes = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(tile)), _mm_setzero_si128());
  const __m128i rows = _mm_xor_si128(_mm_and_si128(levels, _mm_set1_epi16(int16_t(0xFF00))), dithers);
  const __m128i index = _mm_or_si128(rows, bytes);
  const int i0 = _mm_extract_epi16(index, 0), i1 = _mm_extract_epi16(index, 1);
  const int i2 = _mm_extract_epi16(index, 2), i3 = _mm_extract_epi16(index, 3);
  const int i4 = _mm_extract_epi16(index, 4), i5 = _mm_extract_epi16(index, 5);
  const int i6 = _mm_extract_epi16(index, 6), i7 = _mm_extract_epi16(index, 7);
  __m128i low = index, high = rows;
  low = _mm_insert_epi16(low, palette[i0], 0);
  high = _mm_insert_epi16(high, palette[i4], 0);
  low = _mm_insert_epi16(low, palette[i1], 1);
  high = _mm_insert_epi16(high, palette[i5], 1);
  low = _mm_insert_epi16(low, palette[i2], 2);
  high = _mm_insert_epi16(high, palette[i6], 2);
  low = _mm_insert_epi16(low, palette[i3], 3);
  high = _mm_insert_epi16(high, palette[i7], 3);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi64(low, high));
}

// One lit row, eight pixels at a time. Levels stay within 0 .. 32 x 256 along a
// row (the corners' weights are never negative), so 16-bit lanes hold them
// exactly. A row's last pixels are drawn as the eight that end it: the pixels
// drawn twice get the same colours again. Rows under eight pixels go one by one.
[[gnu::always_inline]] inline void lit_row_wide(const RhombRow& row) {
  const uint32_t dither = g_dither_phase ^ ((row.first & 1) ? 0x20u : 0u);
  const int32_t step = row.level_step;
  const int32_t level = row.level + row.first * step;
  const uint16_t* palette = &g_draw.terrain_palette[0][0];
  const int32_t count = row.count;
  if (count < 8) {
    uint32_t rows = uint32_t(level) ^ dither << 8;
    for (int32_t k = 0; k < count; ++k, rows += uint32_t(step), rows ^= 0x2000) {
      row.pixels[k] = palette[(rows & 0xFF00) | row.tile[k]];
    }
    return;
  }
  const __m128i ramp = _mm_mullo_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(int16_t(step)));
  const __m128i even = dither ? _mm_setr_epi16(0x2000, 0, 0x2000, 0, 0x2000, 0, 0x2000, 0)
                              : _mm_setr_epi16(0, 0x2000, 0, 0x2000, 0, 0x2000, 0, 0x2000);
  const __m128i step8 = _mm_set1_epi16(int16_t(8 * step));
  __m128i levels = _mm_add_epi16(_mm_set1_epi16(int16_t(level)), ramp);
  int32_t k = 0;
  for (; k + 8 <= count; k += 8, levels = _mm_add_epi16(levels, step8)) {
    lit_eight(row.pixels + k, row.tile + k, levels, even, palette);
  }
  if (k < count) {
    const int32_t last = count - 8;
    const __m128i dithers = (last & 1) ? _mm_xor_si128(even, _mm_set1_epi16(0x2000)) : even;
    lit_eight(row.pixels + last, row.tile + last, _mm_add_epi16(_mm_set1_epi16(int16_t(level + last * step)), ramp),
              dithers, palette);
  }
}
#endif

template <void (*Row)(const RhombRow&), bool whole_walk>
void draw_rhomb_back_with(int x, int y, int left, int right, int top, int bottom, const uint8_t* tile) {
  // Levels beyond 0..31 would pick rows outside the 64-row palette.
  Corners corners{left & 31, right & 31, top & 31, bottom & 31};
  auto draw_row = [](const RhombRow& row) { Row(row); };
  if (whole_walk && diamond_inside_clip(x, y)) {
    whole_diamond_walk(x, y, g_draw.background, tile, corners, draw_row);
  } else {
    diamond_walk(x, y, g_draw.background, tile, corners, true, draw_row);
  }
}

}  // namespace

void draw_rhomb_back(int x, int y, int left, int right, int top, int bottom, const uint8_t* tile) {
#ifdef __SSE2__
  draw_rhomb_back_with<lit_row_wide, true>(x, y, left, right, top, bottom, tile);
#else
  draw_rhomb_back_with<lit_row, true>(x, y, left, right, top, bottom, tile);
#endif
}

void plain::draw_rhomb_back(int x, int y, int left, int right, int top, int bottom, const uint8_t* tile) {
  draw_rhomb_back_with<lit_row_plain, false>(x, y, left, right, top, bottom, tile);
}

uint32_t rhomb_dither_phase() { return g_dither_phase; }

void blend_rhomb(int x, int y, uint32_t colour) {
  uint16_t keep = g_draw.not_low_bits[0];
  diamond_walk(x, y, g_draw.frame, nullptr, Corners{}, false, [&](const RhombRow& row) {
    for (int32_t k = 0; k < row.count; ++k) row.pixels[k] = uint16_t(((row.pixels[k] & keep) >> 1) + colour);
  });
}

void shade_rhomb(int x, int y, int left, int right, int top, int bottom) {
  const PixelFormat format = PixelFormat::current();
  diamond_walk(x, y, g_draw.frame, nullptr, Corners{left, right, top, bottom}, false, [&](const RhombRow& row) {
    int32_t level = row.level + row.first * row.level_step;
    for (int32_t k = 0; k < row.count; ++k, level += row.level_step) {
      int32_t n = level >> 8;
      if (n >= 32) continue;
      row.pixels[k] = n == 0 ? 0 : format.scaled32(row.pixels[k], uint32_t(n));
    }
  });
}

void mask_rhomb(int x, int y, int left, int right, int top, int bottom, const uint8_t* tile) {
  diamond_walk(x, y, g_draw.frame, tile, Corners{left, right, top, bottom}, false, [](const RhombRow& row) {
    for (int32_t k = 0; k < row.count; ++k) {
      if (row.tile[k]) row.pixels[k] = 0;
    }
  });
}
