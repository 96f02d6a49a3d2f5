// A start of the 256 x 256 demo mission to the running game, driven the way the launcher
// drives the game module, headless through the real 1024x768 renderer library: the load
// inside KorModule_Init, then the wait for the players, in which every KorModule_Play is
// followed by the loop's idle wait for as long as the module asks. Reports the wait's wall
// time and CPU time (of the process and of the loop's thread) with their ratio (goal: under
// a tenth), the presents the wait made and the share of a whole frame they covered, and the
// load's wall time for scale. The baseline is the wait's first quarter second run as the
// loop ran before it slept (every turn a play); one start per run, as per module load.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/module_protocol.h"
#include "game/loading_screen.h"
#include "platform/display/window.h"
#include "platform/system/clock.h"
#include "platform/system/library.h"
#include "platform/system/texts.h"
#include "renderer/draw_interface.h"
#include "world/map/map_state.h"
#include "tools/mkdemo/demo_set.h"

MODULE_EXPORT int KorModule_Init(LAUNCH_PROFILE* profile);
MODULE_EXPORT int KorModule_Play();
MODULE_EXPORT int KorModule_Done();

namespace {

namespace fs = std::filesystem;
constexpr int WIDTH = 1024, HEIGHT = 768;
constexpr double TICK_MS = 40.0;
constexpr double BASELINE_MS = 250.0;

double cpu_ms(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
double wall_ms() { return cpu_ms(CLOCK_MONOTONIC); }

// The presents of the wait: their count and the pixels they covered.
void (*g_present_rect)(int, int, int, int) = nullptr;
long g_presents = 0;
double g_presented_pixels = 0;
void counted_present(int x, int y, int w, int h) {
  ++g_presents;
  g_presented_pixels += double(w) * double(h);
  g_present_rect(x, y, w, h);
}

plat_hwnd make_window() {
  plat_window_class window_class = {};
  window_class.procedure = plat_def_window_proc;
  window_class.class_name = "LoadingWaitBench";
  plat_register_class(&window_class);
  return plat_create_window("LoadingWaitBench", "loading wait", WINDOW_STYLE_POPUP, 0, 0, WIDTH, HEIGHT, nullptr,
                            nullptr);
}

DRAW_INTERFACE* open_renderer(plat_hwnd window) {
  plat_library library = plat_load_library(ZRD1024_PATH);
  if (!library) return nullptr;
  auto init = reinterpret_cast<ZRDRAW_INIT_FN>(plat_find_symbol(library, "ZRDraw_Init"));
  DRAW_INTERFACE* draw = init ? init() : nullptr;
  if (!draw || !draw->op.open_display(window, 0) || !draw->op.set_display_mode(WIDTH, HEIGHT)) return nullptr;
  return draw;
}

// The demo set with the large mission in the exchange folder; empty on failure.
fs::path write_demo() {
  const fs::path folder = fs::temp_directory_path() / ("tolvar-bench-wait-" + std::to_string(getpid()));
  fs::remove_all(folder);
  std::string error;
  if (!demo_write_set(folder.string(), TOLVAR_SOURCE_DIR, error)) {
    std::fprintf(stderr, "demo set: %s\n", error.c_str());
    return {};
  }
  for (const char* sub : {"XCHNG/TOGAME", "XCHNG/FROMGAME", "XCHNG/TMPGAME"}) fs::create_directories(folder / sub);
  for (const auto& entry : fs::directory_iterator(folder / DEMO_MISSION_256))
    fs::copy_file(entry.path(), folder / "XCHNG" / "TOGAME" / entry.path().filename(),
                  fs::copy_options::overwrite_existing);
  return folder;
}

void BM_StartOfTheLargeMission(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const fs::path folder = write_demo();
  if (folder.empty()) return state.SkipWithError("no demo set");
  const fs::path saved_dir = fs::current_path();
  fs::current_path(folder);
  plat_hwnd window = make_window();
  DRAW_INTERFACE* draw = window ? open_renderer(window) : nullptr;
  if (!draw) return state.SkipWithError("no renderer");

  LAUNCH_APP app{};
  app.window = window;
  app.active = 1;
  MODULE_CONTEXT context{};
  context.texts = plat_load_text_library("texts/english.txt");
  context.draw = draw;
  LAUNCH_PROFILE profile{};
  std::snprintf(profile.ini_path, sizeof profile.ini_path, "%s", (folder / "PolTest.ini").string().c_str());
  profile.app = &app;
  profile.context = &context;

  // A phase's wall and CPU time, plays, idle sleeps and presents.
  struct PHASE {
    double wall = 0, cpu = 0, thread = 0;
    long plays = 0, sleeps = 0, presents = 0;
    double pixels = 0;
  };
  // The launcher's loop until the wait hands over or `until` (wall ms) passes; with
  // sleep false, the loop as it ran before it slept: every turn plays at once.
  auto run_loop = [&](bool sleep, double until) {
    PHASE p;
    const double start = wall_ms(), cpu = cpu_ms(CLOCK_PROCESS_CPUTIME_ID), thread = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    const long presents = g_presents;
    const double pixels = g_presented_pixels;
    while (loadscreen_is_open() && wall_ms() < until) {
      plat_msg message;
      if (plat_peek_message(&message, 1)) {
        plat_dispatch_message(&message);
        continue;
      }
      app.idle_ms = 0;
      ++p.plays;
      if (!KorModule_Play()) break;
      if (sleep && app.idle_ms) {
        ++p.sleeps;
        plat_wait_message(app.idle_ms);
      }
    }
    p.wall = wall_ms() - start;
    p.cpu = cpu_ms(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    p.thread = cpu_ms(CLOCK_THREAD_CPUTIME_ID) - thread;
    p.presents = g_presents - presents;
    p.pixels = g_presented_pixels - pixels;
    return p;
  };

  double load_ms = 0;
  int map_width = 0;
  PHASE spin, wait;
  for (auto _ : state) {
    const double load_start = wall_ms();
    if (!KorModule_Init(&profile)) return state.SkipWithError("the start failed");
    load_ms = wall_ms() - load_start;
    map_width = g_map.width;
    g_present_rect = draw->op.present_rect;
    draw->op.present_rect = counted_present;
    // The baseline: the first BASELINE_MS of the wait without the idle sleeps.
    spin = run_loop(false, wall_ms() + BASELINE_MS);
    wait = run_loop(true, 1e300);
    draw->op.present_rect = g_present_rect;
    KorModule_Done();
  }
  const double frame = double(WIDTH) * HEIGHT;
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  state.counters["load_ms"] = load_ms;
  state.counters["wait_ms"] = wait.wall;
  state.counters["wait_cpu_ms"] = wait.cpu;
  state.counters["cpu_per_wall"] = ratio(wait.cpu, wait.wall);
  state.counters["spin_cpu_per_wall"] = ratio(spin.cpu, spin.wall);
  state.counters["presents"] = double(wait.presents);
  std::printf("map %d x %d, loaded in %.0f ms (%.1f ticks)\n", map_width, map_width, load_ms, load_ms / TICK_MS);
  std::printf("baseline, the loop without idle sleeps: %.0f ms wall, %.1f ms CPU: CPU/wall %.3f; %ld plays,\n"
              "  %ld presents (%.1f per tick), %.4f of a frame each\n",
              spin.wall, spin.cpu, ratio(spin.cpu, spin.wall), spin.plays, spin.presents,
              ratio(spin.presents * TICK_MS, spin.wall), ratio(spin.pixels, spin.presents * frame));
  std::printf("the wait as the launcher runs it: %.0f ms wall, %.1f ms CPU (loop thread %.1f ms): CPU/wall %.3f\n"
              "  (goal < 0.1; %.3f of the baseline's), %.2f ms CPU per %.0f ms tick; %ld plays, %ld idle sleeps,\n"
              "  %ld presents (%.2f per tick), %.4f of a frame each\n",
              wait.wall, wait.cpu, wait.thread, ratio(wait.cpu, wait.wall),
              ratio(ratio(wait.cpu, wait.wall), ratio(spin.cpu, spin.wall)), ratio(wait.cpu * TICK_MS, wait.wall),
              TICK_MS, wait.plays, wait.sleeps, wait.presents, ratio(wait.presents * TICK_MS, wait.wall),
              ratio(wait.pixels, wait.presents * frame));
  fs::current_path(saved_dir);
  plat_free_text_library(context.texts);
  fs::remove_all(folder);
}
BENCHMARK(BM_StartOfTheLargeMission)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
