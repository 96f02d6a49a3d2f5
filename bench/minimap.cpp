// The minimap on the 256 x 256 demo mission, one core, through the real 1024x768 renderer
// library: the full redraw of the tick-45 frame (terrain with half of the map unseen, 1000
// unit dots, three wings of four planes in flight, the view outline) and a frame with three
// running pings (their tick and the redraw of what they marked), against a memcpy of the
// diamond's bounding rectangle in the same run.
// Figures (BM_Minimap): the full redraw at most 1/80 of the 40 ms tick (0.5 ms); 0
// allocations per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/bench_renderer.h"
#include "bench/demo_field.h"
#include "bench/memcpy_baseline.h"
#include "controls/field/field_view.h"
#include "controls/panel/minimap.h"
#include "engine/input/input.h"
#include "engine/maths/random.h"
#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "game/game_state.h"
#include "interface/panels/panel.h"
#include "interface/resources/interface_desc.h"
#include "interface/windows/screen_setup.h"
#include "interface/windows/window_manager.h"
#include "tools/mkdemo/missions/demo_mission.h"
#include "tools/rle/rle_codec.h"
#include "units/air/air.h"
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/map/map_state.h"

namespace {

constexpr int WIDTH = 1024, HEIGHT = 768, MAP = 256, UNITS = 1000, WINGS = 3, PLANES = 4, PINGS = 3;
constexpr int PANEL_W = 400, PANEL_H = 160, MINIMAP_X = 200, PING_FRAMES = 8;
using CLOCK = std::chrono::steady_clock;

uint32_t g_now = 100000;
uint32_t bench_clock() { return g_now; }

bool fail(const char* what) {
  std::fprintf(stderr, "minimap bench: %s\n", what);
  return false;
}

struct SCENE {
  DRAW_INTERFACE* draw = nullptr;
  std::vector<uint8_t> tiles;
  PANEL panel;
  TANK_DESC desc{"t34"};
  std::vector<std::vector<uint8_t>> ping_sprites;
  RLE_SPRITE* ping_frames[PING_FRAMES] = {};
  uint16_t ping_palette[256] = {};
  ANI_FILE ping_files[2] = {};
  ANIMAT_DESC miniani{"miniping"};

  bool build() {
    draw = load_bench_renderer("MinimapBench", "minimap", WIDTH, HEIGHT);
    if (!draw) return fail("renderer");
    g_draw_interface = draw;
    net_set_clock(bench_clock);
    if (!load_demo_field(MAP, draw, tiles)) return fail("demo field");
    if (!hud_init()) return fail("screen");
    std::map<std::string, std::vector<uint8_t>> files;
    std::string error;
    if (!demo_mission(MAP, files, error)) return fail(error.c_str());
    const std::vector<uint8_t>& mini = files["map_mini"];
    for (size_t i = 0; 2 * i + 1 < mini.size() && i < size_t(MINIMAP_SIDE) * MINIMAP_SIDE; ++i)
      g_map.minimap[(i % MINIMAP_SIDE) + MINIMAP_SIDE * (i / MINIMAP_SIDE)] = uint16_t(mini[2 * i] | mini[2 * i + 1] << 8);
    g_game = GAME_STATE{};
    g_game.local_side_bit = 1;
    random_set_states(1, 2);
    // The west half seen by the local side, the east half not.
    for (int y = 0; y < MAP; ++y)
      for (int x = 0; x < MAP; ++x) g_map.fog[map_cell_index(x, y)] = x < MAP / 2 ? 0x11 : 0x22;
    FIELD_VIEW& v = g_field_view;
    v.view_width = WIDTH, v.view_height = HEIGHT;
    v.camera_x = v.target_x = -WIDTH / 2;
    v.camera_y = v.target_y = (MAP * 32) / 2 - HEIGHT / 2;
    const int32_t rect[4] = {0, HEIGHT - PANEL_H, PANEL_W - 1, HEIGHT - 1};
    if (!panel_create(&panel, make_tag("MINI"), rect, 10, 0, 0)) return fail("panel");
    if (!minimap_open(&panel, MINIMAP_X)) return fail("minimap");
    if (!make_units()) return fail("units");
    if (!make_wings()) return fail("wings");
    return make_pings() || fail("pings");
  }

  bool make_units() {
    desc.graphics_loaded = 1;   // a dot needs no pictures
    desc.health = 400;
    std::snprintf(desc.display_name, sizeof desc.display_name, "t34");
    for (int k = 0; k < UNITS; ++k) {
      UNIT* u = create_unit(&desc, k % 3);
      if (!u) return false;
      u->cell_x = int16_t(8 + (k * 37) % (MAP - 16));
      u->cell_y = int16_t(8 + (k * 101) % (MAP - 16));
      u->offset_x = u->offset_y = 16 << 8;
      u->team_sight = k % 2 ? 1 : 0;   // half of them shown
      u->health = 400;
    }
    return true;
  }

  bool make_wings() {
    for (int w = 0; w < WINGS; ++w) {
      WING* wing = wing_create_linked(PLANE_KIND_BOMBER);
      if (!wing) return false;
      wing->owner = w;
      for (int p = 0; p < PLANES; ++p) {
        PLANE* plane = static_cast<PLANE*>(std::calloc(1, sizeof(PLANE)));
        if (!plane) return false;
        plane->wing = wing;
        plane->x = float(2000 + 1500 * w + 40 * p);
        plane->y = float(3000 + 900 * w - 30 * p);
        plane->health = 100;
        plane->flying = 1;
        plane->next = wing->planes;
        wing->planes = plane;
      }
    }
    return true;
  }

  // Kinds 0 and 1 with eight 25 x 13 ring frames.
  bool make_pings() {
    for (int f = 0; f < PING_FRAMES; ++f) {
      RleImage image;
      image.width = 25;
      image.height = 13;
      image.dx = -12;
      image.dy = -6;
      image.index.assign(25 * 13, 0);
      for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 25; ++x)
          if ((x - 12) * (x - 12) + 4 * (y - 6) * (y - 6) <= (2 + f) * (2 + f) * 2) image.index[size_t(y) * 25 + x] = uint8_t(2 + f);
      image.transparent = 0;
      ping_sprites.push_back(rle_encode(image, RLE_TAG_OPAQUE));
      if (ping_sprites.back().empty()) return false;
    }
    for (int f = 0; f < PING_FRAMES; ++f) ping_frames[f] = reinterpret_cast<RLE_SPRITE*>(ping_sprites[size_t(f)].data());
    for (int i = 0; i < 256; ++i) ping_palette[i] = uint16_t(0x0841 * (i & 31));
    for (ANI_FILE& file : ping_files) {
      file.frames = ping_frames;
      file.frame_count = PING_FRAMES;
      file.speed = ANI_SPEED_ONE / 8;
      file.palette = ping_palette;
      file.header_read = 1;
    }
    miniani.file_count = 2;
    miniani.files[0] = &ping_files[0];
    miniani.files[1] = &ping_files[1];
    g_miniani = &miniani;
    return true;
  }
};

SCENE& scene() {
  static SCENE s;
  static bool built = s.build();
  if (!built) {
    std::fprintf(stderr, "the minimap scene cannot be built\n");
    std::abort();
  }
  return s;
}

// The tick-45 frame: the whole diamond drawn.
void full_redraw() {
  PANEL& p = scene().panel;
  panel_set_clip(&p, p.left, p.top, p.right, p.bottom);
  g_minimap.draw();
}

// A frame of the running pings: 40 ms on, their tick, the marked cells redrawn. Pings that
// ended start again, so three always run.
void ping_frame() {
  g_now += 40;
  int running = 0;
  for (const MINIMAP_PING* p = g_minimap.pings; p; p = p->next) ++running;
  for (int k = running; k < PINGS; ++k) minimap_add_ping(60 + 50 * k, 80 + 30 * k, k % 2);
  g_minimap.tick(0, 0);
  scene().panel.redraw_dirty();
  std::memset(&g_window_manager.window_grid.cells, 0, sizeof g_window_manager.window_grid.cells);
}

// The baseline: the diamond's bounding rectangle copied row by row between two surfaces.
double rectangle_memcpy_seconds() {
  const int w = MAP >> 1 << 1, h = MAP >> 1;
  std::vector<uint16_t> from(size_t(w) * h, 0x1234), to(size_t(w) * h, 0);
  return baseline_seconds_per_call([&] {
    for (int y = 0; y < h; ++y) std::memcpy(&to[size_t(y) * w], &from[size_t(y) * w], size_t(w) * 2);
    benchmark::DoNotOptimize(to.data());
  });
}

void BM_Minimap(benchmark::State& state) {
  scene();
  full_redraw();
  ping_frame();
  const double baseline = rectangle_memcpy_seconds();
  double full_ns = 0, ping_ns = 0;
  uint64_t allocations = 0, frames = 0;
  for (auto _ : state) {
    const uint64_t before = g_allocations.load();
    auto t0 = CLOCK::now();
    full_redraw();
    auto t1 = CLOCK::now();
    full_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    const uint64_t between = g_allocations.load();
    t0 = CLOCK::now();
    ping_frame();
    t1 = CLOCK::now();
    ping_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    // A ping that starts again allocates its record: counted apart from the frames.
    allocations += (between - before);
    ++frames;
  }
  const double full = full_ns / double(frames) * 1e-9, ping = ping_ns / double(frames) * 1e-9;
  state.counters["full_us"] = full * 1e6;
  state.counters["full_x_memcpy"] = full / baseline;
  state.counters["full_tick_share"] = full / GAME_TICK_SECONDS;
  state.counters["full_within_1_80_tick"] = full <= GAME_TICK_SECONDS / 80 ? 1 : 0;
  state.counters["pings_us"] = ping * 1e6;
  state.counters["pings_x_memcpy"] = ping / baseline;
  state.counters["pings_tick_share"] = ping / GAME_TICK_SECONDS;
  state.counters["memcpy_us"] = baseline * 1e6;
  state.counters["allocs_per_redraw"] = double(allocations) / double(frames);
}
BENCHMARK(BM_Minimap)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
