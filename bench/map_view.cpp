// The map view on the 256 x 256 demo mission at the start camera, one core, through the
// real 1024x768 renderer library. BM_Frame is the frame figure: what a drawn frame holds,
// with the whole view marked for repainting: terrain of the demo's tiles, background
// land-object pictures at the demo's tree and house sizes (crowns, trunks, shadows, walls
// and roofs), a few dozen moving effects, 200 unit bodies with their shadows, the fog
// shade with its copy into the fog map, and the fogged present. Then a 16-pixel scroll, a
// frame of moving effects only, and the compositor's fogged copy. Each reports its time as
// a multiple of the shared frame baseline (bench/memcpy_baseline.h: a memcpy of the
// 1024x768 16-bit frame, fastest mean of seven 20 ms batches, measured in the same run),
// as a share of the 40 ms tick, and its heap allocations per frame (expected 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/bench_renderer.h"
#include "bench/demo_field.h"
#include "bench/memcpy_baseline.h"
#include "engine/maths/random.h"
#include "engine/module/memory.h"
#include "engine/module/module_globals.h"
#include "engine/pictures/palette_writer.h"
#include "game/game_state.h"
#include "interface/windows/compositor.h"
#include "controls/field/field_view.h"
#include "interface/windows/window_manager.h"
#include "platform/display/window.h"
#include "platform/system/library.h"
#include "renderer/draw_interface.h"
#include "tools/mkdemo/pictures/demo_land.h"
#include "tools/mkdemo/missions/demo_mission.h"
#include "tools/mkdemo/pictures/demo_pictures.h"
#include "tools/rle/rle_codec.h"
#include "world/descriptions/animat_desc.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/land/terrain_tiles.h"
#include "world/map/map_state.h"
#include "world/view/map_view.h"
#include "world/view/row_draw_list.h"
#include "world/view/view_sprites.h"

namespace {

constexpr int WIDTH = 1024, HEIGHT = 768, MAP = 256;
constexpr int LAND_SPRITES = 400, EFFECTS = 48, UNITS = 200;
using CLOCK = std::chrono::steady_clock;

// A disc picture of radius r in the coding of tag, index ramp from the centre.
std::vector<uint8_t> disc(int r, uint8_t tag) {
  RleImage image;
  image.width = image.height = 2 * r + 1;
  image.dx = int16_t(-r);
  image.dy = int16_t(-2 * r);   // standing on its hot spot, as trees and houses do
  image.index.assign(size_t(image.width) * image.height, 0);
  image.mask.assign(image.index.size(), 0);
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x)
      if (x * x + y * y <= r * r) {
        const size_t at = size_t(y + r) * image.width + (x + r);
        image.index[at] = uint8_t(1 + (x * x + y * y) * 200 / (r * r));
        image.mask[at] = 1;
      }
  return rle_encode(image, tag);
}

DRAW_INTERFACE* load_renderer() { return load_bench_renderer("MapViewBench", "map view", WIDTH, HEIGHT); }

// A unit body of 40 x 40 pixels: a rounded hull of noise with a band of shade.
std::vector<uint8_t> unit_body(uint8_t tag) {
  RleImage image;
  image.width = image.height = 40;
  image.dx = image.dy = -20;
  uint32_t seed = 91;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const double u = (x - 19.5) / 20.0, v = (y - 19.5) / 20.0;
      const bool inside = std::pow(std::fabs(u), 2.6) + std::pow(std::fabs(v), 2.6) < 0.72;
      seed = seed * 1103515245u + 12345u;
      image.index.push_back(inside ? uint8_t(1 + (seed >> 24) % 255) : 0);
      image.mask.push_back(uint8_t(inside && (tag == RLE_SHADOW || (y >= 30 && y < 34))));
    }
  return rle_encode(image, tag);
}

// An animation of the demo's kind: growing blended discs that run longer than the bench.
struct SMOKE {
  std::vector<std::vector<uint8_t>> frames;
  std::vector<RLE_SPRITE*> table;
  uint16_t palette[256];
  ANI_FILE file{};
  ANIMAT_DESC desc{"smoke"};
  SMOKE() {
    for (int i = 0; i < 6; ++i) frames.push_back(disc(4 + 2 * i, RLE_BLEND));
    for (auto& f : frames) table.push_back(reinterpret_cast<RLE_SPRITE*>(f.data()));
    for (int i = 0; i < 256; ++i) palette[i] = rgb565(200 - i / 3, 200 - i / 3, 205 - i / 3);
    ANI_FILE scratch{};
    select_ani_format(&scratch, 1);
    file.draw_routine = scratch.draw_routine;
    mem_free(scratch.palette);
    file.header_read = 1;
    file.frames = table.data();
    file.frame_count = int32_t(table.size());
    file.groups = 1;
    file.speed = 1;   // one frame in 1024 ticks: the effects outlive the run
    file.ticks_per_loop = 60000;
    file.format = 1;
    file.dirty_bits = 2;
    file.palette = palette;
    file.palette_count = 1;
    desc.files[desc.file_count++] = &file;
  }
};

struct SCENE {
  DRAW_INTERFACE* draw = nullptr;
  std::vector<uint8_t> tiles;
  std::vector<std::vector<uint8_t>> pictures[3];   // blend, shadow, object
  uint16_t land_palette[256];
  SMOKE smoke;
  std::vector<uint8_t> body = unit_body(RLE_BLEND), body_shadow = unit_body(RLE_SHADOW);
  int unit_x[UNITS], unit_y[UNITS];
  double memcpy_ns = 0;

  bool build() {
    draw = load_renderer();
    if (!draw) return false;
    g_draw_interface = draw;
    if (!load_demo_field(MAP, draw, tiles)) return false;
    g_game = GAME_STATE{};
    g_game.local_side_bit = 1;
    random_set_states(1, 2);

    FIELD_VIEW& v = g_field_view;
    v.view_width = WIDTH;
    v.view_height = HEIGHT;
    v.camera_x = v.target_x = (-(MAP * 32) / 2 - WIDTH / 2 + (MAP * 32) / 2) & ~15;
    v.camera_y = v.target_y = ((((MAP * 32) / 2 + (MAP * 32) / 2) >> 1) - HEIGHT / 2) & ~7;
    v.bound_left = -MAP * 32, v.bound_right = MAP * 32, v.bound_top = 0, v.bound_bottom = MAP * 32;
    g_window_manager.screen_grid.columns = WIDTH / 16;
    g_window_manager.screen_grid.rows = HEIGHT / 8;
    dirty_grid_clear(&g_window_manager.screen_grid);

    // A real sight map: what a group of units in the middle of the view sees.
    const int cx = MAP / 2, cy = MAP / 2;
    for (int y = 0; y < MAP; ++y)
      for (int x = 0; x < MAP; ++x) {
        const int dx = x - cx, dy = y - cy;
        g_map.fog[map_cell_index(x, y)] = dx * dx + dy * dy < 14 * 14 ? 0x11 : 0x10;
      }

    reset_view_sprites();
    alloc_draw_list(DRAW_LIST_NODES);
    alloc_effect_pools();
    place_land_sprites();
    place_effects();
    place_units();
    memcpy_ns = frame_memcpy_seconds() * 1e9;
    return true;
  }

  void place_units() {
    uint32_t seed = 5;
    for (int i = 0; i < UNITS; ++i) {
      seed = seed * 1103515245u + 12345u;
      unit_x[i] = 24 + int((seed >> 8) % uint32_t(WIDTH - 48)) / 2 * 2;
      seed = seed * 1103515245u + 12345u;
      unit_y[i] = 24 + int((seed >> 8) % uint32_t(HEIGHT - 48));
    }
  }

  // The unit layers of a frame: each body's shadow, then the body depth-tested at its row.
  void draw_units() {
    DRAW_OPERATIONS& op = draw->op;
    const RLE_SPRITE* b = reinterpret_cast<const RLE_SPRITE*>(body.data());
    const RLE_SPRITE* sh = reinterpret_cast<const RLE_SPRITE*>(body_shadow.data());
    for (int i = 0; i < UNITS; ++i) {
      op.blit_shadow(unit_x[i] + 5, unit_y[i] + 4, 4, sh);
      op.blit_sprite_blend_depth(unit_x[i], unit_y[i], unit_y[i], land_palette, b);
    }
  }

  void place_land_sprites() {
    for (int i = 0; i < 256; ++i) land_palette[i] = rgb565(40 + i / 2, 90 + i / 3, 30 + i / 4);
    // The demo's trees (four crowns, their shadows and trunks) and houses (walls, roof and
    // shadow), one house to four trees.
    for (int t = 0; t < 4; ++t) {
      pictures[0].push_back(demo_blob(18 + 2 * t, 16 + 2 * t, 16, 40, RLE_BLEND));
      pictures[1].push_back(demo_blob(18 + 2 * t, 8, -2, 40, RLE_SHADOW));
      pictures[2].push_back(demo_blob(4, 10, 6, 40, RLE_OPAQUE));
    }
    pictures[0].push_back(demo_blob(70, 30, 44, 40, RLE_BLEND));
    pictures[1].push_back(demo_blob(90, 30, -4, 40, RLE_SHADOW));
    pictures[2].push_back(demo_blob(80, 40, 20, 40, RLE_OPAQUE));
    rect_set(g_map_fill_area, g_field_view.camera_x, g_field_view.camera_y, g_field_view.camera_x + WIDTH - 1,
             g_field_view.camera_y + HEIGHT - 1);
    for (int i = 0; i < LAND_SPRITES; ++i) {
      const int kind = i % 8;   // pending layers 0 .. 7: blends, a shadow layer, the objects
      const auto& set = kind < 6 ? pictures[0] : kind == 6 ? pictures[1] : pictures[2];
      VIEW_SPRITE s{};
      s.x = int16_t(random_local() * WIDTH >> 15);
      s.y = int16_t(random_local() * HEIGHT >> 15);
      s.depth = s.y;
      s.owner = 0x4D4F0000u + uint32_t(i);
      s.picture = reinterpret_cast<const RLE_SPRITE*>(set[size_t(i) % set.size()].data());
      s.palette = kind == 6 ? reinterpret_cast<const uint16_t*>(intptr_t(0)) : land_palette;
      add_view_sprite(kind, &s);
    }
  }

  void place_effects() {
    for (int i = 0; i < EFFECTS; ++i) {
      // A random point of the view on the map plane.
      const int sx = g_field_view.camera_x + (random_local() * WIDTH >> 15);
      const int sy = g_field_view.camera_y + (random_local() * HEIGHT >> 15);
      const int h = sx >> 1;
      spawn_effect(&smoke.desc, sy + h, sy - h, random_local() & 31, 0, 0, i % 6, 1);
    }
  }

};

SCENE& scene() {
  static SCENE s;
  static bool built = s.build();
  if (!built) std::abort();
  return s;
}

// Runs body once per iteration, reporting the mean time as a multiple of the memcpy and the
// allocations per iteration.
template <class F>
void run(benchmark::State& state, F&& body) {
  SCENE& s = scene();
  body();   // warm: merges, first fog map
  double total_ns = 0;
  uint64_t frames = 0, allocations = 0;
  for (auto _ : state) {
    const uint64_t before = g_allocations.load();
    const auto t0 = CLOCK::now();
    body();
    total_ns += std::chrono::duration<double, std::nano>(CLOCK::now() - t0).count();
    allocations += g_allocations.load() - before;
    ++frames;
  }
  const double per_frame = total_ns / double(frames ? frames : 1);
  state.counters["x_memcpy"] = per_frame / s.memcpy_ns;
  state.counters["memcpy_us"] = s.memcpy_ns / 1000;
  state.counters["tick_pct"] = 100.0 * per_frame / (GAME_TICK_SECONDS * 1e9);
  state.counters["allocs_per_frame"] = double(allocations) / double(frames ? frames : 1);
}

// The frame figure.
void BM_Frame(benchmark::State& state) {
  SCENE& s = scene();
  run(state, [&s] {
    field_redraw();
    draw_map_view();
    s.draw_units();
    s.draw->op.present_fogged(0, 0, WIDTH - 1, HEIGHT - 1);
  });
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

void BM_Scroll16Pixels(benchmark::State& state) {
  static int direction = 16;
  run(state, [] {
    direction = -direction;   // back and forth: the same cells every time
    g_field_view.target_x += direction;
    draw_map_view();
  });
}
BENCHMARK(BM_Scroll16Pixels)->Unit(benchmark::kMicrosecond);

void BM_MovingEffectsOnly(benchmark::State& state) {
  run(state, [] { draw_map_view(); });
}
BENCHMARK(BM_MovingEffectsOnly)->Unit(benchmark::kMicrosecond);

void BM_FoggedCopy(benchmark::State& state) {
  DRAW_INTERFACE* draw = scene().draw;
  run(state, [draw] { draw->op.present_fogged(0, 0, WIDTH - 1, HEIGHT - 1); });
}
BENCHMARK(BM_FoggedCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
