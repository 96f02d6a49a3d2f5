// The path search on a 256 x 256 map: short, medium and across-the-map goals for each
// mover on a battlefield of scattered blocks, bit-14 patches and a river, and adversarial
// maps (a walled-in goal, a comb of walls rounded tooth by tooth, searches cut by 32
// heads or by the touched limit). Each call is timed alone in thread processor time: the
// mean, the slowest call (the slowest input's least time over its repeats; the wall-clock
// slowest single call is shown beside it, the machine being shared), the mean as a
// multiple of one read of all 65536 CELL_FLAGS words measured in the same run, the
// largest touched list and back-trace, and the heap allocations (must be 0).
// The slowest call must stay below 3 ms and the mean across-the-map search below 0.5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bench/allocation_counter.h"
#include "units/pathfind/path_search.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/sides.h"

namespace {

using Clock = std::chrono::steady_clock;

// Processor time of this thread: a call's own cost, without the time the shared machine
// gave to other processes.
double thread_ns() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

struct Pair {
  int x0, y0, x1, y1;
};

uint32_t g_lcg = 12345;
int lcg(int span) {
  g_lcg = g_lcg * 1103515245u + 12345u;
  return int((g_lcg >> 16) % uint32_t(span));
}

void fresh_map() {
  g_map.width = g_map.height = MAP_SIDE;
  map_init_cells();
}

void block(int x0, int y0, int x1, int y1, uint32_t bits) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (x >= 0 && y >= 0 && x < MAP_SIDE && y < MAP_SIDE) g_map.flags[map_cell_index(x, y)] |= bits;
}

// Houses and woods (blocked blocks), rough ground (bit 14) and a river of bit 14 with two
// crossings, about the mix of a mission map; planned spots of moving units here and there.
void battlefield() {
  fresh_map();
  g_lcg = 12345;
  for (int i = 0; i < 420; ++i) {
    int x = 4 + lcg(244), y = 4 + lcg(244);
    block(x, y, x + 1 + lcg(5), y + 1 + lcg(5), CELL_BLOCKED_QUARTERS);
  }
  for (int i = 0; i < 60; ++i) {
    int x = 4 + lcg(240), y = 4 + lcg(240);
    block(x, y, x + 2 + lcg(6), y + 2 + lcg(6), CELL_IMPASSABLE);
  }
  for (int y = 0; y < MAP_SIDE; ++y) {
    int x = 150 + (y / 9) % 5;
    if ((y > 60 && y < 66) || (y > 190 && y < 196)) continue;
    block(x, y, x + 2, y, CELL_IMPASSABLE);
  }
  for (int i = 0; i < 400; ++i) g_map.planning[map_cell_index(4 + lcg(248), 4 + lcg(248))] = 0xFF;
  map_mark_border();
}

bool free_cell(int x, int y);

// Start and goal on free interior cells at about the given distance.
std::vector<Pair> pairs_at(int distance, int count) {
  std::vector<Pair> out;
  g_lcg = uint32_t(777 + distance);
  while (int(out.size()) < count) {
    int x0 = 4 + lcg(248), y0 = 4 + lcg(248);
    int dx = lcg(2 * distance + 1) - distance;
    int dy = (lcg(2) ? 1 : -1) * (distance - std::abs(dx) / 2);
    int x1 = x0 + dx, y1 = y0 + dy;
    if (free_cell(x0, y0) && free_cell(x1, y1)) out.push_back({x0, y0, x1, y1});
  }
  return out;
}

bool free_cell(int x, int y) {
  return map_cell_interior(x, y) && !(g_map.flags[map_cell_index(x, y)] & (CELL_BLOCKED_QUARTERS | CELL_IMPASSABLE)) &&
         !g_map.planning[map_cell_index(x, y)];
}

// The first free cell from (x, y) inward along the diagonal toward the centre.
void nudge(int* x, int* y) {
  while (!free_cell(*x, *y)) *x += *x < 128 ? 1 : -1, *y += *y < 128 ? 1 : -1;
}

// Corner to corner and side to side, both ways.
std::vector<Pair> across_pairs() {
  std::vector<Pair> out;
  const int lo = 6, hi = 249;
  for (int i = 0; i < 8; ++i) {
    int a = lo + i * 29, b = hi - i * 29;
    for (Pair p : {Pair{lo, a, hi, b}, Pair{a, lo, b, hi}, Pair{hi, a, lo, b}, Pair{b, hi, a, lo}}) {
      nudge(&p.x0, &p.y0);
      nudge(&p.x1, &p.y1);
      out.push_back(p);
    }
  }
  return out;
}

void teeth(int gap, bool walled_goal) {
  fresh_map();
  for (int x = 24; x < 234; x += gap) block(x, 6, x, 245, CELL_BLOCKED_QUARTERS);
  if (walled_goal) {
    block(240, 240, 248, 240, CELL_BLOCKED_QUARTERS);
    block(240, 248, 248, 248, CELL_BLOCKED_QUARTERS);
    block(240, 240, 240, 248, CELL_BLOCKED_QUARTERS);
    block(248, 240, 248, 248, CELL_BLOCKED_QUARTERS);
  }
  map_mark_border();
}

void walled_in() {
  battlefield();
  block(100, 100, 160, 100, CELL_BLOCKED_QUARTERS);
  block(100, 160, 160, 160, CELL_BLOCKED_QUARTERS);
  block(100, 100, 100, 160, CELL_BLOCKED_QUARTERS);
  block(160, 100, 160, 160, CELL_BLOCKED_QUARTERS);
  for (int y = 101; y < 160; ++y)
    for (int x = 101; x < 160; ++x) g_map.flags[map_cell_index(x, y)] &= ~uint32_t(CELL_BLOCKED_QUARTERS | CELL_IMPASSABLE);
}

// Nanoseconds of one read of every CELL_FLAGS word, the best of many.
double flags_read_ns() {
  static double best = 0;
  if (best > 0) return best;
  best = 1e18;
  for (int r = 0; r < 2000; ++r) {
    auto t0 = Clock::now();
    uint32_t sum = 0;
    for (uint32_t i = 0; i < MAP_CELLS; ++i) sum += g_map.flags[i];
    benchmark::DoNotOptimize(sum);
    best = std::min(best, double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count()));
  }
  return best;
}

struct Totals {
  std::map<std::string, std::vector<double>> least_ns;   // per benchmark, per input, over all its runs
  double across_mean_ns[PATH_MOVERS] = {};
};
Totals g_totals;

PATH_STATE g_record;

// Times every call alone; the pairs are searched in turn.
void run(benchmark::State& state, const std::string& key, int mover, const std::vector<Pair>& pairs,
         double* mean_out = nullptr) {
  clear_sides();
  set_single_play_sides();
  for (int i = 0; i < PLAYER_COUNT; ++i) g_players[i].side = uint8_t(i % 3);
  compute_alliances();
  path_search_first_use();
  g_path_context = PATH_CONTEXT{};
  g_path_context.record = &g_record;
  g_path_context.layers = true;
  path_context_set_owner(0);
  const double read_ns = flags_read_ns();
  double total = 0, slowest_wall = 0;
  // A call's cost is that of its input: the least time over its repeats, free of the
  // interruptions of a shared machine; the slowest call is the slowest input's.
  std::vector<double> per_pair(pairs.size(), 1e18);
  uint64_t calls = 0;
  uint32_t touched = 0, trace = 0, heads = 0, reached = 0, cut = 0;
  const uint64_t before = g_allocations.load();
  size_t at = 0;
  for (auto _ : state) {
    const size_t index = at++ % pairs.size();
    const Pair& p = pairs[index];
    auto t0 = Clock::now();
    double c0 = thread_ns();
    path_state_clear(&g_record);
    path_context_set_start(mover, p.x0, p.y0, 0);
    PATH_RESULT r = path_search(p.x0, p.y0, p.x1, p.y1);
    double ns = thread_ns() - c0;
    double wall = double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count());
    benchmark::DoNotOptimize(r);
    total += ns;
    per_pair[index] = std::min(per_pair[index], ns);
    slowest_wall = std::max(slowest_wall, wall);
    ++calls;
    const PATH_SEARCH_FIGURES& f = path_search_figures();
    touched = std::max(touched, f.touched_most);
    trace = std::max(trace, f.trace_steps);
    heads = std::max(heads, f.heads_most);
    reached += r.distance_sq == 0;
    cut += f.trace_cut;
  }
  const uint64_t allocations = g_allocations.load() - before;
  const double mean = total / double(calls ? calls : 1);
  std::vector<double>& least = g_totals.least_ns[key + "/" + std::to_string(mover)];
  least.resize(pairs.size(), 1e18);
  double slowest = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    least[i] = std::min(least[i], per_pair[i]);
    if (least[i] < 1e18) slowest = std::max(slowest, least[i]);
  }
  state.counters["mean_us"] = mean / 1000.0;
  state.counters["slowest_us"] = slowest / 1000.0;
  state.counters["slowest_wall_us"] = slowest_wall / 1000.0;
  state.counters["traces_cut"] = cut;
  state.counters["x_flags_read"] = mean / read_ns;
  state.counters["touched_max"] = touched;
  state.counters["trace_max"] = trace;
  state.counters["heads_max"] = heads;
  state.counters["reached_pct"] = 100.0 * reached / double(calls ? calls : 1);
  state.counters["allocs"] = double(allocations);
  if (mean_out) *mean_out = mean;
}

const char* const kMoverNames[PATH_MOVERS] = {"truck", "tank", "soldier"};

void BM_Distance(benchmark::State& state) {
  const int mover = int(state.range(0)), distance = int(state.range(1));
  battlefield();
  std::vector<Pair> pairs = distance > 0 ? pairs_at(distance, 64) : across_pairs();
  state.SetLabel(kMoverNames[mover]);
  run(state, "distance " + std::to_string(distance), mover, pairs, distance > 0 ? nullptr : &g_totals.across_mean_ns[mover]);
}
// range(1): the goal's distance in cells; 0 across the map, corner to corner and side to side.
BENCHMARK(BM_Distance)
    ->ArgNames({"mover", "cells"})
    ->ArgsProduct({{PATH_MOVER_TRUCK, PATH_MOVER_TANK, PATH_MOVER_SOLDIER}, {10, 60, 0}})
    ->Unit(benchmark::kMicrosecond);

void BM_WalledInGoal(benchmark::State& state) {
  walled_in();
  run(state, "walled", int(state.range(0)), {{8, 130, 130, 130}, {240, 20, 130, 130}, {20, 240, 131, 129}});
}
BENCHMARK(BM_WalledInGoal)->ArgName("mover")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Teeth 12 apart, each 240 cells tall, across the line: the followers round them one by one.
void BM_Comb(benchmark::State& state) {
  teeth(12, false);
  run(state, "comb", int(state.range(0)), {{6, 246, 249, 246}, {6, 200, 249, 100}});
}
BENCHMARK(BM_Comb)->ArgName("mover")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Teeth 6 apart: a follower climbs each while the straight head goes on, 32 heads.
void BM_ThirtyTwoHeads(benchmark::State& state) {
  teeth(6, false);
  run(state, "heads", int(state.range(0)), {{6, 244, 249, 244}});
}
BENCHMARK(BM_ThirtyTwoHeads)->ArgName("mover")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Teeth 10 apart and the goal walled in: the reached cells pass 8192.
void BM_TouchedLimit(benchmark::State& state) {
  teeth(10, true);
  run(state, "touched", int(state.range(0)), {{6, 244, 244, 244}});
}
BENCHMARK(BM_TouchedLimit)->ArgName("mover")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_FlagsRead(benchmark::State& state) {
  fresh_map();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < MAP_CELLS; ++i) sum += g_map.flags[i];
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sizeof g_map.flags));
}
BENCHMARK(BM_FlagsRead)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double slowest_ns = 0;
  for (const auto& [name, least] : g_totals.least_ns)
    for (double ns : least)
      if (ns < 1e18) slowest_ns = std::max(slowest_ns, ns);
  const double slowest_ms = slowest_ns / 1e6;
  std::printf("path search: slowest call %.3f ms (limit 3 ms)%s\n", slowest_ms, slowest_ms < 3.0 ? "" : "  OVER");
  for (int m = 0; m < PATH_MOVERS; ++m) {
    const double mean_ms = g_totals.across_mean_ns[m] / 1e6;
    std::printf("path search: mean across the map, %s %.4f ms (limit 0.5 ms)%s\n", kMoverNames[m], mean_ms,
                mean_ms < 0.5 ? "" : "  OVER");
  }
  return 0;
}
