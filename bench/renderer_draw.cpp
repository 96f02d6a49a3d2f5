// Speed of the renderer's hottest drawing paths against a plain memcpy of the same
// bytes: sprite blits of each pixel rule with and without the depth test, a screen
// of terrain diamonds, fog in place and on the way to the screen, a present, and
// the whole frame the map view draws (terrain, 200 units with their shadows, a
// sight map, the fogged present). Every line reports x_memcpy: its time per
// iteration over that of a memcpy of its baseline bytes, measured in the same run
// (the full screen for the screen passes and the frame, the sprite boxes for the
// blits); lower is faster, and 1 is as fast as a plain copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/memcpy_baseline.h"
#include "renderer/build_constants.h"
#include "renderer/device/draw_ops.h"
#include "renderer/draw/sprites.h"
#include "renderer/draw/terrain.h"
#include "tools/rle/rle_codec.h"

namespace {

constexpr int64_t SCREEN_PIXELS = int64_t(SCREEN_WIDTH) * SCREEN_HEIGHT;

// A unit-sized picture: an ellipse of literal noise and flat repeat bands on a
// transparent ground, a third of it translucent (0xA2) or all of it shaded (0xA3).
RleImage unit_picture() {
  RleImage image;
  image.width = 96;
  image.height = 72;
  image.dx = -48;
  image.dy = -36;
  image.transparent = 0;
  uint32_t seed = 17;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      double u = (x - 47.5) / 48.0, v = (y - 35.5) / 36.0;
      bool inside = u * u + v * v < 1.0;
      seed = seed * 1103515245u + 12345u;
      uint8_t index = 0;
      if (inside) index = (x / 8 + y / 6) % 3 == 0 ? uint8_t(20 + y / 6) : uint8_t(1 + (seed >> 24) % 250);
      image.index.push_back(index);
      image.mask.push_back(uint8_t(inside && (x / 5 + y / 4) % 3 == 0));
    }
  }
  return image;
}

struct BenchSprite {
  std::vector<uint8_t> bytes;
  int64_t pixels = 0;   // pixels a draw covers
  const RLE_SPRITE* sprite() const { return reinterpret_cast<const RLE_SPRITE*>(bytes.data()); }
};

BenchSprite make_sprite(uint8_t format) {
  RleImage image = unit_picture();
  if (format == RLE_TAG_SHADOW) {
    for (size_t i = 0; i < image.index.size(); ++i) image.mask[i] = image.index[i] != 0;
  }
  BenchSprite s;
  s.bytes = rle_encode(image, format);
  RleDecoded planes;
  if (!rle_decode(s.bytes.data(), s.bytes.size(), planes)) std::abort();
  for (uint8_t cover : planes.cover) s.pixels += cover != RLE_COVER_NONE;
  return s;
}

// The renderer in a steady state: 565 pixels, the ring origin mid-screen so every
// rectangle wraps, ground depth everywhere, palettes and a fog map of the game's values.
struct Renderer {
  DRAW_INTERFACE* draw;
  uint16_t palette[256];
  uint32_t alpha[256];
  uint8_t tile[1024];
  // The stand-in for the locked screen, starting on a page as a real surface
  // does: where it happened to land in the heap, its rows could sit a few bytes
  // past the frame layer's modulo 4 KiB, and every store of the fogged present
  // then held up the next load (the processor guesses aliasing from the low
  // twelve address bits), which made the same code up to 1.7 times slower from
  // one build of this program to the next.
  std::vector<uint16_t> surface_memory;
  uint16_t* surface;
  std::vector<uint16_t> image;   // a memory target of the screen's size
  BLIT_TARGET target;

  Renderer() : surface_memory(size_t(SCREEN_PIXELS) + 2048), image(size_t(SCREEN_PIXELS)) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(surface_memory.data());
    surface = surface_memory.data() + ((4096 - start % 4096) % 4096) / 2;
    draw = ZRDraw_Init();
    draw->op.set_pixel_masks(0xF800, 0x07E0, 0x001F);
    draw->ring_origin = (300 * SCREEN_WIDTH + 64) * 2;
    draw->ring_rows = SCREEN_HEIGHT - 300;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      for (int x = 0; x < SCREEN_WIDTH; ++x) {
        int32_t index = draw->ring_origin / 2 + y * SCREEN_WIDTH + x;
        if (y >= draw->ring_rows) index -= SCREEN_WIDTH * SCREEN_HEIGHT;
        draw->frame[index] = uint16_t(x * 37 + y * 91);
        draw->background[index] = uint16_t(x * 13 + y * 7);
        draw->depth[index] = uint16_t(y * 32);
      }
    }
    for (int i = 0; i < 256; ++i) {
      palette[i] = uint16_t(i * 0x0101 + 0x0842);
      uint32_t level = 6 + uint32_t(i) % 20;   // never 31: every pixel is worked
      uint32_t colour = uint32_t(((i & 15) * (31 - level) / 32) << 11 | (i % 40 * (31 - level) / 32) << 5);
      alpha[i] = colour | level << 19;
    }
    for (int y = 0; y < 64; ++y) {
      for (int b = 0; b < 256; ++b) draw->terrain_palette[y][b] = uint16_t(y << 10 | b);
    }
    for (int k = 0; k < 1024; ++k) tile[k] = uint8_t(k * 7 + 3);
    mixed_fog_map();
    target = BLIT_TARGET{image.data(), SCREEN_WIDTH, 0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};
  }

  // A fog map of mostly mixed cells: every cell takes the per-pixel path.
  void mixed_fog_map() {
    const uint8_t fog_values[] = {0, 0x40, 0x80, 0x60, 0x20, 0x80, 0x40, 0x80};
    for (int r = 0; r < FOG_ROWS; ++r) {
      for (int c = 0; c < FOG_COLUMNS; ++c) draw->fog_map[r][c] = fog_values[(r * 3 + c * 5) % 8];
    }
  }

  void lock_fake_surface() {
    draw->locked_surface = surface;
    draw->locked_pitch = SCREEN_WIDTH * 2;
  }
  void unlock_fake_surface() { draw->locked_surface = nullptr; }
};

Renderer& renderer() {
  static Renderer r;
  return r;
}

void count_pixels(benchmark::State& state, int64_t pixels_per_iteration) {
  state.SetItemsProcessed(state.iterations() * pixels_per_iteration);
  state.SetBytesProcessed(state.iterations() * pixels_per_iteration * 2);
}

using Clock = std::chrono::steady_clock;

// Seconds per call of copy(): the shared baseline method (bench/memcpy_baseline.h).
template <class Copy>
double seconds_per_copy(Copy&& copy) {
  return baseline_seconds_per_call(copy);
}

// Times the benchmark's loop and reports it as a multiple of the baseline copy.
class RatioTimer {
 public:
  RatioTimer(benchmark::State& state, double baseline) : state_(state), baseline_(baseline), start_(Clock::now()) {}
  ~RatioTimer() {
    double per_iteration = std::chrono::duration<double>(Clock::now() - start_).count() / double(state_.iterations());
    state_.counters["x_memcpy"] = per_iteration / baseline_;
  }

 private:
  benchmark::State& state_;
  double baseline_;
  Clock::time_point start_;
};

// A memcpy of the full 16-bit screen between two buffers of its size: the frame baseline
// every benchmark program shares.
double screen_copy_seconds() {
  static_assert(SCREEN_PIXELS == BASELINE_FRAME_PIXELS, "the 1024x768 renderer");
  return frame_memcpy_seconds();
}

// The baseline of the full-screen passes: the bytes of a full screen copied with memcpy.
void Memcpy(benchmark::State& state) {
  std::vector<uint16_t> from(size_t(SCREEN_PIXELS), 0x1234), to(size_t(SCREEN_PIXELS), 0);
  RatioTimer timer(state, screen_copy_seconds());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size_t(SCREEN_PIXELS) * 2);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  count_pixels(state, SCREEN_PIXELS);
}
BENCHMARK(Memcpy);

// The 48 hot spots a sprite benchmark draws at per iteration, spread over the
// screen as a frame's units are.
constexpr int SPOTS = 48;
int spot_x(int i) { return (60 + (i % 8) * 120) % (SCREEN_WIDTH - 60); }
int spot_y(int i) { return (40 + (i / 8) * 120) % (SCREEN_HEIGHT - 40); }

// The baseline of the sprite blits: the rows of the 48 sprite boxes (96 x 72, or
// the unit bodies' 40 x 40) copied with memcpy from the background layer to the
// same places of the frame.
void copy_sprite_boxes(Renderer& r, int width, int height) {
  for (int i = 0; i < SPOTS; ++i) {
    for (int row = 0; row < height; ++row) {
      int y = spot_y(i) - height / 2 + row;
      int32_t index = r.draw->ring_origin / 2 + y * SCREEN_WIDTH + spot_x(i) - width / 2;
      if (y >= r.draw->ring_rows) index -= SCREEN_WIDTH * SCREEN_HEIGHT;
      std::memcpy(r.draw->frame + index, r.draw->background + index, size_t(width) * 2);
    }
  }
}

double sprite_boxes_seconds() {
  static const double seconds = [] {
    Renderer& r = renderer();
    return seconds_per_copy([&] { copy_sprite_boxes(r, 96, 72); });
  }();
  return seconds;
}

double unit_boxes_seconds() {
  static const double seconds = [] {
    Renderer& r = renderer();
    return seconds_per_copy([&] { copy_sprite_boxes(r, 40, 40); });
  }();
  return seconds;
}

void MemcpySpriteBoxes(benchmark::State& state) {
  Renderer& r = renderer();
  RatioTimer timer(state, sprite_boxes_seconds());
  for (auto _ : state) {
    copy_sprite_boxes(r, 96, 72);
    benchmark::ClobberMemory();
  }
  count_pixels(state, SPOTS * 96 * 72);
}
BENCHMARK(MemcpySpriteBoxes);

void MemcpyUnitBoxes(benchmark::State& state) {
  Renderer& r = renderer();
  RatioTimer timer(state, unit_boxes_seconds());
  for (auto _ : state) {
    copy_sprite_boxes(r, 40, 40);
    benchmark::ClobberMemory();
  }
  count_pixels(state, SPOTS * 40 * 40);
}
BENCHMARK(MemcpyUnitBoxes);

template <class Draw>
void blit_sprite_run(benchmark::State& state, const BenchSprite& s, double baseline, Draw&& draw_at) {
  Renderer& r = renderer();
  RatioTimer timer(state, baseline);
  for (auto _ : state) {
    for (int i = 0; i < SPOTS; ++i) draw_at(r, spot_x(i), spot_y(i), s.sprite());
    benchmark::ClobberMemory();
  }
  count_pixels(state, SPOTS * s.pixels);
}

template <class Draw>
void blit_run(benchmark::State& state, uint8_t format, Draw&& draw_at) {
  blit_sprite_run(state, make_sprite(format), sprite_boxes_seconds(), draw_at);
}

void OpaqueBlit(benchmark::State& state) {
  blit_run(state, RLE_TAG_OPAQUE, [](Renderer& r, int x, int y, const RLE_SPRITE* s) {
    r.draw->op.blit_sprite(x, y, r.palette, s);
  });
}
void OpaqueBlitDepth(benchmark::State& state) {
  blit_run(state, RLE_TAG_OPAQUE, [](Renderer& r, int x, int y, const RLE_SPRITE* s) {
    r.draw->op.blit_sprite_depth(x, y, 500, r.palette, s);
  });
}
void TranslucentBlit(benchmark::State& state) {
  blit_run(state, RLE_TAG_BLEND, [](Renderer& r, int x, int y, const RLE_SPRITE* s) {
    r.draw->op.blit_sprite_blend(x, y, r.palette, s);
  });
}
void TranslucentBlitDepth(benchmark::State& state) {
  blit_run(state, RLE_TAG_BLEND, [](Renderer& r, int x, int y, const RLE_SPRITE* s) {
    r.draw->op.blit_sprite_blend_depth(x, y, 500, r.palette, s);
  });
}
// The plain body of the same blit: the speed the fast one is measured against.
void TranslucentBlitDepthPlain(benchmark::State& state) {
  blit_run(state, RLE_TAG_BLEND, [](Renderer& r, int x, int y, const RLE_SPRITE* s) {
    plain::blit_sprite_blend_depth(x, y, 500, r.palette, s);
  });
}
void TranslucentBlitChecker(benchmark::State& state) {
  blit_run(state, RLE_TAG_BLEND, [](Renderer& r, int x, int y, const RLE_SPRITE* s) {
    r.draw->op.blit_sprite_blend_depth_checker(x, y, 500, r.palette, s);
  });
}
// Without the depth layer: an 0xA3 sprite into a memory target shades every pixel.
void ShadowBlit(benchmark::State& state) {
  blit_run(state, RLE_TAG_SHADOW, [](Renderer& r, int x, int y, const RLE_SPRITE* s) {
    r.draw->op.blit_sprite_to(x, y, s, nullptr, &r.target);
  });
}
// The frame-layer shadow with its guard; flag 0 leaves the ground unflagged, so
// every draw shades again instead of finding the pixels done.
void ShadowBlitDepth(benchmark::State& state) {
  blit_run(state, RLE_TAG_SHADOW, [](Renderer& r, int x, int y, const RLE_SPRITE* s) {
    r.draw->op.blit_shadow(x, y, 0, s);
  });
}
// Without the depth layer: an 0xA9 sprite into a memory target.
void AlphaBlit(benchmark::State& state) {
  blit_run(state, RLE_TAG_ALPHA, [](Renderer& r, int x, int y, const RLE_SPRITE* s) {
    r.draw->op.blit_sprite_to(x, y, s, r.alpha, &r.target);
  });
}
void AlphaBlitDepth(benchmark::State& state) {
  blit_run(state, RLE_TAG_ALPHA, [](Renderer& r, int x, int y, const RLE_SPRITE* s) {
    r.draw->op.blit_sprite_alpha_depth(x, y, 500, r.alpha, s);
  });
}
void AlphaBlitDepthPlain(benchmark::State& state) {
  blit_run(state, RLE_TAG_ALPHA, [](Renderer& r, int x, int y, const RLE_SPRITE* s) {
    plain::blit_sprite_alpha_depth(x, y, 500, r.alpha, s);
  });
}
BENCHMARK(OpaqueBlit);
BENCHMARK(OpaqueBlitDepth);
BENCHMARK(TranslucentBlit);
BENCHMARK(TranslucentBlitDepth);
BENCHMARK(TranslucentBlitDepthPlain);
BENCHMARK(TranslucentBlitChecker);
BENCHMARK(ShadowBlit);
BENCHMARK(ShadowBlitDepth);
BENCHMARK(AlphaBlit);
BENCHMARK(AlphaBlitDepth);
BENCHMARK(AlphaBlitDepthPlain);

// The background layer covered with lit diamonds, as the map view's terrain pass
// does after a full redraw: rows of diamonds 16 pixels apart, every other row
// shifted by half a diamond, with corner levels that vary widely from cell to
// cell (a rough case: the level changes every pixel or two).
using RhombDraw = void (*)(int, int, int, int, int, int, const uint8_t*);

// Not inlined, so that callgrind can count the instructions of one screen.
[[gnu::noinline]] void draw_rough_terrain(RhombDraw draw_rhomb, const uint8_t* tile) {
  for (int j = 0; j <= SCREEN_HEIGHT / 16; ++j) {
    for (int i = 0; i <= SCREEN_WIDTH / 64; ++i) {
      int x = 64 * i + 32 * (j & 1), y = 16 * j - 16;
      draw_rhomb(x, y, (i + j) & 31, (i * 3) & 31, (j * 5) & 31, (i + 2 * j) & 31, tile);
    }
  }
}

void terrain_screen(benchmark::State& state, RhombDraw draw_rhomb) {
  Renderer& r = renderer();
  RatioTimer timer(state, screen_copy_seconds());
  for (auto _ : state) {
    draw_rough_terrain(draw_rhomb, r.tile);
    benchmark::ClobberMemory();
  }
  count_pixels(state, SCREEN_PIXELS);
}
void TerrainScreen(benchmark::State& state) { terrain_screen(state, renderer().draw->op.draw_rhomb_back); }
// The plain body of the same screen: the speed the fast one is measured against.
void TerrainScreenPlain(benchmark::State& state) { terrain_screen(state, plain::draw_rhomb_back); }
BENCHMARK(TerrainScreen);
BENCHMARK(TerrainScreenPlain);

// Corner level of the map point at screen pixel (x, y): level ground broken by
// gentle hills that rise a level or two per cell, as the map's corner heights do;
// neighbouring diamonds share their corners.
int hill_level(int x, int y) {
  double h = 6.0 * std::sin(x / 300.0) * std::cos(y / 200.0) + 3.0 * std::sin((x + 2 * y) / 260.0);
  return std::clamp(12 + int(std::max(0.0, h)), 0, 31);
}

constexpr int TERRAIN_ROWS = SCREEN_HEIGHT / 16 + 1, TERRAIN_COLUMNS = SCREEN_WIDTH / 64 + 1;

// The four corner levels of every diamond of the screen, worked out once: the map
// view reads its corner heights from the map, it does not compute them per frame.
struct HillCorners {
  int left, right, top, bottom;
};
const HillCorners& hill_corners(int i, int j) {
  static const std::vector<HillCorners> table = [] {
    std::vector<HillCorners> t;
    for (int row = 0; row < TERRAIN_ROWS; ++row) {
      for (int column = 0; column < TERRAIN_COLUMNS; ++column) {
        int x = 64 * column + 32 * (row & 1), y = 16 * row - 16;
        t.push_back({hill_level(x - 32, y + 16), hill_level(x + 32, y + 16), hill_level(x, y), hill_level(x, y + 32)});
      }
    }
    return t;
  }();
  return table[size_t(j * TERRAIN_COLUMNS + i)];
}

[[gnu::noinline]] void draw_smooth_terrain(RhombDraw draw_rhomb, const uint8_t* tile) {
  for (int j = 0; j < TERRAIN_ROWS; ++j) {
    for (int i = 0; i < TERRAIN_COLUMNS; ++i) {
      const HillCorners& c = hill_corners(i, j);
      draw_rhomb(64 * i + 32 * (j & 1), 16 * j - 16, c.left, c.right, c.top, c.bottom, tile);
    }
  }
}

// The same screen over a landscape of gentle hills, as the frame scene draws it.
void terrain_hills(benchmark::State& state, RhombDraw draw_rhomb) {
  Renderer& r = renderer();
  hill_corners(0, 0);
  RatioTimer timer(state, screen_copy_seconds());
  for (auto _ : state) {
    draw_smooth_terrain(draw_rhomb, r.tile);
    benchmark::ClobberMemory();
  }
  count_pixels(state, SCREEN_PIXELS);
}
void TerrainScreenHills(benchmark::State& state) { terrain_hills(state, renderer().draw->op.draw_rhomb_back); }
void TerrainScreenHillsPlain(benchmark::State& state) { terrain_hills(state, plain::draw_rhomb_back); }
BENCHMARK(TerrainScreenHillsPlain);
BENCHMARK(TerrainScreenHills);

void ApplyFogScreen(benchmark::State& state) {
  Renderer& r = renderer();
  r.mixed_fog_map();
  RatioTimer timer(state, screen_copy_seconds());
  for (auto _ : state) {
    r.draw->op.apply_fog(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    benchmark::ClobberMemory();
  }
  count_pixels(state, SCREEN_PIXELS);
}
BENCHMARK(ApplyFogScreen);

void PresentFoggedScreen(benchmark::State& state) {
  Renderer& r = renderer();
  r.mixed_fog_map();
  r.lock_fake_surface();
  RatioTimer timer(state, screen_copy_seconds());
  for (auto _ : state) {
    r.draw->op.present_fogged(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    benchmark::ClobberMemory();
  }
  r.unlock_fake_surface();
  count_pixels(state, SCREEN_PIXELS);
}
BENCHMARK(PresentFoggedScreen);

void PresentScreen(benchmark::State& state) {
  Renderer& r = renderer();
  r.lock_fake_surface();
  RatioTimer timer(state, screen_copy_seconds());
  for (auto _ : state) {
    r.draw->op.present_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    benchmark::ClobberMemory();
  }
  r.unlock_fake_surface();
  count_pixels(state, SCREEN_PIXELS);
}
BENCHMARK(PresentScreen);

// --- The frame the map view draws ---

// A unit picture as the game's are: 40 x 40, about 40 % transparent around a
// rounded body of noisy indices, so nearly every run is a literal; a tenth of the
// body translucent in the 0xA2 form. The shadow is the same outline.
RleImage unit_body_picture() {
  RleImage image;
  image.width = 40;
  image.height = 40;
  image.dx = -20;
  image.dy = -20;
  image.transparent = 0;
  uint32_t seed = 91;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      double u = (x - 19.5) / 20.0, v = (y - 19.5) / 20.0;
      bool inside = std::pow(std::fabs(u), 2.6) + std::pow(std::fabs(v), 2.6) < 0.72;
      seed = seed * 1103515245u + 12345u;
      image.index.push_back(inside ? uint8_t(1 + (seed >> 24) % 255) : 0);
      image.mask.push_back(uint8_t(inside && y >= 30 && y < 34));
    }
  }
  return image;
}

BenchSprite encode(const RleImage& image, uint8_t format) {
  BenchSprite s;
  s.bytes = rle_encode(image, format);
  if (s.bytes.empty()) std::abort();
  return s;
}

// The units' main blit (slot 32) with the frame scene's 40 x 40 body, against a
// memcpy of the 48 bodies' boxes; its plain body; and the checker form (slot 33),
// which has no fast path.
BenchSprite unit_body_sprite() {
  BenchSprite s = encode(unit_body_picture(), RLE_TAG_BLEND);
  RleDecoded planes;
  if (!rle_decode(s.bytes.data(), s.bytes.size(), planes)) std::abort();
  for (uint8_t cover : planes.cover) s.pixels += cover != RLE_COVER_NONE;
  return s;
}
void UnitBodyBlitDepth(benchmark::State& state) {
  blit_sprite_run(state, unit_body_sprite(), unit_boxes_seconds(), [](Renderer& r, int x, int y, const RLE_SPRITE* s) {
    r.draw->op.blit_sprite_blend_depth(x, y, 500, r.palette, s);
  });
}
void UnitBodyBlitDepthPlain(benchmark::State& state) {
  blit_sprite_run(state, unit_body_sprite(), unit_boxes_seconds(), [](Renderer& r, int x, int y, const RLE_SPRITE* s) {
    plain::blit_sprite_blend_depth(x, y, 500, r.palette, s);
  });
}
void UnitBodyBlitChecker(benchmark::State& state) {
  blit_sprite_run(state, unit_body_sprite(), unit_boxes_seconds(), [](Renderer& r, int x, int y, const RLE_SPRITE* s) {
    r.draw->op.blit_sprite_blend_depth_checker(x, y, 500, r.palette, s);
  });
}
BENCHMARK(UnitBodyBlitDepth);
BENCHMARK(UnitBodyBlitDepthPlain);
BENCHMARK(UnitBodyBlitChecker);

// A sight map of three circles: seen inside, an edge value at the rim, unseen
// outside, so that about one cell in seven has corners that differ.
void sight_map(DRAW_INTERFACE* draw) {
  struct Circle {
    double x, y, r;
  };
  const Circle circles[] = {{16, 30, 11}, {40, 62, 13}, {54, 22, 9}};
  for (int r = 0; r < FOG_ROWS; ++r) {
    for (int c = 0; c < FOG_COLUMNS; ++c) {
      // Corners are 16 x 8 pixels apart: rows count twice in the circle's metric.
      double cx = c - 8, cy = (r - 8) / 2.0;
      uint8_t value = 0;
      for (const Circle& k : circles) {
        double d = std::hypot(cx - k.x, cy - k.y);
        if (d < k.r) value = 0x80;
        else if (d < k.r + 2 && value < 0x40) value = 0x40;
      }
      draw->fog_map[r][c] = value;
    }
  }
}

double mixed_cell_share(const DRAW_INTERFACE* draw) {
  int mixed = 0;
  for (int cy = 0; cy < SCREEN_CELL_ROWS; ++cy) {
    for (int cx = 0; cx < SCREEN_CELL_COLUMNS; ++cx) {
      const uint8_t* a = draw->fog_map[8 + cy] + 8 + cx;
      const uint8_t* b = draw->fog_map[9 + cy] + 8 + cx;
      mixed += !(a[0] == a[1] && a[0] == b[0] && a[0] == b[1] && (a[0] == 0 || a[0] == 0x80));
    }
  }
  return double(mixed) / (SCREEN_CELL_ROWS * SCREEN_CELL_COLUMNS);
}

constexpr int UNITS = 200;

struct FrameScene {
  BenchSprite body = encode(unit_body_picture(), RLE_TAG_BLEND);
  BenchSprite shadow = [] {
    RleImage image = unit_body_picture();
    for (size_t i = 0; i < image.index.size(); ++i) image.mask[i] = image.index[i] != 0;
    return encode(image, RLE_TAG_SHADOW);
  }();
  int unit_x[UNITS], unit_y[UNITS];

  FrameScene() {
    uint32_t seed = 5;
    for (int i = 0; i < UNITS; ++i) {
      seed = seed * 1103515245u + 12345u;
      unit_x[i] = 24 + int((seed >> 8) % uint32_t(SCREEN_WIDTH - 48)) / 2 * 2;
      seed = seed * 1103515245u + 12345u;
      unit_y[i] = 24 + int((seed >> 8) % uint32_t(SCREEN_HEIGHT - 48));
    }
  }
};

// Not inlined, so that callgrind can count the instructions of one frame.
[[gnu::noinline]] void draw_frame_scene(Renderer& r, const FrameScene& scene, bool terrain) {
  DRAW_OPERATIONS& op = r.draw->op;
  op.reset_depth();
  if (terrain) draw_smooth_terrain(op.draw_rhomb_back, r.tile);
  op.restore_from_back(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  for (int i = 0; i < UNITS; ++i) {
    const int x = scene.unit_x[i], y = scene.unit_y[i];
    op.blit_shadow(x + 5, y + 4, 4, scene.shadow.sprite());
    op.blit_sprite_blend_depth(x, y, y, r.palette, scene.body.sprite());
    op.clear_depth_flag(x - 24, y - 24, 48, 48);
  }
  op.present_fogged(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
}

void frame_run(benchmark::State& state, bool terrain) {
  Renderer& r = renderer();
  static FrameScene scene;
  hill_corners(0, 0);
  sight_map(r.draw);
  r.lock_fake_surface();
  {
    RatioTimer timer(state, screen_copy_seconds());
    for (auto _ : state) {
      draw_frame_scene(r, scene, terrain);
      benchmark::ClobberMemory();
    }
  }
  r.unlock_fake_surface();
  state.counters["mixed_cells"] = mixed_cell_share(r.draw);
  count_pixels(state, SCREEN_PIXELS);
}

// The renderer's share of a frame, without the map view around it (the frame figure is
// BM_Frame of bench/map_view.cpp): a full redraw, terrain over the whole view, then
// everything above it; and a scrolling frame, whose background is kept.
void RendererPassesFullRedraw(benchmark::State& state) { frame_run(state, true); }
void RendererPassesScrolling(benchmark::State& state) { frame_run(state, false); }
BENCHMARK(RendererPassesFullRedraw);
BENCHMARK(RendererPassesScrolling);

// Screens of uniform cells through present_fogged: each is to be measured against
// PresentScreen, the plain copy to the screen.
void fogged_uniform(benchmark::State& state, uint8_t value) {
  Renderer& r = renderer();
  std::memset(r.draw->fog_map, value, sizeof r.draw->fog_map);
  r.lock_fake_surface();
  {
    RatioTimer timer(state, screen_copy_seconds());
    for (auto _ : state) {
      r.draw->op.present_fogged(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
      benchmark::ClobberMemory();
    }
  }
  r.unlock_fake_surface();
  count_pixels(state, SCREEN_PIXELS);
}
void PresentFoggedAllSeen(benchmark::State& state) { fogged_uniform(state, 0x80); }
void PresentFoggedAllUnseen(benchmark::State& state) { fogged_uniform(state, 0); }
BENCHMARK(PresentFoggedAllSeen);
BENCHMARK(PresentFoggedAllUnseen);

}  // namespace

BENCHMARK_MAIN();
