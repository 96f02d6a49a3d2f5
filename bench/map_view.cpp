// The map view on the 256 x 256 demo mission at the start camera, one core, through the
// real 1024x768 renderer library: a full frame with the whole view marked for repainting
// (terrain, a few hundred land-object pictures in layers 8 to 15, a few hundred moving
// effects, the fog shade and its copy into the fog map), a 16-pixel scroll, a frame of
// moving effects only, and the compositor's fogged copy. Each reports its time as a
// multiple of a memcpy of the 1024x768 16-bit frame measured in the same run (the full
// frame's figure: at most 20), and its heap allocations per frame (expected 0).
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
#include "tools/mkdemo/demo_mission.h"
#include "tools/mkdemo/demo_pictures.h"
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
constexpr int LAND_SPRITES = 400, EFFECTS = 400;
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

DRAW_INTERFACE* load_renderer() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  plat_library library = plat_load_library(ZRD1024_PATH);
  if (!library) return nullptr;
  auto init = reinterpret_cast<ZRDRAW_INIT_FN>(plat_find_symbol(library, "ZRDraw_Init"));
  if (!init) return nullptr;
  plat_window_class window_class = {};
  window_class.procedure = plat_def_window_proc;
  window_class.class_name = "MapViewBench";
  plat_register_class(&window_class);
  plat_hwnd window = plat_create_window("MapViewBench", "map view", WINDOW_STYLE_POPUP, 0, 0, WIDTH, HEIGHT, nullptr, nullptr);
  DRAW_INTERFACE* draw = init();
  if (!window || !draw->op.open_display(window, 0) || !draw->op.set_display_mode(WIDTH, HEIGHT)) return nullptr;
  return draw;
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
  std::vector<uint16_t> copy_from, copy_to;
  double memcpy_ns = 0;

  bool build() {
    draw = load_renderer();
    if (!draw) return false;
    g_draw_interface = draw;
    std::map<std::string, std::vector<uint8_t>> files;
    std::string error;
    if (!demo_mission(MAP, files, error)) return false;
    g_map.width = g_map.height = MAP;
    map_init_cells();
    const std::vector<uint8_t>& rhombs = files["map_rhombs"];
    const std::vector<uint8_t>& flags = files["map_flags"];
    for (int i = 0; i < MAP * MAP; ++i) {
      g_map.cells[i].terrain = uint16_t(rhombs[2 * i] | rhombs[2 * i + 1] << 8);
      g_map.flags[i] = uint32_t(flags[4 * i]) | uint32_t(flags[4 * i + 1]) << 8 | uint32_t(flags[4 * i + 2]) << 16 |
                       uint32_t(flags[4 * i + 3]) << 24;
    }
    tiles = demo_terrain_tiles();
    g_terrain_tiles = tiles.data();
    g_terrain_tile_count = DEMO_TILE_COUNT;
    const std::vector<uint16_t> palette = demo_terrain_palette();
    std::memcpy(draw->terrain_palette, palette.data(), sizeof draw->terrain_palette);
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
    copy_from.assign(size_t(WIDTH) * HEIGHT, 0x1234);
    copy_to.assign(size_t(WIDTH) * HEIGHT, 0);
    memcpy_ns = measure_memcpy();
    return true;
  }

  void place_land_sprites() {
    for (int i = 0; i < 256; ++i) land_palette[i] = rgb565(40 + i / 2, 90 + i / 3, 30 + i / 4);
    for (int r : {6, 9, 12, 16}) {
      pictures[0].push_back(disc(r, RLE_BLEND));
      pictures[1].push_back(disc(r, RLE_SHADOW));
      pictures[2].push_back(disc(r + 4, RLE_OPAQUE));
    }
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

  double measure_memcpy() {
    std::vector<double> samples;
    for (int k = 0; k < 200; ++k) {
      const auto t0 = CLOCK::now();
      std::memcpy(copy_to.data(), copy_from.data(), copy_from.size() * 2);
      benchmark::DoNotOptimize(copy_to.data());
      benchmark::ClobberMemory();
      samples.push_back(std::chrono::duration<double, std::nano>(CLOCK::now() - t0).count());
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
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
  state.counters["allocs_per_frame"] = double(allocations) / double(frames ? frames : 1);
}

void BM_FullMapViewFrame(benchmark::State& state) {
  run(state, [] {
    field_redraw();
    draw_map_view();
  });
}
BENCHMARK(BM_FullMapViewFrame)->Unit(benchmark::kMicrosecond);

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
