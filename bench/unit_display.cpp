// The units' display on the 256 x 256 demo mission at the start camera, one core, through
// the real 1024x768 renderer library: a field frame (terrain repainted, object pass) with
// 200 of the demo's tanks in view, standing and moving, beside the same frame without
// units; the same frames through a counting renderer double (the units' own work, no
// pixels); the cells that 200 standing, unselected tanks mark after their first frame;
// and the same field with 256 planes of the air wings and their shadows; then 1000 units
// of every class in one view (BM_AllClassesFrames, below).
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
#include "bench/memcpy_baseline.h"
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
#include "tools/mkdemo/units/demo_armour_pictures.h"
#include "tools/mkdemo/pictures/demo_land.h"
#include "tools/mkdemo/missions/demo_mission.h"
#include "tools/mkdemo/pictures/demo_pictures.h"
#include "units/classes/unit_classes.h"
#include "units/unit_draw_seam.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/descriptions/units/light_desc.h"
#include "world/descriptions/units/soldier_desc.h"
#include "units/unit_services.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/land/terrain_tiles.h"
#include "world/map/map_state.h"
#include "world/view/map_view.h"
#include "world/view/row_draw_list.h"
#include "world/view/view_sprites.h"
#include "tools/rle/rle_codec.h"
#include "units/air/air.h"
#include "engine/files/rs2_writer.h"
#include "engine/files/tokenizer.h"
#include "engine/files/vfs.h"
#include "units/classes/house_unit.h"
#include "units/unit_table.h"
#include "world/descriptions/desc_collections.h"
#include "world/land/buildings/building_sites.h"
#include "world/land/buildings/houses_writer.h"
#include "world/land/land_registry.h"
#include <filesystem>
#include <fstream>
#include <unistd.h>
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
  d.op.present_rect = [](int, int, int, int) { ++g_counted; };
  d.op.present_fogged = [](int, int, int, int) { ++g_counted; };
  d.op.lock_primary = [] { return ++g_counted, 1; };
  d.op.unlock_primary = [] { ++g_counted; };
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


// ---- every class ----
// 1000 units of every class in one view of the same field: tanks, carriers, anti-aircraft
// vehicles, self-propelled guns, the four trucks (the engineer trucks with their workers,
// the van and the command car loaded), crewed anti-tank guns, howitzers and anti-aircraft
// guns, emplacements, soldiers, falling paratroopers, crates and four houses on building
// sites of the map (own and foreign, garrisoned); every class's pictures are the demo tank's
// (cycled); soldiers, crews, canopies and flashes are blobs of their sizes. Frames as the game draws them: the map view's object
// pass with no terrain repaint, then the compositor's copy of the marked cells. Kinds:
// nothing changed, all moving a pixel, all selected (bars drawn), a hundred firing.
// Figures (BM_AllClassesFrames): each kind as a multiple of the memcpy baseline and as a
// share of the tick (nothing changed at most 10 x, all moving at most 100 x), beside the
// frame without the units; the units' own work as the same frame through the counting
// double, less the double's frame without them, over the real frame (at most a tenth);
// the double's whole frame over the real one; the shares of refresh, queue, restore, layer walks and present, measured in an
// extra timed frame of each kind (a clock read per call); allocations per frame (0).
struct ALL_SCENE {
  template <class D>
  struct DESC : D {
    const char* keyword;
    DESC(const char* name, const char* kw) : D(name), keyword(kw) {
      std::snprintf(this->display_name, sizeof this->display_name, "%s", name);
      this->health = 400;
      this->selector = 16;
      this->ammo1 = 40;
      this->ammo2 = 400;
      this->graphics_loaded = 1;
    }
    UNIT* make_unit() override { return unit_object_create(keyword, this->display_name); }
    int load_graphics() override { return 1; }
  };

  std::vector<RLE_SPRITE*> tank_pictures;   // the demo tank's 288
  std::vector<std::pair<int32_t, int32_t>> hot;
  std::vector<uint16_t> colours;
  std::vector<uint16_t> soldier_colours;
  std::vector<std::vector<uint8_t>> blobs;   // soldier, canopy and flash pictures
  std::vector<RLE_SPRITE*> soldier_frames;   // 80 sets of 4
  std::vector<RLE_SPRITE*> canopies;
  RLE_SPRITE* flash_frames[128] = {};
  ANI_FILE flash{};
  ANIMAT_DESC flash_desc{"flash"};

  DESC<TANK_DESC> tank{"tank", "tank"};
  DESC<APC_DESC> apc{"apc", "apc"};
  DESC<MZENIT_DESC> mzenit{"mzenit", "mzenit"};
  DESC<SAMO_DESC> samo{"samo", "samo"};
  DESC<FURG_DESC> furg{"furg", "furg"};
  DESC<GRUZ_DESC> gruz{"gruz", "gruz"};
  DESC<JEEP_DESC> jeep{"jeep", "jeep"};
  DESC<KATYA_DESC> katya{"katya", "katya"};
  DESC<ATG_DESC> atg{"atg", "atg"};
  DESC<GAUB_DESC> gaub{"gaub", "gaub"};
  DESC<SZENIT_DESC> szenit{"szenit", "szenit"};
  DESC<MACHINE_DESC> machine{"machine", "machine"};
  DESC<GUNER_DESC> rifle{"rifle", "guner"};
  DESC<PARA_DESC> para{"para", "para"};
  DESC<CRATE_DESC> crate{"crate", "crate"};

  std::vector<UNIT*> units;
  std::vector<UNIT*> firing;   // the hundred that fire
  // The hundred as their classes, found once: the frames' own changes stay out of the timing.
  struct FIRING {
    MZENIT_UNIT* mzenit;
    ARMOUR_UNIT* armour;
    GUN_UNIT* gun;
    MACHINE_UNIT* machine;
  };
  std::vector<FIRING> firing_as;
  std::vector<uint16_t> unit_ids;

  RLE_SPRITE* picture(int i) { return tank_pictures[size_t(i) % tank_pictures.size()]; }
  template <size_t N>
  void fill(RLE_SPRITE* (&table)[N]) {
    for (size_t i = 0; i < N; ++i) table[i] = picture(int(i));
  }
  void fill_hot(HOT_POINT* table, int n) {
    for (int i = 0; i < n; ++i) table[i] = {hot[size_t(i) % hot.size()].first, hot[size_t(i) % hot.size()].second};
  }

  bool build() {
    SCENE& base = scene();
    for (auto& p : base.pictures) tank_pictures.push_back(reinterpret_cast<RLE_SPRITE*>(p.data()));
    if (tank_pictures.empty()) return false;
    hot = demo_tank_hot_points();
    colours = base.colours;
    soldier_colours.assign(SOLDIER_COLOUR_BYTES / 2, 0);
    for (size_t i = 0; i < soldier_colours.size(); ++i) soldier_colours[i] = colours[i % 256];
    g_soldier_colours = soldier_colours.data();
    // A soldier 12 x 24 standing on its point (four frames), a canopy 24 x 16, a flash 8 x 6.
    for (int f = 0; f < 4; ++f) blobs.push_back(demo_blob(12 + f % 2, 24, 24, 40, RLE_BLEND));
    blobs.push_back(demo_blob(24, 16, 16, 40, RLE_BLEND));
    blobs.push_back(demo_blob(24, 8, 0, 40, RLE_SHADOW));
    blobs.push_back(demo_blob(8, 6, 3, 40, RLE_BLEND));
    const auto blob = [this](size_t i) { return reinterpret_cast<RLE_SPRITE*>(blobs[i].data()); };
    for (int i = 0; i < 128; ++i) flash_frames[i] = blob(6);
    flash.frames = flash_frames;
    flash.frame_count = 128;
    flash.groups = 32;
    flash.frames_per_group = 4;
    flash.speed = 1024;
    flash.ticks_per_loop = 4;
    flash.dirty_bits = 2;
    flash.header_read = 1;
    flash.palette = colours.data();
    flash.draw_routine = [](int x, int y, int depth, const void* p, const RLE_SPRITE* s) {
      g_draw_interface->op.blit_sprite_blend_depth(x, y, depth, static_cast<const uint16_t*>(p), s);
    };
    flash_desc.file_count = 1;
    flash_desc.files[0] = &flash;

    for (TANK_DESC* d : {static_cast<TANK_DESC*>(&tank), static_cast<TANK_DESC*>(&apc), static_cast<TANK_DESC*>(&mzenit)}) {
      for (uint32_t i = 0; i < TANK_SPRITES; ++i) d->graphics.sprites[i] = picture(int(i));
      for (int t = 0; t < 3; ++t) fill_hot(d->graphics.hot[t], 32);
      d->graphics.colours = colours.data();
      d->weapons[0].animation = d->weapons[1].animation = &flash_desc;
    }
    apc.stock = 8;
    fill_hot(mzenit.air_hot, 256);
    mzenit.air_weapon.animation = &flash_desc;
    fill(samo.sprites);
    std::memcpy(samo.colours, colours.data(), sizeof samo.colours);
    fill_hot(samo.hot[0], 32);
    fill_hot(samo.hot[1], 32);
    samo.weapons[0].animation = samo.weapons[1].animation = &flash_desc;
    fill(furg.graphics.sprites);
    furg.graphics.colours = colours.data();
    furg.stock = 10;
    fill(gruz.sprites);
    std::memcpy(gruz.colours, colours.data(), sizeof gruz.colours);
    gruz.crew = &rifle;
    fill(jeep.graphics.sprites);
    jeep.graphics.colours = colours.data();
    fill_hot(jeep.graphics.hot, 128);
    jeep.stock = 4;
    fill(katya.sprites);
    std::memcpy(katya.colours, colours.data(), sizeof katya.colours);
    for (TOWGUN_DESC* d : {static_cast<TOWGUN_DESC*>(&atg), static_cast<TOWGUN_DESC*>(&gaub), static_cast<TOWGUN_DESC*>(&szenit)}) {
      fill(d->sprites);
      std::memcpy(d->colours, colours.data(), sizeof d->colours);
      for (int t = 0; t < 3; ++t) fill_hot(d->hot[t], 32);
      d->crew = &rifle;
      d->weapon.animation = &flash_desc;
    }
    fill(szenit.own_sprites);
    fill_hot(szenit.air_hot, 128);
    szenit.air_weapon.animation = &flash_desc;
    fill(machine.sprites);
    std::memcpy(machine.colours, colours.data(), sizeof machine.colours);
    fill_hot(machine.hot[0], 32);
    fill_hot(machine.hot[1], 32);
    machine.crew = &rifle;
    machine.weapon.animation = &flash_desc;
    for (int g = 0; g < SOLDIER_GROUPS; ++g)
      for (int f = 0; f < 4; ++f) soldier_frames.push_back(blob(size_t(f)));
    for (int g = 0; g < SOLDIER_GROUPS; ++g) {
      rifle.graphics.counts[g] = 4;
      rifle.graphics.groups[g] = &soldier_frames[size_t(g) * 4];
    }
    rifle.health = 100;
    rifle.selector = 8;
    rifle.weapons[0].animation = &flash_desc;
    canopies = {blob(4), blob(4), blob(5), blob(5)};
    para.crew = &rifle;
    para.pictures.frames = 2;
    para.pictures.block = canopies.data();
    crate.crew = &rifle;
    crate.health = 10;
    crate.selector = 8;
    return place();
  }

  UNIT* add(UNIT_DESC* d, int cx, int cy, int sub_x, int sub_y) {
    UNIT* u = create_unit(d, int(units.size()) % 2 ? 0 : 2);
    if (!u) return nullptr;
    u->cell_x = int16_t(cx);
    u->cell_y = int16_t(cy);
    u->offset_x = int16_t(sub_x << 8);
    u->offset_y = int16_t(sub_y << 8);
    u->team_sight = 1;
    u->health = d->health;
    u->link_cell();
    units.push_back(u);
    return u;
  }

  void man(CREW_RECORD& c) {
    c.snapshot.description = &rifle;
    c.snapshot.health = 80;
  }

  // Four houses on sites of a kind with four places (its file written to a folder of its
  // own), two own and two foreign, each with three occupants.
  static constexpr int HOUSES = 4;
  std::filesystem::path house_folder;
  bool place_houses_of_kind() {
    house_folder = std::filesystem::temp_directory_path() / ("unit_display_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(house_folder);
    HOUSE_RECORD_FIELDS h;
    h.footprint.assign(196, 0);
    for (int r = 4; r < 10; ++r)
      for (int c = 4; c < 10; ++c) h.footprint[size_t(r) * 14 + size_t(c)] = 0x40;
    h.open_state = 2;
    h.destroyed_state = 4;
    h.centre_x = 2;
    h.values[1] = 40;   // the bar's width
    const int fire[4][2] = {{40, 16}, {16, 40}, {-8, 16}, {16, -8}};
    for (int p = 0; p < 4; ++p)
      h.places.push_back({uint8_t(p), uint8_t(fire[p][0]), uint8_t(fire[p][0] >> 8), uint8_t(fire[p][1]),
                          uint8_t(fire[p][1] >> 8), 0, 0, 0, 0});
    std::string error;
    std::vector<uint8_t> file;
    if (!rs2_encode({house_record_encode(h)}, file, error)) return false;
    std::ofstream(house_folder / "houses.rs2", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    if (!vfs_mount_dir(house_folder.string().c_str()) || !alloc_map_objects(400)) return false;
    std::memset(g_map.buildings, 0, sizeof g_map.buildings);
    ::DESC* house = desc_create<HOUSE_DESC>("unit %s", "house");
    house->collection = &g_units;
    house->next = g_units.first;
    g_units.first = house;
    LAND_BASE* dom = g_land_registry[LAND_KIND_DOM];
    for (int k = 0; k < HOUSES; ++k) {
      const int cx = MAP / 2 - 6 + 4 * k, cy = MAP / 2 + 2 - 4 * k;
      const uint8_t r[8] = {uint8_t(cx * 32), uint8_t(cx * 32 >> 8), uint8_t(cy * 32), uint8_t(cy * 32 >> 8),
                            LAND_KIND_DOM, 0, 0, 0};
      if (dom->place_file_record(r, 0xF) == MAP_NO_RECORD) return false;
    }
    if (dom->load_graphics() != 1) return false;
    for (const auto& [key, values] : {std::pair{"hp", "40 30 20 10"}, {"unloadhp", "25"}, {"name", "Barn"}}) {
      LINE_TOKENIZER tokens;
      tokenizer_init(&tokens);
      tokenize_line(&tokens, values);
      if (dom->parse_object_line(key, &tokens, 0) != 1) return false;
    }
    place_houses();
    std::filesystem::remove_all(house_folder);   // read whole by now
    for (int k = 0; k < HOUSES; ++k) {
      auto* u = static_cast<HOUSE_UNIT*>(house_site_unit(k));
      if (!u) return false;
      u->put_on_map();
      u->team_sight = 1;
      u->spotted_by = u->known_garrison = 1;
      transfer_unit(u, k < 2 ? 0 : 2);
      for (int p = 0; p < 3; ++p) {
        u->places[p].description = &rifle;
        u->places[p].health = 80;
        u->places[p].ammunition[0] = 20;
      }
      units.push_back(u);
    }
    return true;
  }

  // The 1000 on the view's cells: two to a cell, soldiers four; the houses on their sites.
  bool place() {
    std::memset(g_map.unit_ids, 0, sizeof(uint16_t) * MAP * MAP);
    if (!place_houses_of_kind()) return false;
    struct KIND {
      UNIT_DESC* desc;
      int count;
      int per_cell;
    } kinds[] = {{&tank, 60, 2},  {&apc, 40, 2},     {&mzenit, 60, 2}, {&samo, 60, 2},  {&furg, 60, 2},
                 {&gruz, 60, 2},  {&jeep, 60, 2},    {&katya, 60, 2},  {&atg, 70, 2},   {&gaub, 40, 2},
                 {&szenit, 60, 2}, {&machine, 60, 2}, {&rifle, 240 - HOUSES, 4}, {&para, 20, 2}, {&crate, 50, 2}};
    // The view's cells row by row (plane rows 1 apart, columns 2 apart) round its middle.
    std::vector<std::pair<int, int>> cells;
    for (int j = -22; j <= 21; ++j)
      for (int i = -7; i <= 6; ++i) {
        const int d = 2 * i + (j & 1), s = MAP + j;   // cell x - y, cell x + y
        cells.push_back({(s + d) / 2, (s - d) / 2});
      }
    size_t next = 0;
    for (const KIND& k : kinds)
      for (int n = 0; n < k.count; n += k.per_cell) {
        if (next >= cells.size()) return false;
        const auto [cx, cy] = cells[next++];
        for (int q = 0; q < k.per_cell && n + q < k.count; ++q) {
          UNIT* u = add(k.desc, cx, cy, q & 1 ? 24 : 8, q & 2 ? 24 : 8);
          if (!u) return false;
          dress(u);
        }
      }
    unit_ids.assign(g_map.unit_ids, g_map.unit_ids + MAP * MAP);
    std::memcpy(g_map.unit_ids, scene().unit_ids.data(), scene().unit_ids.size() * sizeof scene().unit_ids[0]);
    // The hundred that fire: every fourth unit of the classes with weapons of their own.
    int candidates = 0;
    for (UNIT* u : units)
      if ((dynamic_cast<TURRET_UNIT*>(u) || dynamic_cast<SAMO_UNIT*>(u) || dynamic_cast<GUN_UNIT*>(u) ||
           dynamic_cast<MACHINE_UNIT*>(u)) &&
          candidates++ % 4 == 0 && firing.size() < 100)
        firing.push_back(u);
    for (UNIT* u : firing)
      firing_as.push_back({dynamic_cast<MZENIT_UNIT*>(u), dynamic_cast<ARMOUR_UNIT*>(u), dynamic_cast<GUN_UNIT*>(u),
                           dynamic_cast<MACHINE_UNIT*>(u)});
    return units.size() == 1000 && firing.size() == 100;
  }

  // Each class's state: facings, crews, loads, workers, falls.
  void dress(UNIT* u) {
    const uint8_t f = uint8_t(units.size() * 7 % 32);
    if (auto* m = dynamic_cast<MOVING_UNIT*>(u)) m->facing = f;
    if (auto* t = dynamic_cast<TURRET_UNIT*>(u)) t->turret_facing = uint8_t((f * 3) & 31);
    if (auto* g = dynamic_cast<GUN_UNIT*>(u)) {
      g->facing = f;
      g->barrel_facing = uint8_t((f + 3) & 31);
      man(g->crew[0]);
      man(g->crew[1]);
    }
    if (auto* m = dynamic_cast<MACHINE_UNIT*>(u)) {
      m->gun_facing = f;
      man(m->crew[0]);
    }
    if (auto* g = dynamic_cast<GRUZ_UNIT*>(u))
      for (int i = 0; i < 2; ++i) {
        g->worker_anim[i][0] = 1;
        g->worker_anim[i][1] = uint8_t(64 * i);
        g->worker_offset[i][0] = int16_t(12 - 24 * i);
        g->worker_offset[i][1] = 10;
        g->worker_direction[i] = uint8_t(i * 3);
      }
    if (auto* v = dynamic_cast<FURG_UNIT*>(u)) {
      for (int i = 0; i < 6; ++i) v->passengers[i].description = &rifle;
      v->passenger_count = 6;
    }
    if (auto* j = dynamic_cast<JEEP_UNIT*>(u)) {
      for (int i = 0; i < 3; ++i) j->passengers[i].description = &rifle;
      j->passenger_count = 3;
    }
    if (auto* s = dynamic_cast<GUNER_UNIT*>(u)) {
      s->heading = uint8_t(f & 7);
      s->quarter = uint8_t(units.size() & 3);
      s->anim_phase = uint8_t(f * 8);
    }
    if (auto* p = dynamic_cast<PARA_UNIT*>(u)) {
      p->landing.description = &rifle;
      p->fall_height = 60u << 8;
      p->facing = uint8_t(f & 7);
    }
    if (auto* c = dynamic_cast<CRATE_UNIT*>(u)) c->facing = uint8_t(f & 7);
  }

  // One step of the kind's change before its frame.
  void move_all() {
    static int step = 1;
    step = -step;
    for (UNIT* u : units) u->offset_x = int16_t(u->offset_x + step * 256);
  }
  void select_all(bool on) {
    for (UNIT* u : units) u->flags = uint16_t(on ? u->flags | UF_SELECTED : u->flags & ~UF_SELECTED);
  }
  // The hundred fire in turns: each one's timers restart every fourth frame, so that every
  // frame shows a hundred flashes at some age.
  void fire() {
    static uint32_t frame = 0;
    ++frame;
    for (size_t i = 0; i < firing_as.size(); ++i) {
      const uint8_t t = uint8_t(32 - (frame + i) % 4);
      const FIRING& f = firing_as[i];
      if (f.mzenit) f.mzenit->air_engaged = uint8_t(i & 1);
      if (f.armour) f.armour->flash_timers[0] = f.armour->flash_timers[1] = t;
      if (f.gun) f.gun->fire_anim = t;
      if (f.machine) f.machine->flash_timer = t;
    }
  }
  void hold_fire() {
    for (const FIRING& f : firing_as) {
      if (f.armour) f.armour->flash_timers[0] = f.armour->flash_timers[1] = 0;
      if (f.gun) f.gun->fire_anim = 0;
      if (f.machine) f.machine->flash_timer = 0;
    }
  }
};

ALL_SCENE& all_scene() {
  static ALL_SCENE s;
  static bool built = s.build();
  if (!built) std::abort();
  return s;
}

// The phases of a timed frame.
enum : int { PHASE_REFRESH, PHASE_QUEUE, PHASE_RESTORE, PHASE_LAYERS, PHASE_PRESENT, PHASES };
double g_phase_ns[PHASES] = {};
const DRAW_INTERFACE* g_timed_real = nullptr;

template <int PHASE, class F>
void timed(F&& f) {
  const auto t0 = CLOCK::now();
  f();
  g_phase_ns[PHASE] += std::chrono::duration<double, std::nano>(CLOCK::now() - t0).count();
}

// The real renderer with the restore and present operations timed.
DRAW_INTERFACE timing_renderer(const DRAW_INTERFACE& real) {
  g_timed_real = &real;
  DRAW_INTERFACE d = real;
  d.op.restore_from_back = [](int x, int y, int w, int h) {
    timed<PHASE_RESTORE>([&] { g_timed_real->op.restore_from_back(x, y, w, h); });
  };
  d.op.clear_depth_flag = [](int x, int y, int w, int h) {
    timed<PHASE_RESTORE>([&] { g_timed_real->op.clear_depth_flag(x, y, w, h); });
  };
  d.op.present_rect = [](int x, int y, int w, int h) {
    timed<PHASE_PRESENT>([&] { g_timed_real->op.present_rect(x, y, w, h); });
  };
  d.op.present_fogged = [](int l, int t, int r, int b) {
    timed<PHASE_PRESENT>([&] { g_timed_real->op.present_fogged(l, t, r, b); });
  };
  return d;
}

void draw_layer_of(UNIT* u, int pass, const DRAW_RECORD* node) {
  switch (pass) {
    case 0: u->draw_layer_0(node); break;
    case 1: u->draw_layer_1(node); break;
    case 2: u->draw_layer_2(node); break;
    case 3: u->draw_layer_3(node); break;
    case 4: u->draw_layer_4(node); break;
    default: u->draw_layer_5(node); break;
  }
}

const UNIT_DRAW_DOUBLES* timing_doubles() {
  static UNIT_DRAW_DOUBLES d = [] {
    UNIT_DRAW_DOUBLES t{};
    t.refresh_screen_area = [](UNIT* u) { timed<PHASE_REFRESH>([u] { u->refresh_screen_area(); }); };
    t.queue_draw = [](UNIT* u) { timed<PHASE_QUEUE>([u] { u->queue_draw(); }); };
    t.draw_layer = [](UNIT* u, int pass, const DRAW_RECORD* node) {
      timed<PHASE_LAYERS>([&] { draw_layer_of(u, pass, node); });
    };
    return t;
  }();
  return &d;
}

enum : int { ALL_EMPTY, ALL_STILL, ALL_MOVING, ALL_SELECTED, ALL_FIRING, ALL_KINDS };
const char* const ALL_NAMES[ALL_KINDS] = {"empty", "still", "moving", "selected", "firing"};

void all_frame(int kind, DRAW_INTERFACE* draw) {
  ALL_SCENE& s = all_scene();
  planes_shown(false);   // the plane frames' wings stay off these frames
  if (kind == ALL_EMPTY)
    std::memset(g_map.unit_ids, 0, s.unit_ids.size() * sizeof s.unit_ids[0]);
  else
    std::memcpy(g_map.unit_ids, s.unit_ids.data(), s.unit_ids.size() * sizeof s.unit_ids[0]);
  s.select_all(kind == ALL_SELECTED);
  if (kind == ALL_FIRING)
    s.fire();
  else
    s.hold_fire();
  if (kind == ALL_MOVING) s.move_all();
  g_draw_interface = draw;
  draw_map_view();
  // As the screen frame copies: under one lock of the primary (no wait for the blank).
  if (draw->op.lock_primary && draw->op.lock_primary()) {
    screen_copy_cells();
    draw->op.unlock_primary();
  }
}

void BM_AllClassesFrames(benchmark::State& state) {
  SCENE& base = scene();
  ALL_SCENE& s = all_scene();
  static DRAW_INTERFACE timing = timing_renderer(*base.draw);
  const double memcpy_ns = frame_memcpy_seconds() * 1e9;
  // Warm: every kind once, both renderers, so that the first shown frames are behind.
  for (int k = 0; k < ALL_KINDS; ++k) all_frame(k, base.draw), all_frame(k, &base.counting), all_frame(k, base.draw);
  double real_ns[ALL_KINDS] = {}, double_ns[ALL_KINDS] = {}, phase_ns[ALL_KINDS][PHASES] = {}, timed_ns[ALL_KINDS] = {};
  uint64_t allocations = 0, frames = 0;
  for (auto _ : state) {
    for (int k = 0; k < ALL_KINDS; ++k) {
      // The same frame twice before each measured one: a kind's frame follows its own.
      all_frame(k, base.draw);
      const uint64_t before = g_allocations.load();
      auto t0 = CLOCK::now();
      all_frame(k, base.draw);
      real_ns[k] += std::chrono::duration<double, std::nano>(CLOCK::now() - t0).count();
      allocations += g_allocations.load() - before;
      all_frame(k, &base.counting);
      t0 = CLOCK::now();
      all_frame(k, &base.counting);
      double_ns[k] += std::chrono::duration<double, std::nano>(CLOCK::now() - t0).count();
      all_frame(k, base.draw);
      std::fill(std::begin(g_phase_ns), std::end(g_phase_ns), 0.0);
      set_unit_draw_doubles(timing_doubles());
      t0 = CLOCK::now();
      all_frame(k, &timing);
      timed_ns[k] += std::chrono::duration<double, std::nano>(CLOCK::now() - t0).count();
      set_unit_draw_doubles(nullptr);
      for (int p = 0; p < PHASES; ++p) phase_ns[k][p] += g_phase_ns[p];
    }
    ++frames;
  }
  s.select_all(false);
  s.hold_fire();
  set_up(true, false);
  const double n = double(frames ? frames : 1);
  static const char* const PHASE_NAMES[PHASES] = {"refresh", "queue", "restore", "layers", "present"};
  for (int k = 0; k < ALL_KINDS; ++k) {
    const std::string name = ALL_NAMES[k];
    state.counters[name + "_us"] = real_ns[k] / n / 1000;
    state.counters[name + "_x_memcpy"] = real_ns[k] / n / memcpy_ns;
    state.counters[name + "_tick_pct"] = 100.0 * real_ns[k] / n / (GAME_TICK_SECONDS * 1e9);
    state.counters[name + "_double_x"] = double_ns[k] / real_ns[k];
    // The units' own work: the double's frame less the double's frame without them.
    if (k != ALL_EMPTY) state.counters[name + "_units_share"] = (double_ns[k] - double_ns[ALL_EMPTY]) / real_ns[k];
    for (int p = 0; p < PHASES; ++p) state.counters[name + "_" + PHASE_NAMES[p] + "_pct"] = 100.0 * phase_ns[k][p] / timed_ns[k];
  }
  state.counters["memcpy_us"] = memcpy_ns / 1000;
  state.counters["units"] = double(s.units.size());
  state.counters["allocs_per_frame"] = double(allocations) / (n * double(ALL_KINDS));
}
BENCHMARK(BM_AllClassesFrames)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// After a still frame, the cells each class's units mark in the next one (refresh and
// queue on a clean grid): none but the paratroopers', which repaint every frame.
void BM_AllClassesMarkedCells(benchmark::State& state) {
  SCENE& base = scene();
  ALL_SCENE& s = all_scene();
  std::map<std::string, double> cells;
  for (auto _ : state) {
    all_frame(ALL_STILL, base.draw);
    all_frame(ALL_STILL, base.draw);
    cells.clear();
    for (UNIT* u : s.units) {
      dirty_grid_clear(&g_window_manager.screen_grid);
      u->refresh_screen_area();
      u->queue_draw();
      int k = 0;
      for (int r = 0; r < HEIGHT / 8; ++r)
        for (int c = 0; c < WIDTH / 16; ++c) k += (g_window_manager.screen_grid.cells[r][c] & 0x18) != 0;
      cells[u->description->name] += k;
    }
    free_draw_list();
    alloc_draw_list(DRAW_LIST_NODES);
    dirty_grid_clear(&g_window_manager.screen_grid);
    field_redraw();
  }
  for (const auto& [name, k] : cells) state.counters[name + "_cells"] = k;
  // The presented area of a still frame, in cells.
  static DRAW_INTERFACE area = *base.draw;
  static double presented = 0, calls = 0;
  area.op.present_rect = [](int, int, int w, int h) { presented += double(w) * h / 128, ++calls; };
  area.op.present_fogged = [](int l, int t, int r, int b) { presented += double(r - l + 1) * (b - t + 1) / 128, ++calls; };
  all_frame(ALL_STILL, base.draw);
  all_frame(ALL_STILL, base.draw);
  presented = calls = 0;
  all_frame(ALL_STILL, &area);
  state.counters["still_presented_cells"] = presented;
  state.counters["still_present_calls"] = calls;
  set_up(true, false);
}
BENCHMARK(BM_AllClassesMarkedCells)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
