// The units' display on the 256 x 256 demo mission at the start camera, one core, through
// the real 1024x768 renderer library: a field frame (terrain repainted, object pass) with
// 200 of the demo's tanks in view, standing and moving, beside the same frame without
// units; the same frames through a counting renderer double (the units' own work, no
// pixels); the cells that 200 standing, unselected tanks mark after their first frame;
// and the same field with 256 planes of the air wings and their shadows.
// Figures (BM_UnitFrames, the frames taken in turns): frame with units at most 1.3 x
// without; the double's frame at most a tenth of the real one; 0 cells marked; 0
// allocations per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/bench_renderer.h"
#include "bench/demo_field.h"
#include "engine/maths/random.h"
#include "engine/module/module_globals.h"
#include "game/game_state.h"
#include "interface/windows/compositor.h"
#include "controls/field/field_view.h"
#include "interface/windows/window_manager.h"
#include "platform/display/window.h"
#include "platform/system/library.h"
#include "renderer/draw_interface.h"
#include "tools/mkdemo/demo_armour_pictures.h"
#include "tools/mkdemo/demo_mission.h"
#include "tools/mkdemo/demo_pictures.h"
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/land/terrain_tiles.h"
#include "world/map/map_state.h"
#include "world/view/map_view.h"
#include "world/view/row_draw_list.h"
#include "world/view/view_sprites.h"
#include "tools/rle/rle_codec.h"
#include "units/air/air.h"
#include "world/descriptions/plane_desc.h"
#include "world/players/players.h"
#include <cmath>

namespace {

constexpr int WIDTH = 1024, HEIGHT = 768, MAP = 256, TANKS = 200;
using CLOCK = std::chrono::steady_clock;

DRAW_INTERFACE* load_renderer() { return load_bench_renderer("UnitDisplayBench", "unit display", WIDTH, HEIGHT); }

// The renderer double: every drawing operation the frame uses counts its calls and draws
// nothing.
uint64_t g_counted = 0;
DRAW_INTERFACE counting_renderer(const DRAW_INTERFACE& real) {
  DRAW_INTERFACE d = real;
  d.op.draw_rhomb_back = [](int, int, int, int, int, int, const uint8_t*) { ++g_counted; };
  d.op.blit_sprite_blend_back = [](int, int, const uint16_t*, const RLE_SPRITE*) { ++g_counted; };
  d.op.blit_shadow_back = [](int, int, int, const RLE_SPRITE*) { ++g_counted; };
  d.op.blit_object_back = [](int, int, int, const uint16_t*, const RLE_SPRITE*) { ++g_counted; };
  d.op.reset_depth = [] { ++g_counted; };
  d.op.restore_from_back = [](int, int, int, int) { ++g_counted; };
  d.op.clear_depth_flag = [](int, int, int, int) { ++g_counted; };
  d.op.blit_sprite_blend_depth = [](int, int, int, const uint16_t*, const RLE_SPRITE*) { ++g_counted; };
  d.op.blit_sprite_blend_depth_checker = [](int, int, int, const uint16_t*, const RLE_SPRITE*) { ++g_counted; };
  d.op.blit_shadow = [](int, int, int, const RLE_SPRITE*) { ++g_counted; };
  d.op.blit_sprite = [](int, int, const uint16_t*, const RLE_SPRITE*) { ++g_counted; };
  d.op.draw_hline = [](int, int, int, uint32_t) { ++g_counted; };
  d.op.fill_rect = [](int, int, int, int, uint32_t) { ++g_counted; };
  d.op.draw_rect = [](int, int, int, int, uint32_t) { ++g_counted; };
  return d;
}

struct SCENE {
  DRAW_INTERFACE* draw = nullptr;
  DRAW_INTERFACE counting{};
  std::vector<uint8_t> tiles;
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<uint16_t> colours;
  TANK_DESC desc{"t34"};
  std::vector<TURRET_UNIT*> tanks;
  std::vector<uint16_t> unit_ids;   // the map's unit layer with the tanks on it

  bool build() {
    draw = load_renderer();
    if (!draw) return false;
    g_draw_interface = draw;
    counting = counting_renderer(*draw);
    if (!load_demo_field(MAP, draw, tiles)) return false;
    g_game = GAME_STATE{};
    g_game.local_side_bit = 1;
    g_game.local_player = 0;
    random_set_states(1, 2);
    std::memset(g_map.fog, 0x11, sizeof g_map.fog);

    FIELD_VIEW& v = g_field_view;
    v.view_width = WIDTH;
    v.view_height = HEIGHT;
    v.camera_x = v.target_x = (-(MAP * 32) / 2 - WIDTH / 2 + (MAP * 32) / 2) & ~15;
    v.camera_y = v.target_y = ((((MAP * 32) / 2 + (MAP * 32) / 2) >> 1) - HEIGHT / 2) & ~7;
    v.bound_left = -MAP * 32, v.bound_right = MAP * 32, v.bound_top = 0, v.bound_bottom = MAP * 32;
    g_window_manager.screen_grid.columns = WIDTH / 16;
    g_window_manager.screen_grid.rows = HEIGHT / 8;
    dirty_grid_clear(&g_window_manager.screen_grid);
    reset_view_sprites();
    alloc_draw_list(DRAW_LIST_NODES);
    return make_tanks();
  }

  // The demo tank's pictures, hot tables and colours, and 200 tanks on a grid of the view.
  bool make_tanks() {
    pictures = demo_tank_pictures();
    for (size_t i = 0; i < pictures.size() && i < TANK_SPRITES; ++i)
      desc.graphics.sprites[i] = reinterpret_cast<RLE_SPRITE*>(pictures[i].data());
    const auto hot = demo_tank_hot_points();
    for (int t = 0; t < 3; ++t)
      for (int f = 0; f < 32; ++f) desc.graphics.hot[t][f] = {hot[size_t(32 * t + f)].first, hot[size_t(32 * t + f)].second};
    colours = demo_armour_colours(false);
    colours.resize(COLOURS_FADED);
    for (int i = 0; i < 256; ++i) colours[256 + size_t(i)] = colours[size_t(i)];
    desc.graphics.colours = colours.data();
    desc.graphics_loaded = 1;
    desc.health = 400;
    desc.selector = 16;
    desc.ammo1 = 40;
    desc.ammo2 = 400;
    std::snprintf(desc.display_name, sizeof desc.display_name, "t34");
    for (int j = 0; j < 15 && int(tanks.size()) < TANKS; ++j)
      for (int i = 0; i < 14 && int(tanks.size()) < TANKS; ++i) {
        const int d = 2 * (i - 7), s = MAP + 2 * (j - 7);
        auto* u = static_cast<TURRET_UNIT*>(create_unit(&desc, int(tanks.size()) % 2 ? 0 : 2));
        if (!u) return false;
        u->cell_x = int16_t((s + d) / 2);
        u->cell_y = int16_t((s - d) / 2);
        u->offset_x = u->offset_y = 16 << 8;
        u->facing = uint8_t(tanks.size() % 32);
        u->turret_facing = uint8_t((tanks.size() * 7) % 32);
        u->team_sight = 1;
        u->health = 400;
        u->link_cell();
        tanks.push_back(u);
      }
    unit_ids.assign(g_map.unit_ids, g_map.unit_ids + MAP * MAP);
    return true;
  }
};

SCENE& scene() {
  static SCENE s;
  static bool built = s.build();
  if (!built) std::abort();
  return s;
}

void full_frame() {
  field_redraw();
  draw_map_view();
}

// Every tank a pixel along x and its turret a step round, back and forth.
void move_tanks() {
  static int step = 1;
  step = -step;
  for (TURRET_UNIT* u : scene().tanks) {
    u->offset_x = int16_t(u->offset_x + step * 256);
    u->turret_facing = uint8_t((u->turret_facing + 1) & 31);
  }
}

// Puts the tanks on the map (or takes them off) and chooses the renderer.
void set_up(bool units, bool counting) {
  SCENE& s = scene();
  if (units)
    std::memcpy(g_map.unit_ids, s.unit_ids.data(), s.unit_ids.size() * sizeof s.unit_ids[0]);
  else
    std::memset(g_map.unit_ids, 0, sizeof(uint16_t) * MAP * MAP);
  g_draw_interface = counting ? &s.counting : s.draw;
}

// The frames in turns, each iteration one of every kind, so that a change of the machine's
// load touches all of them alike: the figures are ratios of sums over the same stretch.
enum : int { WITHOUT, STANDING, MOVING, WITHOUT_DOUBLE, STANDING_DOUBLE, MOVING_DOUBLE, KINDS };
void frame_of(int kind) {
  const bool units = kind != WITHOUT && kind != WITHOUT_DOUBLE;
  set_up(units, kind >= WITHOUT_DOUBLE);
  if (kind == MOVING || kind == MOVING_DOUBLE) move_tanks();
  full_frame();
}

void BM_UnitFrames(benchmark::State& state) {
  scene();
  for (int k = 0; k < KINDS; ++k) frame_of(k);   // warm: first shown frames, merges
  double ns[KINDS] = {};
  uint64_t allocations = 0, frames = 0;
  for (auto _ : state) {
    for (int k = 0; k < KINDS; ++k) {
      const uint64_t before = g_allocations.load();
      const auto t0 = CLOCK::now();
      frame_of(k);
      ns[k] += std::chrono::duration<double, std::nano>(CLOCK::now() - t0).count();
      allocations += g_allocations.load() - before;
    }
    ++frames;
  }
  set_up(true, false);
  const double n = double(frames ? frames : 1);
  state.counters["without_us"] = ns[WITHOUT] / n / 1000;
  state.counters["standing_us"] = ns[STANDING] / n / 1000;
  state.counters["moving_us"] = ns[MOVING] / n / 1000;
  state.counters["standing_x"] = ns[STANDING] / ns[WITHOUT];
  state.counters["moving_x"] = ns[MOVING] / ns[WITHOUT];
  state.counters["standing_tick_share"] = ns[STANDING] / n / 40e6;
  // The units' own work: the double's frame with them less the double's frame without,
  // as a share of the real frame; own_x also counts the view's own work.
  state.counters["standing_own_x"] = ns[STANDING_DOUBLE] / ns[STANDING];
  state.counters["moving_own_x"] = ns[MOVING_DOUBLE] / ns[MOVING];
  state.counters["standing_units_share"] = (ns[STANDING_DOUBLE] - ns[WITHOUT_DOUBLE]) / ns[STANDING];
  state.counters["moving_units_share"] = (ns[MOVING_DOUBLE] - ns[WITHOUT_DOUBLE]) / ns[MOVING];
  state.counters["allocs_per_frame"] = double(allocations) / (n * double(KINDS));
}
BENCHMARK(BM_UnitFrames)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// After a first frame, standing unselected tanks mark no cell: the refresh and queue
// steps of a second frame, counted on a clean grid.
void BM_StandingTanksMarkedCells(benchmark::State& state) {
  set_up(true, false);
  draw_map_view();
  double cells = 0;
  for (auto _ : state) {
    draw_map_view();
    dirty_grid_clear(&g_window_manager.screen_grid);
    field_collect_draw_items();
    int k = 0;
    for (int r = 0; r < HEIGHT / 8; ++r)
      for (int c = 0; c < WIDTH / 16; ++c) k += (g_window_manager.screen_grid.cells[r][c] & 0x18) != 0;
    cells = k;
    draw_list_pass1();
    draw_list_pass2();
  }
  state.counters["cells_marked"] = cells;
}
BENCHMARK(BM_StandingTanksMarkedCells)->Unit(benchmark::kMicrosecond);


// The air wings over the same field: 16 wings of 16 planes of every kind spread over the
// view at their height, each with its shadow (the demo plane's size), their screen areas
// refreshed and both drawn in the object pass; beside the same frame without them.
// Figure (BM_PlaneFrames, frames in turns): frame with planes at most 1.5 x without.
struct PLANE_SCENE {
  PLANE_DESC types[4] = {PLANE_DESC("bomber"), PLANE_DESC("spotter"), PLANE_DESC("transport"), PLANE_DESC("transport2")};
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<uint16_t> colours;

  // A plane of 24 x 10 pixels turned to its direction, or its shadow.
  static std::vector<uint8_t> plane_picture(int direction, bool shadow) {
    constexpr int side = 28;
    RleImage image;
    image.width = image.height = side;
    image.dx = image.dy = int16_t(-side / 2);
    image.index.assign(size_t(side) * side, 0);
    image.mask.assign(image.index.size(), 0);
    const double a = direction * 3.14159265358979 / 32, c = std::cos(a), sn = std::sin(a);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const double px = x - side / 2.0, py = (y - side / 2.0) * 2;
        const double u = px * c + py * sn, v = -px * sn + py * c;
        if (std::fabs(u) > 12 || std::fabs(v) > 5) continue;
        image.index[size_t(y) * side + x] = uint8_t(shadow ? 0 : 16 + (x + y) % 4);
        image.mask[size_t(y) * side + x] = 1;
      }
    return rle_encode(image, shadow ? RLE_TAG_SHADOW : RLE_TAG_OPAQUE);
  }

  void build() {
    for (int i = 0; i < 128; ++i) pictures.push_back(plane_picture(i % 64, i >= 64));
    colours = demo_armour_colours(false);
    colours.resize(COLOURS_PLAIN);
    for (int k = 0; k < 4; ++k) {
      PLANE_DESC& t = types[k];
      for (int i = 0; i < 128; ++i) t.sprites[i] = reinterpret_cast<RLE_SPRITE*>(pictures[size_t(i)].data());
      std::memcpy(t.colours, colours.data(), sizeof t.colours);
      t.graphics_loaded = 1;
      t.speed = 5.0f, t.turn = 0.05f, t.health = 200;
    }
    for (int player = 0; player < 3; ++player)
      for (int kind = 0; kind < 4; ++kind) {
        PLANE_SLOT& slot = g_players[player].planes[kind];
        slot = PLANE_SLOT{uint32_t(kind), &types[kind], 50, 1000, nullptr};
        add_planes(&slot, 64);
      }
    const FIELD_VIEW& v = g_field_view;
    for (int w = 0; w < 16; ++w) {
      const SUPPORT_POINT point = {ROUTE_TARGET, 4096, 4096};
      WING* wing = air_wing_launch(w % 3, w % 4, 16, 1, &point);
      if (!wing) std::abort();
      // Over the view: the planes of a wing in a row across it, the wings below each other.
      for (PLANE* p = wing->planes; p; p = p->next) {
        const int sx = v.camera_x + 32 + p->slot * 60, sy = v.camera_y + 200 + w * 34;   // picture point
        const int gy = sy + 192;                                                         // its ground row
        // Plane x = x - y and ground row = (x + y) / 2.
        p->x = float(gy + sx / 2.0f);
        p->y = float(gy - sx / 2.0f);
        p->heading = float(p->slot * 0.39f);
        p->last_hit_tick = 0;
      }
    }
  }
  ~PLANE_SCENE() {
    free_air_wings();
    for (PLANE_DESC& t : types) t.graphics_loaded = 0;
  }
};

// The wings off the list (the frame without them) or back on it.
void planes_shown(bool shown) {
  static WING* wings = nullptr;
  if (!shown && g_wings) wings = g_wings, g_wings = nullptr;
  if (shown && !g_wings) g_wings = wings;
}

void BM_PlaneFrames(benchmark::State& state) {
  scene();
  set_up(false, false);
  static PLANE_SCENE planes;
  static bool built = (planes.build(), true);
  (void)built;
  for (bool shown : {false, true}) planes_shown(shown), full_frame();   // warm
  double ns[2] = {};
  uint64_t allocations = 0, frames = 0;
  for (auto _ : state) {
    for (int shown = 0; shown < 2; ++shown) {
      planes_shown(shown != 0);
      const uint64_t before = g_allocations.load();
      const auto t0 = CLOCK::now();
      full_frame();
      ns[shown] += std::chrono::duration<double, std::nano>(CLOCK::now() - t0).count();
      allocations += g_allocations.load() - before;
    }
    ++frames;
  }
  planes_shown(true);
  const double n = double(frames ? frames : 1);
  state.counters["without_us"] = ns[0] / n / 1000;
  state.counters["planes_us"] = ns[1] / n / 1000;
  state.counters["planes_x"] = ns[1] / ns[0];
  state.counters["planes_tick_share"] = ns[1] / n / 40e6;
  state.counters["allocs_per_frame"] = double(allocations) / (2 * n);
}
BENCHMARK(BM_PlaneFrames)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
