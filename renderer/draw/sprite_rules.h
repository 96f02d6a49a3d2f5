// The pixel rules of the sprite operations, for the drawing skeleton of rle_walk.h:
// each names its row coding, whether it needs the depth layer, how a datum is
// resolved, and what it does to one drawn pixel; its `fast` line names the
// run-wide paths it offers (FastPaths, rle_walk.h), so a reader sees which
// operation takes which path. Every rule is a type of its own, so each operation
// is compiled with its rule, coding and depth mode fixed and no per-pixel choice left.
#pragma once
#include <algorithm>
#include <cstdint>
#include <type_traits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include "renderer/draw/pixels.h"
#include "renderer/draw/rle_walk.h"

#ifdef __SSE2__
// The colours of eight palette indices, fetched into the low lanes of two
// registers (two short dependency chains) and joined.
inline __m128i palette_eight(const uint16_t* palette, const uint8_t* data) {
  __m128i low = _mm_cvtsi32_si128(palette[data[0]]);
  __m128i high = _mm_cvtsi32_si128(palette[data[4]]);
  low = _mm_insert_epi16(low, palette[data[1]], 1);
  high = _mm_insert_epi16(high, palette[data[5]], 1);
  low = _mm_insert_epi16(low, palette[data[2]], 2);
  high = _mm_insert_epi16(high, palette[data[6]], 2);
  low = _mm_insert_epi16(low, palette[data[3]], 3);
  high = _mm_insert_epi16(high, palette[data[7]], 3);
  return _mm_unpacklo_epi64(low, high);
}

// Per channel (c + p) / 2, fraction dropped, for eight pixels: (c AND p) + ((c XOR
// p) without each channel's low bit) / 2, which never carries out of a lane.
inline __m128i mean_eight(__m128i c, __m128i p, uint32_t low_bits) {
  const __m128i low = _mm_set1_epi16(int16_t(low_bits));
  return _mm_add_epi16(_mm_and_si128(c, p), _mm_srli_epi16(_mm_andnot_si128(low, _mm_xor_si128(c, p)), 1));
}
#endif

// p := palette colour; repeat runs filled as a block.
struct OpaqueRule {
  static constexpr RowCoding coding = RowCoding::indexed;
  static constexpr bool uses_depth = false;
  static constexpr FastPaths fast{.fill_repeats = true};
  using Value = uint16_t;
  const uint16_t* palette;
  Value value(uint32_t index) const { return palette[index]; }
  uint16_t pixel(uint16_t, Value c) const { return c; }
  void put(uint16_t* p, uint16_t*, Value c, int32_t, int32_t) const { *p = c; }
  void fill(uint16_t* p, uint16_t*, Value c, int32_t n, int32_t, int32_t) const { std::fill_n(p, n, c); }
};

// Opaque runs as they are, 50 % runs averaged with the pixel beneath. (An
// eight-pixel path for the 50 % runs, as the depth-tested rule has, measured no
// faster here: the benchmark's 50 % runs are short.)
struct BlendRule {
  static constexpr RowCoding coding = RowCoding::blend;
  static constexpr bool uses_depth = false;
  static constexpr FastPaths fast{.fill_repeats = true};
  using Value = uint16_t;
  const uint16_t* palette;
  PixelFormat format = PixelFormat::current();
  Value value(uint32_t index) const { return palette[index]; }
  uint16_t pixel(uint16_t, Value c) const { return c; }
  uint16_t pixel_half(uint16_t beneath, Value c) const { return format.mean(c, beneath); }
  void put(uint16_t* p, uint16_t*, Value c, int32_t, int32_t) const { *p = c; }
  void put_half(uint16_t* p, uint16_t*, Value c, int32_t, int32_t) const { *p = pixel_half(*p, c); }
  void fill(uint16_t* p, uint16_t*, Value c, int32_t n, int32_t, int32_t) const { std::fill_n(p, n, c); }
};

// 16-bit colours straight from the sprite.
struct DirectRule {
  static constexpr RowCoding coding = RowCoding::direct;
  static constexpr bool uses_depth = false;
  static constexpr FastPaths fast{.fill_repeats = true};
  using Value = uint16_t;
  Value value(uint32_t colour) const { return uint16_t(colour); }
  void put(uint16_t* p, uint16_t*, Value c, int32_t, int32_t) const { *p = c; }
  void fill(uint16_t* p, uint16_t*, Value c, int32_t n, int32_t, int32_t) const { std::fill_n(p, n, c); }
};

// p := p x L/32 + c x (31 - L)/32, per channel; the colour's part resolved per datum.
struct FadedRule {
  static constexpr RowCoding coding = RowCoding::indexed;
  static constexpr bool uses_depth = false;
  static constexpr FastPaths fast{};
  using Value = uint16_t;
  const uint16_t* palette;
  uint32_t level;
  PixelFormat format = PixelFormat::current();
  Value value(uint32_t index) const { return format.scaled32(palette[index], 31 - level); }
  void put(uint16_t* p, uint16_t*, Value c, int32_t, int32_t) const {
    *p = uint16_t(format.scaled32(*p, level) + c);
  }
};

// Alpha palette entry e: level 31 leaves the pixel, else p := p x level/32 + colour.
// A repeat run of level 31 is skipped whole.
struct AlphaRule {
  static constexpr RowCoding coding = RowCoding::indexed;
  static constexpr bool uses_depth = false;
  static constexpr FastPaths fast{.fill_repeats = true};
  using Value = uint32_t;
  const uint32_t* palette;
  PixelFormat format = PixelFormat::current();
  Value value(uint32_t index) const { return palette[index]; }
  uint16_t pixel(uint16_t beneath, Value entry) const {
    uint32_t level = entry >> 19;
    uint16_t drawn = uint16_t(format.scaled32(beneath, level) + (entry & 0xFFFF));
    return level == 31 ? beneath : drawn;
  }
#ifdef __SSE2__
  // Eight entries as 16-bit lanes: their colour halves, and their levels (up to
  // 8191: a spare byte that is not 0 is kept, as the scalar rule keeps it).
  struct Entries {
    __m128i colours, levels;
  };
  static Entries split(__m128i low, __m128i high) {
    return Entries{_mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(low, 16), 16),
                                   _mm_srai_epi32(_mm_slli_epi32(high, 16), 16)),
                   _mm_packs_epi32(_mm_srli_epi32(low, 19), _mm_srli_epi32(high, 19))};
  }
  Entries entries_eight(const uint8_t* data) const {
    const auto e = [&](int k) { return int32_t(palette[data[k]]); };
    return split(_mm_setr_epi32(e(0), e(1), e(2), e(3)), _mm_setr_epi32(e(4), e(5), e(6), e(7)));
  }
  static Entries repeated(Value entry) {
    const __m128i e = _mm_set1_epi32(int32_t(entry));
    return split(e, e);
  }
  // scaled32 of eight pixels, each by its own level: the spread word's 32-bit
  // product put together from 16-bit ones (low half lp x L, high half hp x L plus
  // the low product's carry), shifted by 5 and masked as the scalar does, so every
  // bit matches for any level below 2^16.
  __m128i scaled_eight(__m128i p, __m128i levels) const {
    const __m128i low_mask = _mm_set1_epi16(int16_t(format.spread_mask & 0xFFFF));
    const __m128i high_mask = _mm_set1_epi16(int16_t(format.spread_mask >> 16));
    const __m128i lp = _mm_and_si128(p, low_mask);
    const __m128i low = _mm_mullo_epi16(lp, levels);
    const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(p, high_mask), levels),
                                       _mm_mulhi_epu16(lp, levels));
    const __m128i folded_low = _mm_or_si128(_mm_srli_epi16(low, 5), _mm_slli_epi16(high, 11));
    return _mm_or_si128(_mm_and_si128(folded_low, low_mask), _mm_and_si128(_mm_srli_epi16(high, 5), high_mask));
  }
  // The eight pixels drawn over `beneath` (level 31 lanes included: the caller
  // keeps those, see kept_eight).
  __m128i drawn_eight(__m128i beneath, const Entries& e) const {
    return _mm_add_epi16(scaled_eight(beneath, e.levels), e.colours);
  }
  static __m128i kept_eight(const Entries& e) { return _mm_cmpeq_epi16(e.levels, _mm_set1_epi16(31)); }
#endif
  void put(uint16_t* p, uint16_t*, Value entry, int32_t, int32_t) const { *p = pixel(*p, entry); }
  void fill(uint16_t* p, uint16_t*, Value entry, int32_t n, int32_t, int32_t) const {
    uint32_t level = entry >> 19;
    if (level == 31) return;
    for (int32_t k = 0; k < n; ++k) p[k] = uint16_t(format.scaled32(p[k], level) + (entry & 0xFFFF));
  }
};

// Each channel the saturated sum of colour and pixel.
struct AddRule {
  static constexpr RowCoding coding = RowCoding::indexed;
  static constexpr bool uses_depth = false;
  static constexpr FastPaths fast{};
  using Value = uint16_t;
  const uint16_t* palette;
  PixelFormat format = PixelFormat::current();
  Value value(uint32_t index) const { return palette[index]; }
  uint16_t pixel(uint16_t beneath, Value c) const { return format.add_saturated(c, beneath); }
  void put(uint16_t* p, uint16_t*, Value c, int32_t, int32_t) const { *p = pixel(*p, c); }
};

// The code's byte is a light level: each channel x (byte AND 0x1F) / 16, saturated.
struct LightRule {
  static constexpr RowCoding coding = RowCoding::indexed;
  static constexpr bool uses_depth = false;
  static constexpr FastPaths fast{};
  using Value = uint32_t;
  PixelFormat format = PixelFormat::current();
  Value value(uint32_t byte) const { return byte & 0x1F; }
  uint16_t pixel(uint16_t beneath, Value level) const { return format.lit(beneath, level); }
  void put(uint16_t* p, uint16_t*, Value level, int32_t, int32_t) const { *p = pixel(*p, level); }
};


// Drawn only where the depth word (then the left neighbour's on a tie) lies below
// the sprite's. The inner rule's colour is worked out and then kept or dropped, so
// the loop has no branch to take; every pixel of a repeat run is tested, so the
// inner rule's block fill is not taken (only the alpha rule's own, below).
template <class Inner>
struct DepthTested : Inner {
  static constexpr bool uses_depth = true;
  // Literal runs of the opaque rules draw their colours as they are, and the 50 %
  // runs of the 0xA2 coding their mean with the pixel beneath: eight pixels at a
  // time with SSE2 (the depth pairs compared in 16-bit lanes).
  static constexpr bool copies_literals = std::is_same_v<Inner, OpaqueRule> || std::is_same_v<Inner, BlendRule>;
  // Alpha literal and repeat runs (slot 34): eight pixels at a time with SSE2, a
  // repeat of level 31 skipped whole (it leaves every pixel, shown or not).
  static constexpr bool alpha = std::is_same_v<Inner, AlphaRule>;
  static constexpr FastPaths fast{.fill_repeats = alpha,
                                  .literal_runs = copies_literals || alpha,
                                  .half_runs = std::is_same_v<Inner, BlendRule>};
  using Value = typename Inner::Value;
  uint32_t key;
  void put(uint16_t* p, uint16_t* depth, Value v, int32_t, int32_t) const {
    uint16_t beneath = *p;
    *p = depth_pair(depth) < key ? Inner::pixel(beneath, v) : beneath;
  }
  void put_half(uint16_t* p, uint16_t* depth, Value v, int32_t, int32_t) const {
    uint16_t beneath = *p;
    *p = depth_pair(depth) < key ? Inner::pixel_half(beneath, v) : beneath;
  }
#ifdef __SSE2__
  // pair < key for eight pixels: the word below D, or equal to it with the left
  // neighbour below D; unsigned 16-bit compares made signed by flipping the top bit.
  __m128i shown_eight(const uint16_t* depth) const {
    const __m128i top = _mm_set1_epi16(int16_t(0x8000));
    const __m128i word = _mm_set1_epi16(int16_t(key & 0xFFFF));
    const __m128i flipped = _mm_xor_si128(word, top);
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth));
    const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth - 1));
    const __m128i below = _mm_cmplt_epi16(_mm_xor_si128(w, top), flipped);
    const __m128i tie = _mm_and_si128(_mm_cmpeq_epi16(w, word), _mm_cmplt_epi16(_mm_xor_si128(left, top), flipped));
    return _mm_or_si128(below, tie);
  }
  // Eight pixels: the colour where shown, else the pixel beneath. Mean: the 50 % rule.
  template <bool mean>
  void eight(uint16_t* p, const uint16_t* depth, const uint8_t* data) const {
    const __m128i shown = shown_eight(depth);
    __m128i c = palette_eight(Inner::palette, data);
    __m128i* pixels = reinterpret_cast<__m128i*>(p);
    const __m128i beneath = _mm_loadu_si128(pixels);
    if constexpr (mean) c = mean_eight(c, beneath, Inner::format.low_bits);
    _mm_storeu_si128(pixels, _mm_or_si128(_mm_and_si128(shown, c), _mm_andnot_si128(shown, beneath)));
  }
  // Eight alpha pixels: drawn where shown and the level is not 31, else left.
  void alpha_eight(uint16_t* p, const uint16_t* depth, const AlphaRule::Entries& e) const {
    const __m128i open = _mm_andnot_si128(Inner::kept_eight(e), shown_eight(depth));
    __m128i* pixels = reinterpret_cast<__m128i*>(p);
    const __m128i beneath = _mm_loadu_si128(pixels);
    const __m128i c = Inner::drawn_eight(beneath, e);
    _mm_storeu_si128(pixels, _mm_or_si128(_mm_and_si128(open, c), _mm_andnot_si128(open, beneath)));
  }
#endif
  // An alpha repeat run; the last pixels one by one (a pixel scaled twice would
  // not be the same, so no block overlaps another).
  void fill(uint16_t* p, uint16_t* depth, Value v, int32_t n, int32_t x, int32_t y) const {
    static_assert(alpha);
    if ((v >> 19) == 31) return;
    int32_t k = 0;
#ifdef __SSE2__
    const AlphaRule::Entries e = AlphaRule::repeated(v);
    for (; k + 8 <= n; k += 8) alpha_eight(p + k, depth + k, e);
#endif
#pragma GCC unroll 1
    for (; k < n; ++k) put(p + k, depth + k, v, x + k, y);
  }
  void literal(uint16_t* p, uint16_t* depth, const uint8_t* data, int32_t n, int32_t x, int32_t y) const {
    int32_t k = 0;
#ifdef __SSE2__
    if constexpr (alpha) {
      for (; k + 8 <= n; k += 8) alpha_eight(p + k, depth + k, Inner::entries_eight(data + k));
    }
    if constexpr (copies_literals) {
      for (; k + 8 <= n; k += 8) eight<false>(p + k, depth + k, data + k);
      // The run's last pixels as the eight that end it: this rule writes no depth,
      // so a pixel drawn again is shown again with the same colour, or left.
      if (k < n && n >= 8) {
        eight<false>(p + n - 8, depth + n - 8, data + n - 8);
        return;
      }
    }
#endif
#pragma GCC unroll 1
    for (; k < n; ++k) put(p + k, depth + k, Inner::value(data[k]), x + k, y);
  }
  // A 50 % run: eight pixels at a time, the rest one by one (a mean taken twice
  // would not be the same, so no block overlaps another).
  void half(uint16_t* p, uint16_t* depth, const uint8_t* data, int32_t n, int32_t x, int32_t y) const {
    int32_t k = 0;
#ifdef __SSE2__
    for (; k + 8 <= n; k += 8) eight<true>(p + k, depth + k, data + k);
#endif
#pragma GCC unroll 1
    for (; k < n; ++k) put_half(p + k, depth + k, Inner::value(data[k]), x + k, y);
  }
};

// Tested only where x + y + the origin's column is odd; drawn everywhere else.
template <class Inner>
struct CheckerTested : Inner {
  static constexpr bool uses_depth = true;
  static constexpr FastPaths fast{};
  using Value = typename Inner::Value;
  uint32_t key;
  int32_t phase;   // the ring origin's column
  bool shown(const uint16_t* depth, int32_t x, int32_t y) const {
    return (((x + y + phase) & 1) == 0) | (depth_pair(depth) < key);
  }
  void put(uint16_t* p, uint16_t* depth, Value v, int32_t x, int32_t y) const {
    uint16_t beneath = *p;
    *p = shown(depth, x, y) ? Inner::pixel(beneath, v) : beneath;
  }
  void put_half(uint16_t* p, uint16_t* depth, Value v, int32_t x, int32_t y) const {
    uint16_t beneath = *p;
    *p = shown(depth, x, y) ? Inner::pixel_half(beneath, v) : beneath;
  }
};

// Shades ground pixels not yet flagged and flags them, so each is shaded once.
struct ShadowRule {
  static constexpr RowCoding coding = RowCoding::shadow;
  static constexpr bool uses_depth = true;
  static constexpr FastPaths fast{.literal_runs = true};
  using Value = uint32_t;
  uint16_t flag;
  PixelFormat format = PixelFormat::current();
  Value value(uint32_t) const { return 0; }
  void put(uint16_t* p, uint16_t* depth, Value, int32_t, int32_t) const {
    if (*depth & 0x8007) return;
    *depth = uint16_t(*depth | flag);
    *p = format.shadowed(*p);
  }
  // A shaded run: with SSE2 eight pixels at a time (guard mask, flag, tint, blend).
  // The run's last block is the eight pixels from its last multiple of eight on,
  // the lanes past the run's end masked off: they are read and written back as
  // they are. Up to seven words past a layer's pixel still lie in the layers (the
  // spare row and the zero words after it; the next layer).
  void literal(uint16_t* p, uint16_t* depth, const uint8_t*, int32_t n, int32_t x, int32_t y) const {
#ifdef __SSE2__
    (void)x, (void)y;
    const __m128i guard = _mm_set1_epi16(int16_t(0x8007));
    const __m128i flags = _mm_set1_epi16(int16_t(flag));
    const __m128i keep = _mm_set1_epi16(int16_t(format.not_low_bits));
    const __m128i tint = _mm_set1_epi16(int16_t(format.shadow_tint));
    auto eight = [&](int32_t k, __m128i in_run) {
      __m128i* pixels = reinterpret_cast<__m128i*>(p + k);
      __m128i* words = reinterpret_cast<__m128i*>(depth + k);
      const __m128i w = _mm_loadu_si128(words);
      const __m128i open = _mm_and_si128(_mm_cmpeq_epi16(_mm_and_si128(w, guard), _mm_setzero_si128()), in_run);
      const __m128i beneath = _mm_loadu_si128(pixels);
      const __m128i shaded = _mm_add_epi16(_mm_srli_epi16(_mm_and_si128(beneath, keep), 1), tint);
      _mm_storeu_si128(words, _mm_or_si128(w, _mm_and_si128(open, flags)));
      _mm_storeu_si128(pixels, _mm_or_si128(_mm_and_si128(open, shaded), _mm_andnot_si128(open, beneath)));
    };
    int32_t k = 0;
    for (; k + 8 <= n; k += 8) eight(k, _mm_set1_epi16(-1));
    if (k < n) eight(k, _mm_cmplt_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(int16_t(n - k))));
#else
    for (int32_t k = 0; k < n; ++k) put(p + k, depth + k, 0, x + k, y);
#endif
  }
};

// Background objects: depth := flags 0-1 kept OR the sprite's word; drawn in shadow
// where the background-shadow flag is set.
template <RowCoding row_coding>
struct ObjectBackRule {
  static constexpr RowCoding coding = row_coding;
  static constexpr bool uses_depth = true;
  static constexpr FastPaths fast{};
  using Value = uint16_t;
  const uint16_t* palette;
  uint16_t word;
  PixelFormat format = PixelFormat::current();
  Value value(uint32_t index) const { return palette[index]; }
  uint16_t colour(uint16_t* depth, Value c) const {
    uint16_t w = uint16_t((*depth & 3) | word);
    *depth = w;
    return (w & 2) ? format.shadowed(c) : c;
  }
  void put(uint16_t* p, uint16_t* depth, Value c, int32_t, int32_t) const { *p = colour(depth, c); }
  void put_half(uint16_t* p, uint16_t* depth, Value c, int32_t, int32_t) const {
    *p = format.mean(colour(depth, c), *p);
  }
};

// Background 0xA2 object: depth := the sprite's word, colours as they are.
struct ObjectBlendBackRule : BlendRule {
  static constexpr bool uses_depth = true;
  static constexpr FastPaths fast{.fill_repeats = true};
  uint16_t word;
  void put(uint16_t* p, uint16_t* depth, Value c, int32_t x, int32_t y) const {
    *depth = word;
    BlendRule::put(p, depth, c, x, y);
  }
  void put_half(uint16_t* p, uint16_t* depth, Value c, int32_t x, int32_t y) const {
    *depth = word;
    BlendRule::put_half(p, depth, c, x, y);
  }
  void fill(uint16_t* p, uint16_t* depth, Value c, int32_t n, int32_t, int32_t) const {
    std::fill_n(depth, n, word);
    std::fill_n(p, n, c);
  }
};
