// Saving and loading the 256 x 256 demo mission at its fullest: its start units and test
// units to 1000, every shot and effect in use, 64 phrases. A save (the body written and
// packed at level 1 into its file) against zlib's level-1 packing of the same bytes in
// memory in the same run (goal: at most 1.5 times, and under half the 40 ms tick); a load
// of the body's sections and passes without the session's graphics (goal: under the
// tick); and the unit section of 10 000 units read against one of 1000 (goal: at most 12
// times, no quadratic step). Then the unit section on the demo with 1000 more units of
// every class in it: units_save into memory against zlib level 1 over the same bytes (goal:
// at most twice), units_load with its relocation and the occupancy recount, and the world
// hash over the written blocks (goal: a tenth of the tick). Wall and thread CPU time, the
// median of several runs.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/module_protocol.h"
#include "engine/module/memory.h"
#include "engine/net/net_driver.h"
#include "game/save/relocator.h"
#include "game/save/save_sections.h"
#include "game/savegame.h"
#include "game/world_hash.h"
#include "platform/system/texts.h"
#include "renderer/draw_interface.h"
#include "tools/mkdemo/demo_set.h"
#include "units/air/air.h"
#include "units/unit_occupancy.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/shot_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/map/map_state.h"
#include "world/players/phrases.h"
#include "world/players/players.h"

MODULE_EXPORT int KorModule_Init(LAUNCH_PROFILE* profile);
MODULE_EXPORT int KorModule_Done();

namespace {

namespace fs = std::filesystem;
constexpr double TICK_MS = 40.0;
constexpr int RUNS = 7;

double clock_ms(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
struct TIMES {
  double wall, thread;
};
template <class F>
TIMES median_of(F run) {
  std::vector<double> wall, thread;
  for (int i = 0; i < RUNS; ++i) {
    const double w = clock_ms(CLOCK_MONOTONIC), t = clock_ms(CLOCK_THREAD_CPUTIME_ID);
    run();
    wall.push_back(clock_ms(CLOCK_MONOTONIC) - w);
    thread.push_back(clock_ms(CLOCK_THREAD_CPUTIME_ID) - t);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(thread.begin(), thread.end());
  return {wall[RUNS / 2], thread[RUNS / 2]};
}

uint32_t fixed_clock() { return 90000; }

DRAW_INTERFACE* quiet_draw() {
  static DRAW_INTERFACE draw{};
  draw.width = 1024;
  draw.height = 768;
  draw.op.reset_screen_clip = [] {};
  draw.op.set_display_mode = [](int, int) { return 1; };
  draw.op.release_primary = [] {};
  draw.op.blit_sprite_mask_to = [](int, int, const RLE_SPRITE*, uint32_t, const BLIT_TARGET*, uint8_t*) {};
  draw.op.lock_primary = [] { return 1; };
  draw.op.unlock_primary = [] {};
  draw.op.convert_pixels_keyed = [](const uint16_t* from, uint16_t* to, int n) {
    if (from != to) std::memmove(to, from, size_t(n) * 2);
  };
  draw.op.fill_rect = [](int, int, int, int, uint32_t) {};
  draw.op.present_rect = [](int, int, int, int) {};
  draw.op.blit_sprite = [](int, int, const uint16_t*, const RLE_SPRITE*) {};
  return &draw;
}

fs::path write_demo() {
  const fs::path folder = fs::temp_directory_path() / ("tolvar-bench-save-" + std::to_string(getpid()));
  fs::remove_all(folder);
  std::string error;
  if (!demo_write_set(folder.string(), TOLVAR_SOURCE_DIR, error)) return {};
  for (const char* sub : {"XCHNG/TOGAME", "XCHNG/FROMGAME", "XCHNG/TMPGAME", "saves"}) fs::create_directories(folder / sub);
  for (const auto& entry : fs::directory_iterator(folder / DEMO_MISSION_256))
    fs::copy_file(entry.path(), folder / "XCHNG" / "TOGAME" / entry.path().filename(),
                  fs::copy_options::overwrite_existing);
  return folder;
}

// The demo set written into a folder of its own, run from there headless with the fixed
// clock, and removed at the end.
struct DEMO_SESSION {
  fs::path folder = write_demo(), saved_dir = fs::current_path();
  LAUNCH_APP app{};
  MODULE_CONTEXT context{};
  LAUNCH_PROFILE profile{};
  DEMO_SESSION() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (folder.empty()) return;
    fs::current_path(folder);
    app.active = 1;
    context.texts = plat_load_text_library("texts/english.txt");
    context.draw = quiet_draw();
    std::snprintf(profile.ini_path, sizeof profile.ini_path, "%s", (folder / "PolTest.ini").string().c_str());
    profile.app = &app;
    profile.context = &context;
    net_set_clock(fixed_clock);
  }
  ~DEMO_SESSION() {
    if (folder.empty()) return;
    net_set_clock(nullptr);
    fs::current_path(saved_dir);
    plat_free_text_library(context.texts);
    fs::remove_all(folder);
  }
  bool ok() const { return !folder.empty(); }
};


int unit_count() {
  int n = 0;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) ++n;
  return n;
}

// Test units of every player on a grid until the list holds n.
void add_units(int n) {
  const char* types[] = {"engineer", "katya", "t34", "rifle"};
  for (int i = 0; unit_count() < n && i < 200000; ++i) {
    UNIT* u = create_unit_by_name(types[i % 4], i % 13);
    if (!u) continue;
    const int x = 8 + (i * 3) % 240, y = 8 + (i * 3 / 240 * 2) % 240;
    const PLACEMENT_RECORD r{0, 0, 100, 0, {10, 10}, x * 32 + 16, y * 32 + 16, 0};
    place(u, &r);
    put_on_map(u);
  }
}

// Every shot flying, every effect running, every phrase with text.
void fill_pools_and_phrases() {
  SHOT_DESC* shot = g_shots.first ? static_cast<SHOT_DESC*>(g_shots.first) : nullptr;
  for (uint32_t i = 0; i < SHOT_POOL_SIZE; ++i) {
    SHOT_RECORD& r = g_shot_pool.records[i];
    r.next = i + 1 < SHOT_POOL_SIZE ? uint16_t(i + 1) : SHOT_NONE;
    r.description = shot;
    r.steps = 20, r.step = uint8_t(i % 20), r.direction = uint8_t(i % 32), r.owner = uint8_t(i % 12);
    r.start_x = uint16_t(i % 8000), r.target_x = uint16_t((i * 7) % 8000);
  }
  g_shot_pool.flying_head = 0;
  g_shot_pool.free_head = g_shot_pool.waiting_head = SHOT_NONE;
  ANIMAT_DESC* animation = g_animat.first ? static_cast<ANIMAT_DESC*>(g_animat.first) : nullptr;
  for (int i = 0; animation && i < 20000 && g_effect_pool.free_head != EFFECT_NONE; ++i)
    spawn_effect(animation, 64 + (i * 37) % 8000, 64 + (i * 91) % 8000, 0, 0, 0, 1, 1);
  for (int p = 0; p < PHRASE_COUNT; ++p) {
    if (g_phrases[p].lines[0]) continue;
    char* block = static_cast<char*>(mem_alloc(64, "phrasetext"));
    std::snprintf(block, 64, "Phrase %d", p);
    for (int l = 0; l < PHRASE_LINES; ++l) g_phrases[p].lines[l] = block + std::strlen(block);
    g_phrases[p].lines[0] = block;
  }
}

// zlib's level-1 gzip packing of bytes in memory.
size_t gzip_level1(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  z_stream z{};
  deflateInit2(&z, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  out.resize(deflateBound(&z, uLong(in.size())));
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  const size_t n = z.total_out;
  deflateEnd(&z);
  return n;
}

// The unit section alone, read after the catalogues, with its relocation pass.
double read_units_ms(const std::vector<uint8_t>& body, const std::vector<uint32_t>& ends) {
  const TIMES t = median_of([&] {
    relocation_reset();
    SAVE_READER r;
    save_reader_init(&r, body.data() + ends[4], ends[5] - ends[4]);
    r.write_files = 0;
    load_catalogues(&r);
    save_reader_init(&r, body.data() + ends[10], ends[11] - ends[10]);
    if (!units_load(&r) || !units_relocate()) std::fprintf(stderr, "the unit section did not load\n");
  });
  return t.thread;
}

void BM_SaveAndLoadTheLargeMission(benchmark::State& state) {
  DEMO_SESSION session;
  if (!session.ok()) return state.SkipWithError("no demo set");
  LAUNCH_PROFILE& profile = session.profile;
  for (auto _ : state) {
    if (!KorModule_Init(&profile)) return state.SkipWithError("the start failed");
    const int start_units = unit_count();
    add_units(1000);
    fill_pools_and_phrases();
    std::vector<uint8_t> body, packed;
    std::vector<uint32_t> ends;
    save_body_to_memory(&body, 0, &ends);
    size_t packed_size = 0;
    const TIMES zlib = median_of([&] { packed_size = gzip_level1(body, packed); });
    const TIMES save = median_of([&] { save_game_single("BENCH.sss"); });
    const TIMES body_only = median_of([&] { save_body_to_memory(&body, 0, &ends); });
    int loaded = 0;
    const TIMES load = median_of([&] { loaded = load_body_sections(body.data(), body.size(), 0); });
    const double units_1000 = read_units_ms(body, ends);
    add_units(10000);
    std::vector<uint8_t> big;
    std::vector<uint32_t> big_ends;
    save_body_to_memory(&big, 0, &big_ends);
    const double units_10000 = read_units_ms(big, big_ends);
    KorModule_Done();
    std::printf("units: %d at the start, 1000 saved; body %zu bytes, packed at level 1 %zu bytes (%.1f %%)\n",
                start_units, body.size(), packed_size, 100.0 * double(packed_size) / double(body.size()));
    std::printf("zlib level 1 in memory (baseline): %.2f ms wall, %.2f ms thread\n", zlib.wall, zlib.thread);
    std::printf("save to its file: %.2f ms wall, %.2f ms thread = %.2f x the baseline (goal <= 1.5), %.3f of the "
                "%.0f ms tick (goal < 0.5)\n",
                save.wall, save.thread, save.thread / zlib.thread, save.wall / TICK_MS, TICK_MS);
    std::printf("  the body alone into memory: %.2f ms thread (%.2f x the baseline)\n", body_only.thread,
                body_only.thread / zlib.thread);
    std::printf("load of the sections and passes%s: %.2f ms wall, %.2f ms thread = %.3f of the tick (goal < 1)\n",
                loaded ? "" : " (FAILED)", load.wall, load.thread, load.wall / TICK_MS);
    std::printf("unit section: 1000 units %.2f ms, 10000 units %.2f ms = %.2f x (goal <= 12)\n", units_1000,
                units_10000, units_10000 / units_1000);
    state.counters["save_per_zlib"] = save.thread / zlib.thread;
    state.counters["save_ms"] = save.wall;
    state.counters["load_ms"] = load.wall;
    state.counters["units_10k_per_1k"] = units_10000 / units_1000;
  }
}
BENCHMARK(BM_SaveAndLoadTheLargeMission)->Iterations(1)->Unit(benchmark::kMillisecond);

// The demo's unit types, one of each class.
constexpr const char* kEveryClass[] = {"t34",   "t34cmd", "su85",     "flakv", "carrier", "van",
                                       "engineer", "jeep", "katya",    "atg",   "howitzer", "flak",
                                       "rifle", "jumper", "mg",       "crate", "house"};

// Units of every class on a grid, round the players, until n more are in the list; the
// carriers with passengers and the guns and emplacements crewed.
void add_every_class(int n) {
  UNIT_DESC* rifle = nullptr;
  for (DESC* d = g_units.first; d; d = d->next)
    if (std::strcmp(d->name, "rifle") == 0) rifle = static_cast<UNIT_DESC*>(d);
  const int goal = unit_count() + n;
  for (int i = 0; unit_count() < goal && i < 200000; ++i) {
    const int k = i % 17;
    UNIT* u = create_unit_by_name(kEveryClass[k], k == 15 ? 12 : i % 12);
    if (!u) continue;
    const int x = 8 + (i * 5) % 240, y = 8 + (i * 5 / 240 * 3) % 240;
    const PLACEMENT_RECORD r{0, 0, 100, 0, {10, 10}, x * 32 + 16, y * 32 + 16, i % 32};
    place(u, &r);
    put_on_map(u);
    int capacity = 0;
    uint8_t* count = nullptr;
    if (UNIT_SNAPSHOT* places = u->passenger_places(&capacity, &count); places && count && rifle && capacity >= 2) {
      for (int p = 0; p < 2; ++p) places[p] = UNIT_SNAPSHOT{rifle, 50, {5, 5}, 100, {0, 0}};
      *count = 2;
    }
    int crew = 0;
    if (CREW_RECORD* places = u->crew_places(&crew); places && rifle)
      for (int p = 0; p < crew; ++p) places[p].snapshot = UNIT_SNAPSHOT{rifle, 60, {5, 5}, 100, {0, 0}};
  }
}

void BM_UnitSectionOfEveryClass(benchmark::State& state) {
  DEMO_SESSION session;
  if (!session.ok()) return state.SkipWithError("no demo set");
  LAUNCH_PROFILE& profile = session.profile;
  for (auto _ : state) {
    if (!KorModule_Init(&profile)) return state.SkipWithError("the start failed");
    const int start_units = unit_count();
    const TIMES demo_hash = median_of([] { benchmark::DoNotOptimize(world_state_hash()); });
    add_every_class(1000);
    std::vector<uint8_t> body, section, packed;
    std::vector<uint32_t> ends;
    save_body_to_memory(&body, 0, &ends);
    const TIMES save = median_of([&] {
      section.clear();
      SAVE_STREAM s;
      save_stream_open_memory(&s, &section);
      units_save(&s);
      save_stream_close(&s);
    });
    size_t packed_size = 0;
    const TIMES zlib = median_of([&] { packed_size = gzip_level1(section, packed); });
    int loaded = 0;
    const TIMES load = median_of([&] {
      relocation_reset();
      SAVE_READER r;
      save_reader_init(&r, body.data() + ends[4], ends[5] - ends[4]);
      r.write_files = 0;
      load_catalogues(&r);
      save_reader_init(&r, section.data(), section.size());
      loaded = units_load(&r) && units_relocate() && occupancy_recount();
    });
    const TIMES hash = median_of([] { benchmark::DoNotOptimize(world_state_hash()); });
    const int units = unit_count();
    KorModule_Done();
    std::printf("unit section: %d units (%d at the start, of all 17 classes), %zu bytes, packed %zu\n", units,
                start_units, section.size(), packed_size);
    std::printf("  zlib level 1 over the section (baseline): %.2f ms thread\n", zlib.thread);
    std::printf("  units_save into memory: %.2f ms thread = %.2f x the baseline (goal <= 2), %.3f of the tick\n",
                save.thread, save.thread / zlib.thread, save.thread / TICK_MS);
    std::printf("  units_load, relocation and recount%s: %.2f ms thread = %.2f x the baseline, %.3f of the tick\n",
                loaded ? "" : " (FAILED)", load.thread, load.thread / zlib.thread, load.thread / TICK_MS);
    std::printf("  world_state_hash: demo %.3f ms, with the units %.3f ms thread = %.3f of the tick (goal <= 0.1)\n",
                demo_hash.thread, hash.thread, hash.thread / TICK_MS);
    state.counters["units_save_per_zlib"] = save.thread / zlib.thread;
    state.counters["units_load_ms"] = load.thread;
    state.counters["hash_tick_share"] = hash.thread / TICK_MS;
  }
}
BENCHMARK(BM_UnitSectionOfEveryClass)->Iterations(1)->Unit(benchmark::kMillisecond);

// The wing section of 12 wings of every kind (three planes each) some way into their
// flight: wings_save into memory against zlib's level-1 packing of the same bytes in the
// same run, and wings_load with its relocation pass, each also as a share of the tick.
void launch_twelve_wings() {
  const SUPPORT_POINT points[3] = {
      {1, 120 * 32, 120 * 32}, {0, 140 * 32, 100 * 32}, {1, 100 * 32, 140 * 32}};
  for (int i = 0; i < 12; ++i) {
    PLANE_SLOT& slot = g_players[i % 2].planes[(i / 2) % 4];
    if (!slot.plane) continue;
    add_planes(&slot, 3);
    slot.limit += 3;
    air_wing_launch(i % 2, (i / 2) % 4, 3, 3, points);
  }
  for (int t = 0; t < 200; ++t) air_wings_tick();
}

void BM_WingSection(benchmark::State& state) {
  DEMO_SESSION session;
  if (!session.ok()) return state.SkipWithError("no demo set");
  LAUNCH_PROFILE& profile = session.profile;
  for (auto _ : state) {
    if (!KorModule_Init(&profile)) return state.SkipWithError("the start failed");
    launch_twelve_wings();
    int wings = 0, planes = 0;
    for (const WING* w = g_wings; w; w = w->next, ++wings)
      for (const PLANE* p = w->planes; p; p = p->next) ++planes;
    std::vector<uint8_t> body, section, packed;
    std::vector<uint32_t> ends;
    save_body_to_memory(&body, 0, &ends);
    constexpr int kRepeat = 1000;   // one section is a few microseconds: timed a thousand at a time
    const TIMES save = median_of([&] {
      for (int i = 0; i < kRepeat; ++i) {
        section.clear();
        SAVE_STREAM s;
        save_stream_open_memory(&s, &section);
        g_save_ids.clear();
        wings_save(&s);
        save_stream_close(&s);
      }
    });
    const TIMES zlib = median_of([&] {
      for (int i = 0; i < kRepeat; ++i) gzip_level1(section, packed);
    });
    // The plane types' relocator, as the catalogue section leaves it.
    relocation_reset();
    SAVE_READER catalogues;
    save_reader_init(&catalogues, body.data() + ends[4], ends[5] - ends[4]);
    catalogues.write_files = 0;
    int loaded = load_catalogues(&catalogues);
    const TIMES load = median_of([&] {
      for (int i = 0; i < kRepeat; ++i) {
        SAVE_READER r;
        save_reader_init(&r, section.data(), section.size());
        loaded &= wings_load(&r) && wings_relocate();
      }
    });
    KorModule_Done();
    const double save_ms = save.thread / kRepeat, zlib_ms = zlib.thread / kRepeat, load_ms = load.thread / kRepeat;
    std::printf("wing section: %d wings, %d planes, %zu bytes\n", wings, planes, section.size());
    std::printf("zlib level 1 over the section (baseline): %.4f ms thread\n", zlib_ms);
    std::printf("wings_save: %.4f ms thread = %.2f x the baseline (goal <= 2, with the unit section), %.5f of the "
                "%.0f ms tick\n", save_ms, save_ms / zlib_ms, save_ms / TICK_MS, TICK_MS);
    std::printf("wings_load and relocation%s: %.4f ms thread = %.2f x the baseline, %.5f of the tick\n",
                loaded ? "" : " (FAILED)", load_ms, load_ms / zlib_ms, load_ms / TICK_MS);
    state.counters["wings_save_per_zlib"] = save_ms / zlib_ms;
    state.counters["wings_load_per_zlib"] = load_ms / zlib_ms;
  }
}
BENCHMARK(BM_WingSection)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
