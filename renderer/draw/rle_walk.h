// The drawing skeleton every sprite operation shares: the hot spot, clipping by
// rows and by runs, the ring's wrap, and the decoding of the four row codings.
// Sprite data is trusted: it was checked once when it was loaded.
#pragma once
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "renderer/draw_interface.h"
#include "renderer/draw/ring.h"
#include "renderer/row_coding.h"

// Where a sprite lands: pixels of type P in rows `pitch` apart, addressed through
// the layers' ring or straight down a memory image, and an inclusive clip.
template <class P>
struct Canvas {
  P* base;               // pixel index 0: the layer's start, or the image's first pixel
  uint16_t* depth;       // depth word of pixel index 0, or null
  ptrdiff_t origin;      // index of pixel (0, 0)
  ptrdiff_t pitch;       // pixels per row
  int32_t ring_rows;     // rows before the wrap; INT32_MAX for an image
  ptrdiff_t ring_pixels; // taken off the index past the wrap
  int32_t clip_left, clip_top, clip_right, clip_bottom;
};

// A layer of the renderer with the screen's clip; its depth words come along when asked.
inline Canvas<uint16_t> layer_canvas(uint16_t* layer, bool with_depth) {
  return Canvas<uint16_t>{layer,
                          with_depth ? g_draw.depth : nullptr,
                          g_draw.ring_origin / 2,
                          SCREEN_WIDTH,
                          g_draw.ring_rows,
                          RING_PIXELS,
                          uint16_t(g_draw.clip_left),
                          uint16_t(g_draw.clip_top),
                          uint16_t(g_draw.clip_right),
                          uint16_t(g_draw.clip_bottom)};
}

// A memory image of a target: no ring, no depth; the target's clip.
template <class P>
inline Canvas<P> image_canvas(P* base, const BLIT_TARGET& target) {
  return Canvas<P>{base,
                   nullptr,
                   0,
                   target.pitch,
                   INT32_MAX,
                   0,
                   uint16_t(target.clip_left),
                   uint16_t(target.clip_top),
                   uint16_t(target.clip_right),
                   uint16_t(target.clip_bottom)};
}

inline uint32_t read_u16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

// The depth word of a pixel in the upper half, its left neighbour in the lower: the
// number the depth test compares.
inline uint32_t depth_pair(const uint16_t* word) {
  uint16_t pair[2];
  std::memcpy(pair, word - 1, sizeof pair);
  return uint32_t(pair[1]) << 16 | pair[0];
}

// A sprite's depth word for depth d, and the number the depth test compares against.
inline uint16_t sprite_depth_word(int d) { return uint16_t((uint32_t(d) + 0x440u) * 32u); }
inline uint32_t depth_key(uint16_t word) { return uint32_t(word) << 16 | word; }

// The fast paths a pixel rule offers the skeleton, each named in the rule's own
// declaration (`static constexpr FastPaths fast{...}`); a path left out is drawn
// pixel by pixel through put / put_half.
struct FastPaths {
  bool fill_repeats = false;   // fill(p, depth, v, n, x, y): a repeat run of n pixels at once
  bool literal_runs = false;   // literal(p, depth, data, n, x, y): an opaque literal run of n pixels
                               // from its first visible datum (for the shadow coding: a shaded run)
  bool half_runs = false;      // half(p, depth, data, n, x, y): a 50 % literal run of n pixels (0xA2)
};

// A rule with every fast path turned off: the plain body the tests compare with.
template <class Rule>
struct Plain : Rule {
  static constexpr FastPaths fast{};
};

namespace rle_detail {

struct Run {
  RunKind kind;
  bool half;            // a 50 % literal run of the 0xA2 coding
  int32_t count;
  const uint8_t* data;  // the run's data bytes
};

// Decodes one code byte through the shared table and moves c past the run's data;
// a repeat of the transparent datum becomes a skip.
template <RowCoding coding>
inline Run next_run(const uint8_t*& c) {
  const RowCode code = row_code(coding, *c++);
  Run run{code.kind, code.half, code.count, c};
  c += code.data_bytes;
  if constexpr (coding == RowCoding::indexed) {
    if (run.kind == RUN_REPEAT && run.data[0] == 0) run.kind = RUN_SKIP;
  } else if constexpr (coding == RowCoding::direct) {
    if (run.kind == RUN_REPEAT && read_u16(run.data) == COLOUR_KEY) run.kind = RUN_SKIP;
  }
  return run;
}

// Datum k of a literal run: an index or level byte, or a 16-bit colour.
template <RowCoding coding>
inline uint32_t literal_datum(const uint8_t* data, int32_t k) {
  if constexpr (coding == RowCoding::direct) {
    return read_u16(data + 2 * k);
  } else if constexpr (coding == RowCoding::shadow) {
    return 0;   // shaded runs carry no data
  } else {
    return data[k];
  }
}

// The visible pixels [from, to) of one run, the pixel rule chosen once per run: a
// literal's data from its first visible datum on, a repeat's one value resolved once.
template <class P, class Rule>
inline void draw_run(P* line, uint16_t* depth_line, const Run& run, int32_t start, int32_t from, int32_t to,
                     int32_t row, const Rule& rule) {
  constexpr RowCoding coding = Rule::coding;
  P* p = line + from;
  uint16_t* depth = nullptr;
  if constexpr (Rule::uses_depth) depth = depth_line + from;
  const int32_t n = to - from;
  if (run.kind == RUN_REPEAT) {
    const typename Rule::Value v = rule.value(literal_datum<coding>(run.data, 0));
    if constexpr (Rule::fast.fill_repeats) {
      rule.fill(p, depth, v, n, from, row);
    } else {
      for (int32_t k = 0; k < n; ++k) rule.put(p + k, Rule::uses_depth ? depth + k : nullptr, v, from + k, row);
    }
    return;
  }
  const int32_t first = from - start;
  if constexpr (coding == RowCoding::blend) {
    if (run.half) {
      if constexpr (Rule::fast.half_runs) {
        rule.half(p, depth, run.data + first, n, from, row);
        return;
      }
      for (int32_t k = 0; k < n; ++k) {
        rule.put_half(p + k, Rule::uses_depth ? depth + k : nullptr,
                      rule.value(literal_datum<coding>(run.data, first + k)), from + k, row);
      }
      return;
    }
  }
  if constexpr (Rule::fast.literal_runs) {
    constexpr int32_t datum = coding == RowCoding::direct ? 2 : coding == RowCoding::shadow ? 0 : 1;
    rule.literal(p, depth, run.data + datum * first, n, from, row);
    return;
  }
  for (int32_t k = 0; k < n; ++k) {
    rule.put(p + k, Rule::uses_depth ? depth + k : nullptr, rule.value(literal_datum<coding>(run.data, first + k)),
             from + k, row);
  }
}

// One row: runs left of the clip are skipped with their data, a run crossing the
// clip's left column starts at the datum of its first visible pixel, and the row
// ends at the clip's right column. A sprite that lies wholly inside the clip's
// columns (clipped = false) needs neither test.
template <bool clipped, class P, class Rule>
inline void draw_row(P* line, uint16_t* depth_line, const uint8_t* c, const uint8_t* end, int32_t pen,
                     int32_t clip_left, int32_t clip_right, int32_t row, const Rule& rule) {
  constexpr RowCoding coding = Rule::coding;
  while (c < end) {
    if constexpr (clipped) {
      if (pen > clip_right) break;
    }
    Run run = next_run<coding>(c);
    int32_t start = pen;
    pen += run.count;
    if (run.kind == RUN_SKIP) continue;
    if constexpr (clipped) {
      if (pen <= clip_left) continue;
      draw_run(line, depth_line, run, start, std::max(start, clip_left), std::min(pen, clip_right + 1), row, rule);
    } else {
      draw_run(line, depth_line, run, start, start, pen, row, rule);
    }
  }
}

}  // namespace rle_detail

// Draws a sprite with its hot spot at (x, y). The rule names the row coding
// (`coding`), whether it reads the depth layer (`uses_depth`) and the type of a
// resolved datum (`Value`); value(datum) resolves a datum (a palette look-up),
// put(P* p, uint16_t* depth, Value v, x, y) applies the pixel rule to one pixel,
// put_half the 50 % rule (0xA2 coding); `fast` names the rule's run-wide paths.
template <class P, class Rule>
void rle_draw(const Canvas<P>& canvas, int32_t x, int32_t y, const RLE_SPRITE* sprite, const Rule& rule) {
  int32_t clip_left = canvas.clip_left, clip_top = canvas.clip_top;
  int32_t clip_right = canvas.clip_right, clip_bottom = canvas.clip_bottom;
  int32_t left = x + sprite->dx;
  int32_t top = y + sprite->dy;
  int32_t rows = sprite->height;
  if (left > clip_right || left + int32_t(sprite->width_m1) < clip_left) return;

  const uint8_t* row = reinterpret_cast<const uint8_t*>(sprite) + offsetof(RLE_SPRITE, rows);
  if (top < clip_top) {
    int32_t skip = clip_top - top;
    if (skip >= rows) return;
    for (int32_t i = 0; i < skip; ++i) row += 2 + read_u16(row);
    rows -= skip;
    top = clip_top;
  }
  rows = std::min(rows, clip_bottom + 1 - top);
  if (rows < 1) return;

  int32_t before = std::min(rows, std::max(0, canvas.ring_rows - top));
  ptrdiff_t index = canvas.origin + ptrdiff_t(top) * canvas.pitch;
  // No row covers more than the width, so a sprite inside the clip's columns needs
  // no clipping of its runs.
  const bool clipped = left < clip_left || left + int32_t(sprite->width_m1) > clip_right;
  for (int32_t r = 0; r < rows; ++r, index += canvas.pitch) {
    if (r == before) index -= canvas.ring_pixels;
    uint32_t bytes = read_u16(row);
    const uint8_t* codes = row + 2;
    uint16_t* depth_line = nullptr;
    if constexpr (Rule::uses_depth) depth_line = canvas.depth + index;
    if (clipped) {
      rle_detail::draw_row<true>(canvas.base + index, depth_line, codes, codes + bytes, left, clip_left, clip_right,
                                 top + r, rule);
    } else {
      rle_detail::draw_row<false>(canvas.base + index, depth_line, codes, codes + bytes, left, clip_left, clip_right,
                                  top + r, rule);
    }
    row = codes + bytes;
  }
}
