// Clipped primitives: pixels, runs, rectangles, the signed outline and the circle.
#include "renderer/draw/primitives.h"

#include <algorithm>

#include "renderer/draw/pixels.h"
#include "renderer/draw/ring.h"

namespace {

bool inside_clip(int64_t x, int64_t y) {
  return x >= g_draw.clip_left && x <= g_draw.clip_right && y >= g_draw.clip_top && y <= g_draw.clip_bottom;
}

// A clipped span [x0, x1] x [y0, y1]; empty when either extent is below 1.
struct Span {
  int32_t x0, y0, x1, y1;
  bool empty() const { return x1 < x0 || y1 < y0; }
};

Span clip_span(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  return Span{int32_t(std::max<int64_t>(x0, g_draw.clip_left)), int32_t(std::max<int64_t>(y0, g_draw.clip_top)),
              int32_t(std::min<int64_t>(x1, g_draw.clip_right)), int32_t(std::min<int64_t>(y1, g_draw.clip_bottom))};
}

template <class Fn>
void each_span_row(const Span& s, Fn&& fn) {
  if (s.empty()) return;
  ring_walk_rows(s.x0, s.y0, s.y1 - s.y0 + 1, [&](int32_t index, int32_t) { fn(g_draw.frame + index, s.x1 - s.x0 + 1); });
}

void fill_span(const Span& s, uint16_t colour) {
  each_span_row(s, [&](uint16_t* p, int32_t w) { std::fill_n(p, w, colour); });
}

// One quarter of the circle's path, from (u, v) to (u_end, v_end) in distances from
// the centre, each step to the neighbour nearest the ellipse; mirrored by (mx, my).
struct CirclePath {
  int32_t cx, cy;
  __int128 aa, bb, aabb;   // a^2, b^2, a^2 b^2 of the radii: exact for any int radius
  int64_t spacing;
  int64_t length;          // the accumulator
  uint16_t colour;

  __int128 error(int64_t u, int64_t v) const {
    __int128 f = bb * u * u + aa * v * v - aabb;
    return f < 0 ? -f : f;
  }

  void step(int64_t x, int64_t y, bool diagonal) {
    length += 65536 + (diagonal ? 14729 : 0);
    if (length > spacing) {
      put_pixel(int(x), int(y), colour);
      length -= spacing;
    }
  }

  void quarter(int64_t u, int64_t v, int64_t u_end, int64_t v_end, int mx, int my) {
    int64_t su = u_end > u ? 1 : -1, sv = v_end > v ? 1 : -1;
    while (u != u_end || v != v_end) {
      bool can_u = u != u_end, can_v = v != v_end;
      int64_t nu = u, nv = v;
      if (can_u && can_v) {
        __int128 e_diag = error(u + su, v + sv), e_u = error(u + su, v), e_v = error(u, v + sv);
        if (e_diag <= e_u && e_diag <= e_v) {
          nu += su, nv += sv;
        } else if (e_u <= e_v) {
          nu += su;
        } else {
          nv += sv;
        }
      } else if (can_u) {
        nu += su;
      } else {
        nv += sv;
      }
      bool diagonal = nu != u && nv != v;
      u = nu, v = nv;
      step(cx + mx * u, cy + my * v, diagonal);
    }
  }
};

}  // namespace

void put_pixel(int x, int y, uint32_t colour) {
  if (inside_clip(x, y)) g_draw.frame[ring_index(x, y)] = uint16_t(colour);
}

void put_pixel_back(int x, int y, uint32_t colour) {
  if (inside_clip(x, y)) g_draw.background[ring_index(x, y)] = uint16_t(colour);
}

void draw_hline(int x, int y, int length, uint32_t colour) {
  if (y < g_draw.clip_top || y > g_draw.clip_bottom) return;
  fill_span(clip_span(x, y, int64_t(x) + length - 1, y), uint16_t(colour));
}

void draw_vline(int x, int y, int length, uint32_t colour) {
  if (x < g_draw.clip_left || x > g_draw.clip_right) return;
  fill_span(clip_span(x, y, x, int64_t(y) + length - 1), uint16_t(colour));
}

void draw_rect(int x, int y, int w, int h, uint32_t colour) {
  draw_hline(x, y, w, colour);
  draw_hline(x, y + h - 1, w, colour);
  draw_vline(x, y, h, colour);
  draw_vline(x + w - 1, y, h, colour);
}

void fill_rect(int x, int y, int w, int h, uint32_t colour) {
  fill_span(clip_span(x, y, int64_t(x) + w - 1, int64_t(y) + h - 1), uint16_t(colour));
}

void blend_rect(int x, int y, int w, int h, uint32_t colour) {
  uint16_t half = uint16_t((colour & g_draw.not_low_bits[0]) >> 1);
  uint16_t keep = g_draw.not_low_bits[0];
  each_span_row(clip_span(x, y, int64_t(x) + w - 1, int64_t(y) + h - 1), [&](uint16_t* p, int32_t n) {
    for (int32_t i = 0; i < n; ++i) p[i] = uint16_t(((p[i] & keep) >> 1) + half);
  });
}

void draw_rect_signed(int x, int y, int w, int h, uint32_t colour) {
  if (w == 0 || h == 0) return;
  int64_t start_col = x, far_col = w < 0 ? int64_t(x) + w + 1 : int64_t(x) + w - 1;
  int64_t start_row = y, far_row = h < 0 ? int64_t(y) + h + 1 : int64_t(y) + h - 1;
  int64_t left = std::min(start_col, far_col), right = std::max(start_col, far_col);
  int64_t top = std::min(start_row, far_row), bottom = std::max(start_row, far_row);
  Span box = clip_span(left, top, right, bottom);
  if (box.empty()) return;
  uint16_t c = uint16_t(colour);

  auto row = [&](int64_t r) {
    if (r >= g_draw.clip_top && r <= g_draw.clip_bottom) fill_span(Span{box.x0, int32_t(r), box.x1, int32_t(r)}, c);
  };
  auto column = [&](int64_t col) {
    if (col >= g_draw.clip_left && col <= g_draw.clip_right) {
      fill_span(clip_span(col, top + 1, col, bottom - 1), c);
    }
  };
  row(start_row);
  column(far_col);
  if (far_col != start_col) column(start_col);
  if (bottom > top) row(far_row);
}

void draw_circle(int cx, int cy, int r, uint32_t colour, int spacing) {
  if (r <= 0) return;
  __int128 a = r, b = r / 2;
  CirclePath path{cx, cy, a * a, b * b, a * a * b * b, spacing, spacing, uint16_t(colour)};
  // The start is reached again at the end of the path; only then is it put.
  int64_t ra = r, rb = r / 2;
  path.quarter(ra, 0, 0, rb, 1, 1);    // down to the bottom point
  path.quarter(0, rb, ra, 0, -1, 1);   // to the left point
  path.quarter(ra, 0, 0, rb, -1, -1);  // up to the top point
  path.quarter(0, rb, ra, 0, 1, -1);   // back to the start
}
