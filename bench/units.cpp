// The units' tick on a 256 x 256 battlefield: 1000 vehicles of three players, wheeled
// and tracked, each sent to its own far cell, their first plans made before timing; one
// update_units per tick with the request pass and every re-plan in it. The mean of 1000
// ticks must stay at most 1 ms; the slowest tick and the pass's share are reported (the
// share from a replica of the same ticks that times the unit walk and the pass apart).
// Then plan_path per mover for short, medium and across-the-map goals (a first request,
// a later one), passes of 100 and 300 first requests against the 40 ms tick, the fight
// tick of 1000 tanks, the world hash of the turn trace, and the air wings' tick.
// Thread processor time throughout; heap allocations counted (must be 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/memcpy_baseline.h"
#include "game/world_hash.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "game/mission/mission_groups.h"
#include "game/mission/mission_state.h"
#include "game/mission_scripts.h"
#include "world/map/mission_files_writer.h"
#include "units/classes/unit_classes.h"
#include "world/descriptions/unit_desc.h"
#include "units/movement/move_curves_writer.h"
#include "units/movement/move_geometry.h"
#include "units/pathfind/path_plan.h"
#include "units/pathfind/path_requests.h"
#include "units/pathfind/path_search.h"
#include "units/unit_movement.h"
#include "units/unit_occupancy.h"
#include "units/unit_services.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/sides.h"
#include "units/combat/combat.h"
#include "units/boarding.h"
#include "units/unit_orders.h"
#include "units/ai/ai_common.h"
#include "units/ai/vehicle_ai.h"
#include "world/descriptions/misc_desc.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/shot_desc.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/descriptions/units/weapon_record.h"
#include "world/players/support_groups.h"
#include "world/effects/effect_pools.h"
#include "units/air/wing_classes.h"
#include "world/players/sight.h"
#include "world/descriptions/plane_desc.h"
#include <cstring>
#include <new>

namespace {

double thread_ns() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

class BENCH_VEHICLE_DESC : public VEHICLE_DESC {
 public:
  BENCH_VEHICLE_DESC(const char* name, const char* keyword, int track) : VEHICLE_DESC(name), keyword_(keyword) {
    health = 100;
    move_speed = {track ? 640 : 400, 0};
    turn_delay = {1, 0};
    track_type = track;
    std::snprintf(display_name, sizeof display_name, "%s", name);
  }
  UNIT* make_unit() override { return unit_object_create(keyword_, display_name); }
  int load_graphics() override { return 1; }

 private:
  const char* keyword_;
};
BENCH_VEHICLE_DESC g_tank("tank", "tank", 0), g_truck("truck", "jeep", 1);

std::vector<std::vector<MOVE_CURVE_POINT>> g_curves;
uint32_t g_lcg = 1;
int lcg(int span) {
  g_lcg = g_lcg * 1103515245u + 12345u;
  return int((g_lcg >> 16) % uint32_t(span));
}

void block(int x0, int y0, int x1, int y1, uint32_t bits) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (x >= 0 && y >= 0 && x < MAP_SIDE && y < MAP_SIDE) g_map.flags[map_cell_index(x, y)] |= bits;
}

// Houses and woods, rough ground, a river of bit 14 with two crossings.
void battlefield() {
  g_map.width = g_map.height = MAP_SIDE;
  map_init_cells();
  occupancy_clear_counts();
  g_lcg = 4242;
  for (int i = 0; i < 300; ++i) {
    const int x = 6 + lcg(240), y = 6 + lcg(240);
    block(x, y, x + 1 + lcg(4), y + 1 + lcg(4), CELL_BLOCKED_QUARTERS);
  }
  for (int i = 0; i < 40; ++i) {
    const int x = 6 + lcg(236), y = 6 + lcg(236);
    block(x, y, x + 2 + lcg(5), y + 2 + lcg(5), CELL_IMPASSABLE);
  }
  for (int y = 0; y < MAP_SIDE; ++y) {
    if ((y > 60 && y < 68) || (y > 190 && y < 198)) continue;
    block(150 + (y / 9) % 5, y, 152 + (y / 9) % 5, y, CELL_IMPASSABLE);
  }
  map_mark_border();
}

bool free_cell(int x, int y) {
  return map_cell_interior(x, y) && !(g_map.flags[map_cell_index(x, y)] & (CELL_BLOCKED_QUARTERS | CELL_IMPASSABLE)) &&
         !g_map.occupancy[map_cell_index(x, y)];
}

void world() {
  g_game = GAME_STATE{};
  clear_sides();
  set_single_play_sides();
  for (int i = 0; i < PLAYER_COUNT; ++i) {
    g_players[i].state = i < 3 ? 1 : 0;
    g_players[i].side = uint8_t(i < 3 ? i : 3);
  }
  compute_alliances();
  g_curves = move_curves_demo();
  for (int i = 0; i < MOVE_CURVES; ++i) g_move_curves[i] = MOVE_CURVE{uint8_t(g_curves[size_t(i)].size()), g_curves[size_t(i)].data()};
  random_set_states(99, 7);
}

// free_units frees the curve table too: the bench's own curves are taken out first.
void reset_units() {
  for (MOVE_CURVE& c : g_move_curves) c = MOVE_CURVE{0, nullptr};
  free_units();
  for (int i = 0; i < MOVE_CURVES; ++i) g_move_curves[i] = MOVE_CURVE{uint8_t(g_curves[size_t(i)].size()), g_curves[size_t(i)].data()};
}

MOVING_UNIT* vehicle(BENCH_VEHICLE_DESC* desc, int player, int x, int y) {
  auto* u = static_cast<MOVING_UNIT*>(create_unit(desc, player));
  u->cell_x = int16_t(x), u->cell_y = int16_t(y);
  u->offset_x = u->offset_y = int16_t(CELL_CENTRE_SUB);
  u->waypoint_x = u->waypoint_y = int16_t(CELL_CENTRE_SUB);
  u->health = 100;
  u->step_history[0] = u->step_history[1] = MOVE_NO_STEP;
  path_state_clear(&u->path);
  u->link_cell();
  footprint_init(&u->footprint);
  footprint_move(&u->footprint, x, y, MOVE_NO_STEP, 0);
  return u;
}

// n vehicles spread over the map, each sent to a free cell far away (at least 120 cells).
void army(int n) {
  reset_units();
  battlefield();
  g_lcg = 777;
  for (int i = 0; i < n; ++i) {
    int x, y, gx, gy;
    do x = 5 + lcg(246), y = 5 + lcg(246);
    while (!free_cell(x, y));
    do gx = 5 + lcg(246), gy = 5 + lcg(246);
    while (!free_cell(gx, gy) || (gx - x) * (gx - x) + (gy - y) * (gy - y) < 120 * 120);
    MOVING_UNIT* u = vehicle(i & 1 ? &g_truck : &g_tank, i % 3, x, y);
    unit_set_destination_point(u, DESTINATION_CELL, int16_t(gx), int16_t(gy));
    u->path.status = PATH_REQUESTED;
  }
}

// The update walk of update_units without its pass, for the share.
void unit_walk() {
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->update_visibility();
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    g_updating_unit = u;
    if (u->flags & UF_DEAD) u->tick_dead();
    else u->tick_alive();
  }
  g_updating_unit = nullptr;
}

double g_thousand_mean_ms = 0;   // the mean tick of BM_ThousandMovingUnits, for the air wings' ratio

void BM_ThousandMovingUnits(benchmark::State& state) {
  world();
  for (auto _ : state) {
    army(1000);
    serve_path_requests();   // the first plans
    const uint64_t before = g_allocations.load();
    double total = 0, slowest = 0;
    for (int t = 0; t < 1000; ++t) {
      ++g_game.game_tick;
      const double t0 = thread_ns();
      update_units();
      const double ns = thread_ns() - t0;
      total += ns;
      if (ns > slowest) slowest = ns;
    }
    const uint64_t allocations = g_allocations.load() - before;
    int moving = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) moving += (u->flags & UF_MOVING) != 0;
    // The replica: the same start, the walk and the pass timed apart.
    army(1000);
    random_set_states(99, 7);
    g_game.game_tick = 0;
    serve_path_requests();
    double walk = 0, pass = 0;
    for (int t = 0; t < 1000; ++t) {
      ++g_game.game_tick;
      const double t0 = thread_ns();
      unit_walk();
      const double t1 = thread_ns();
      serve_path_requests();
      walk += t1 - t0;
      pass += thread_ns() - t1;
    }
    state.counters["mean_tick_ms"] = total / 1000 / 1e6;
    g_thousand_mean_ms = total / 1000 / 1e6;
    state.counters["slowest_tick_ms"] = slowest / 1e6;
    state.counters["pass_share_pct"] = 100.0 * pass / (walk + pass);
    state.counters["moving_at_end"] = moving;
    state.counters["allocs"] = double(allocations);
    std::printf("1000 units: mean tick %.3f ms (limit 1 ms)%s, slowest %.3f ms, pass %.1f%% of the tick, allocations %llu\n",
                total / 1000 / 1e6, total / 1000 / 1e6 <= 1.0 ? "" : "  OVER", slowest / 1e6, 100.0 * pass / (walk + pass),
                (unsigned long long)allocations);
  }
}
BENCHMARK(BM_ThousandMovingUnits)->Iterations(1)->Unit(benchmark::kMillisecond);

// plan_path of one vehicle per mover: a first request (two searches) and a later one.
void BM_PlanPath(benchmark::State& state) {
  world();
  const int distance = int(state.range(0));
  const bool tracked = state.range(1) == 0;
  double first = 0, later = 0, slowest = 0;
  int calls = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    reset_units();
    battlefield();
    g_lcg = uint32_t(31 + distance);
    for (int k = 0; k < 50; ++k) {
      int x, y, gx, gy;
      do {
        x = 5 + lcg(246), y = 5 + lcg(246);
        gx = x + lcg(2 * distance + 1) - distance;
        gy = y + (lcg(2) ? 1 : -1) * (distance - std::abs(gx - x) / 2);
      } while (!free_cell(x, y) || !free_cell(gx, gy));
      MOVING_UNIT* u = vehicle(tracked ? &g_tank : &g_truck, 0, x, y);
      unit_set_destination_point(u, DESTINATION_CELL, int16_t(gx), int16_t(gy));
      const uint64_t before = g_allocations.load();
      double t0 = thread_ns();
      u->plan_path(gx, gy);
      double a = thread_ns() - t0;
      path_ring_empty(&u->path);
      t0 = thread_ns();
      u->plan_path(gx, gy);
      double b = thread_ns() - t0;
      allocations += g_allocations.load() - before;
      first += a, later += b, ++calls;
      slowest = std::max(slowest, std::max(a, b));
      delete_unit(u);
    }
  }
  state.counters["first_us"] = first / calls / 1e3;
  state.counters["later_us"] = later / calls / 1e3;
  state.counters["slowest_us"] = slowest / 1e3;
  state.counters["allocs"] = double(allocations);
}
BENCHMARK(BM_PlanPath)->ArgNames({"distance", "wheeled"})->ArgsProduct({{10, 60, 230}, {0, 1}})->Iterations(3)->Unit(benchmark::kMicrosecond);

// One pass serving n first requests.
void BM_PassOfFirstRequests(benchmark::State& state) {
  world();
  double total = 0;
  int passes = 0;
  for (auto _ : state) {
    army(int(state.range(0)));
    const double t0 = thread_ns();
    serve_path_requests();
    total += thread_ns() - t0;
    ++passes;
  }
  state.counters["pass_ms"] = total / passes / 1e6;
  state.counters["of_40ms_tick_pct"] = 100.0 * total / passes / 40e6;
}
BENCHMARK(BM_PassOfFirstRequests)->Arg(100)->Arg(300)->Iterations(3)->Unit(benchmark::kMillisecond);

// The fight tick: 1000 tanks and tank2s of two sides, each with enemies in range, through
// their own ticks: scanning (scan delay 12), turning their turrets,
// aiming and firing both weapons (main gun reload 40 ticks, hull weapon in bursts), with
// the shot pools' tick. They hold their positions, so the tick stays a fight in place.
// The impacts kill within the run, so the tick holds deaths, wrecks that decay and crew
// survivors (the only allocations: one unit each). Reported as a ratio to the 1000-unit
// moving tick of the same run (must stay within 2); the scans' share from a replica of
// the same ticks that times them apart.
bool g_time_scans = false;
double g_scan_ns = 0;
SHOT_DESC g_fight_shot("benchshot");

// A tank of the class whose scans the replica times.
template <class TANK>
struct TIMED_TANK : TANK {
  void choose_targets(int extra0, int extra1, int whole_arc) override {
    const double t0 = g_time_scans ? thread_ns() : 0;
    TANK::choose_targets(extra0, extra1, whole_arc);
    if (g_time_scans) g_scan_ns += thread_ns() - t0;
  }
};

// The crew that leaves a dying fighter: a soldier type that stands where it lands.
class BENCH_CREW_DESC : public UNIT_DESC {
 public:
  BENCH_CREW_DESC() : UNIT_DESC("crew") {
    flags |= SOLDIER_DESC_CLASS_BIT;
    health = 20;
    std::snprintf(display_name, sizeof display_name, "crew");
  }
  UNIT* make_unit() override {
    void* block = mem_alloc(sizeof(UNIT), "unit.crew");
    return block ? new (block) UNIT() : nullptr;
  }
  int load_graphics() override { return 1; }
};
BENCH_CREW_DESC g_crew;

constexpr int kFighterHealth = 100;

template <class TANK>
class BENCH_FIGHT_DESC : public TANK_DESC {
 public:
  explicit BENCH_FIGHT_DESC(const char* name) : TANK_DESC(name) {
    health = kFighterHealth;
    crew_unit = &g_crew;
    crew_number = 2;
    crew_experience = {128, 0};   // a survivor with chance one half
    ammo1 = ammo2 = 30000;
    scan_delay = 12;
    alarm_range = {40, 0};
    std::snprintf(display_name, sizeof display_name, "%s", name);
    WEAPON_RECORD& w = weapons[0];
    w.shot = &g_fight_shot;
    w.range = {320, 0};
    w.damage = {6, 0};
    w.delay = {2, 0};
    w.speed = {24, 0};
    w.ammo_per_shot = 1;
    w.reload_time = {40, 0};
    WEAPON_RECORD& m = weapons[1];
    m = w;
    m.ammo_counter = 1;
    m.range = {200, 0};
    m.damage = {1, 0};
    m.reload_time = {4, 0};
    m.burst_shots = {3, 0};
    m.burst_reload_time = {30, 0};
  }
  UNIT* make_unit() override {
    void* block = mem_alloc(sizeof(TIMED_TANK<TANK>), "unit.%s", display_name);
    return block ? new (block) TIMED_TANK<TANK>() : nullptr;
  }
  int load_graphics() override { return 1; }
};
BENCH_FIGHT_DESC<TANK_UNIT> g_fighter("fighter");
BENCH_FIGHT_DESC<TANK2_UNIT> g_fighter2("fighter2");

// Two blocks of 500, five columns deep and a hundred rows long, two cells apart: every tank
// has enemies within its main gun's 320 pixels (ten cells); every cell seen by every side.
void battle() {
  reset_units();
  battlefield();
  for (uint32_t i = 0; i < MAP_CELLS; ++i) g_map.flags[i] &= ~uint32_t(CELL_BLOCKED_QUARTERS | CELL_IMPASSABLE);
  map_mark_border();
  std::memset(g_map.fog, 0x0F, sizeof g_map.fog);
  g_name_tables.hit_types[0] = HIT_TYPE{"bench", 24, 8, HIT_MODE_ALL, 0};
  g_name_tables.hit_type_count = 1;
  g_fight_shot.hit_type = 0;
  for (int i = 0; i < 1000; ++i) {
    const int side = i & 1, k = i >> 1;
    UNIT* u = k & 1 ? create_unit(&g_fighter2, side) : create_unit(&g_fighter, side);
    PLACEMENT_RECORD r{0, 0, kFighterHealth, 0, {30000, 30000}, (100 + 7 * side + k % 5) * 32 + 16,
                       (28 + k / 5) * 32 + 16, side ? 16 : 0};
    u->place(&r);
    u->put_on_map();
    u->flags |= UF_HOLD_POSITION;
  }
}

double moving_mean_ns() {
  army(1000);
  serve_path_requests();
  double total = 0;
  for (int t = 0; t < 1000; ++t) {
    ++g_game.game_tick;
    const double t0 = thread_ns();
    update_units();
    total += thread_ns() - t0;
  }
  return total / 1000;
}

void BM_ThousandFightingUnits(benchmark::State& state) {
  world();
  if (!alloc_effect_pools()) return state.SkipWithError("no shot pools");
  for (auto _ : state) {
    const double moving = moving_mean_ns();
    battle();
    random_set_states(99, 7);
    g_game.game_tick = 0;
    const uint64_t before = g_allocations.load();
    double total = 0, slowest = 0;
    int fired = 0;
    for (int t = 0; t < 1000; ++t) {
      ++g_game.game_tick;
      const uint16_t free_before = g_shot_pool.free_head;
      const double t0 = thread_ns();
      tick_effects();
      update_units();
      const double ns = thread_ns() - t0;
      fired += g_shot_pool.free_head != free_before;
      total += ns;
      slowest = std::max(slowest, ns);
    }
    const uint64_t allocations = g_allocations.load() - before;
    int alive = 0, wrecks = 0, survivors = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      if (u->description == &g_crew) survivors += u->is_alive();
      else if (u->is_alive()) ++alive;
      else ++wrecks;
    }
    const int deaths = 1000 - alive;
    // The replica: the same start, the scans timed apart.
    battle();
    random_set_states(99, 7);
    g_game.game_tick = 0;
    g_scan_ns = 0;
    g_time_scans = true;
    double replica = 0;
    for (int t = 0; t < 1000; ++t) {
      ++g_game.game_tick;
      const double t0 = thread_ns();
      tick_effects();
      update_units();
      replica += thread_ns() - t0;
    }
    g_time_scans = false;
    const double mean = total / 1000, ratio = mean / moving;
    state.counters["mean_tick_ms"] = mean / 1e6;
    state.counters["moving_tick_ms"] = moving / 1e6;
    state.counters["ratio"] = ratio;
    state.counters["scan_share_pct"] = 100.0 * g_scan_ns / replica;
    state.counters["allocs"] = double(allocations);
    state.counters["alive_at_end"] = alive;
    state.counters["deaths"] = deaths;
    state.counters["survivors"] = survivors;
    std::printf("1000 fighting units: mean tick %.3f ms (%.2f%% of the 40 ms tick), slowest %.3f ms, %.2f x the "
                "moving tick %.3f ms (limit 2)%s, scans %.1f%% of the tick, %d ticks with new shots; %d deaths "
                "(%d wrecks left), %llu crew survivors made (the only allocations, %d alive at the end), "
                "%d fighters alive\n",
                mean / 1e6, 100.0 * mean / 40e6, slowest / 1e6, ratio, moving / 1e6, ratio <= 2.0 ? "" : "  OVER",
                100.0 * g_scan_ns / replica, fired, deaths, wrecks, (unsigned long long)allocations, survivors, alive);
  }
  reset_units();
  free_effect_pools();
}
BENCHMARK(BM_ThousandFightingUnits)->Iterations(1)->Unit(benchmark::kMillisecond);

// The world hash that every turn-trace line carries, over a world of the large demo
// mission's size: the 256 x 256 map's layers and 327 units of the armour, the trucks and
// the tank-like movers, spread over the map. Its cost lies in the fixed layers and the
// per-unit fields, not in their values. Reported as a share of the 40 ms tick (limit a
// tenth) and as a ratio to the 1024x768 frame memcpy of the same run.
void BM_WorldHash(benchmark::State& state) {
  world();
  if (!alloc_effect_pools()) return state.SkipWithError("no shot pools");
  reset_units();
  battlefield();
  g_lcg = 4711;
  for (int i = 0; i < 327; ++i) {
    int x, y;
    do x = 5 + lcg(246), y = 5 + lcg(246);
    while (!free_cell(x, y));
    UNIT_DESC* const kinds[4] = {&g_fighter, &g_fighter2, &g_truck, &g_tank};
    UNIT* u = create_unit(kinds[i % 4], i % 3);
    PLACEMENT_RECORD r{0, 0, 100, 0, {30, 30}, x * 32 + 16, y * 32 + 16, i & 31};
    u->place(&r);
    u->put_on_map();
  }
  const uint64_t before = g_allocations.load();
  double total = 0;
  int calls = 0;
  uint64_t h = 0;
  for (auto _ : state) {
    const double t0 = thread_ns();
    h ^= world_state_hash();
    total += thread_ns() - t0;
    ++calls;
  }
  benchmark::DoNotOptimize(h);
  const uint64_t allocations = g_allocations.load() - before;
  const double mean = total / calls, memcpy_ns = frame_memcpy_seconds() * 1e9;
  state.counters["hash_ms"] = mean / 1e6;
  state.counters["of_40ms_tick_pct"] = 100.0 * mean / 40e6;
  state.counters["x_frame_memcpy"] = mean / memcpy_ns;
  state.counters["allocs"] = double(allocations);
  std::printf("world hash of 327 units on 256 x 256: %.3f ms, %.2f%% of the 40 ms tick (limit 10%%)%s, %.2f x the frame "
              "memcpy %.3f ms, allocations %llu\n",
              mean / 1e6, 100.0 * mean / 40e6, mean <= 4e6 ? "" : "  OVER", mean / memcpy_ns, memcpy_ns / 1e6,
              (unsigned long long)allocations);
  reset_units();
  free_effect_pools();
}
BENCHMARK(BM_WorldHash)->Iterations(50)->Unit(benchmark::kMillisecond);

// Soldiers: 1000 of three players sent to far cells, stepping between quarters (at most
// 1.5 x the 1000-vehicle moving tick of the same run); 1000 of two sides in range,
// crouching under fire and firing both weapons (at most 2 x it); 100 soldiers boarding
// 10 test vans in one tick (at most 1/40 of the 40 ms tick). Allocations counted.
class BENCH_RIFLE_DESC : public GUNER_DESC {
 public:
  BENCH_RIFLE_DESC() : GUNER_DESC("benchrifle") {
    health = 40;
    ammo1 = ammo2 = 30000;
    sight = {6, 0};
    crouch_sight = {5, 0};
    alarm_range = {5, 0};
    can_attack_point = 2;
    can_be_crushed = 1;
    scan_delay = 12;
    move_speed = {256, 0};
    crouch_move_speed = {160, 0};
    for (auto& sequence : anim_speed) sequence[0] = sequence[1] = {24, 0};
    mine_stock = 3;
    crouch_to_fire = 1;
    std::snprintf(display_name, sizeof display_name, "benchrifle");
    for (int i = 0; i < 2; ++i) {
      WEAPON_RECORD& w = weapons[i];
      w.shot = &g_fight_shot;
      w.range = {i ? 96 : 160, 0};
      w.damage = {i ? 4 : 1, 0};
      w.delay = {2, 0};
      w.speed = {24, 0};
      w.ammo_counter = i;
      w.ammo_per_shot = 1;
      w.reload_time = {i ? 60 : 20, 0};
    }
  }
  UNIT* make_unit() override { return unit_object_create("guner", display_name); }
  int load_graphics() override { return 1; }
};
BENCH_RIFLE_DESC g_rifle;

GUNER_UNIT* bench_soldier(int player, int x, int y, int quarter) {
  UNIT* u = create_unit(&g_rifle, player);
  if (!u) return nullptr;
  PLACEMENT_RECORD r{0, 0, 40, 0, {30000, 30000}, x * 32 + (quarter & 1 ? 24 : 8), y * 32 + (quarter & 2 ? 24 : 8), 0};
  u->place(&r);
  u->put_on_map();
  return static_cast<GUNER_UNIT*>(u);
}

void infantry(int n) {
  reset_units();
  battlefield();
  g_lcg = 777;
  for (int i = 0; i < n; ++i) {
    int x, y, gx, gy;
    do x = 5 + lcg(246), y = 5 + lcg(246);
    while (!free_cell(x, y));
    do gx = 5 + lcg(246), gy = 5 + lcg(246);
    while (!free_cell(gx, gy) || (gx - x) * (gx - x) + (gy - y) * (gy - y) < 120 * 120);
    GUNER_UNIT* s = bench_soldier(i % 3, x, y, i & 3);
    s->flags |= UF_HOLD_FIRE;
    unit_push_order_xy(&s->orders, ORDER_MOVE, int16_t(gx), int16_t(gy));
  }
}

double mean_tick_ns(int ticks, uint64_t* allocations) {
  const uint64_t before = g_allocations.load();
  double total = 0;
  for (int t = 0; t < ticks; ++t) {
    ++g_game.game_tick;
    const double t0 = thread_ns();
    tick_effects();
    update_units();
    total += thread_ns() - t0;
  }
  if (allocations) *allocations = g_allocations.load() - before;
  return total / ticks;
}

void BM_ThousandWalkingSoldiers(benchmark::State& state) {
  world();
  if (!alloc_effect_pools()) return state.SkipWithError("no shot pools");
  for (auto _ : state) {
    const double moving = moving_mean_ns();
    infantry(1000);
    random_set_states(99, 7);
    g_game.game_tick = 0;
    uint64_t allocations = 0;
    const double mean = mean_tick_ns(1000, &allocations);
    int running = 0, steps_left = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      auto* s = static_cast<GUNER_UNIT*>(u);
      running += s->anim == SOLDIER_RUN;
      steps_left += s->destination_kind != DESTINATION_NONE;
    }
    const double ratio = mean / moving;
    state.counters["mean_tick_ms"] = mean / 1e6;
    state.counters["ratio"] = ratio;
    state.counters["allocs"] = double(allocations);
    std::printf("1000 walking soldiers: mean tick %.3f ms (%.2f%% of the 40 ms tick), %.2f x the moving tick %.3f ms "
                "(limit 1.5)%s, %d running and %d still on their way at the end, allocations %llu\n",
                mean / 1e6, 100.0 * mean / 40e6, ratio, moving / 1e6, ratio <= 1.5 ? "" : "  OVER", running, steps_left,
                (unsigned long long)allocations);
  }
  reset_units();
  free_effect_pools();
}
BENCHMARK(BM_ThousandWalkingSoldiers)->Iterations(1)->Unit(benchmark::kMillisecond);

// Two blocks of 500 soldiers, five columns deep and a hundred rows long, side by side:
// each has enemies within its rifle's five cells; every cell seen by every side. The map
// keeps a record pool, as a mission's does, for the bodies the dead leave.
void skirmish() {
  reset_units();
  battlefield();
  alloc_map_objects(4096);
  for (uint32_t i = 0; i < MAP_CELLS; ++i) g_map.flags[i] &= ~uint32_t(CELL_BLOCKED_QUARTERS | CELL_IMPASSABLE);
  map_mark_border();
  std::memset(g_map.fog, 0x0F, sizeof g_map.fog);
  g_name_tables.hit_types[0] = HIT_TYPE{"bench", 24, 8, HIT_MODE_ALL, 0};
  g_name_tables.hit_type_count = 1;
  g_fight_shot.hit_type = 0;
  for (int i = 0; i < 1000; ++i) {
    const int side = i & 1, k = i >> 1;
    GUNER_UNIT* s = bench_soldier(side, 100 + 5 * side + k % 5, 28 + k / 5, k & 3);
    s->flags |= UF_HOLD_POSITION;
  }
}

void BM_ThousandFightingSoldiers(benchmark::State& state) {
  world();
  if (!alloc_effect_pools()) return state.SkipWithError("no shot pools");
  for (auto _ : state) {
    const double moving = moving_mean_ns();
    skirmish();
    random_set_states(99, 7);
    g_game.game_tick = 0;
    uint64_t allocations = 0;
    const double mean = mean_tick_ns(1000, &allocations);
    int alive = 0, crouched = 0;
    uint64_t rounds = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      auto* s = static_cast<GUNER_UNIT*>(u);
      if (!s->is_alive()) continue;
      ++alive;
      crouched += s->posture;
      rounds += uint64_t(30000 - s->ammunition[0]) + uint64_t(30000 - s->ammunition[1]);
    }
    const double ratio = mean / moving;
    state.counters["mean_tick_ms"] = mean / 1e6;
    state.counters["ratio"] = ratio;
    state.counters["allocs"] = double(allocations);
    std::printf("1000 fighting soldiers: mean tick %.3f ms (%.2f%% of the 40 ms tick), %.2f x the moving tick %.3f ms "
                "(limit 2)%s; %d alive (%d crouching), %llu rounds left the living, allocations %llu\n",
                mean / 1e6, 100.0 * mean / 40e6, ratio, moving / 1e6, ratio <= 2.0 ? "" : "  OVER", alive, crouched,
                (unsigned long long)rounds, (unsigned long long)allocations);
  }
  reset_units();
  free_map_objects();
  free_effect_pools();
}
BENCHMARK(BM_ThousandFightingSoldiers)->Iterations(1)->Unit(benchmark::kMillisecond);

// A van that answers the boarding protocol through the boarding functions.
struct BENCH_VAN : FURG_UNIT {
  int accepts_unit(UNIT* u) override { return van_accepts_unit(this, u, false); }
  int ready_to_board(UNIT* u, int) override { return van_ready_to_board(this, u); }
  void prepare_boarding(UNIT* u) override { van_prepare_boarding(this, u); }
  int take_aboard(UNIT* u) override { return van_take_aboard(this, u); }
};
class BENCH_VAN_DESC : public FURG_DESC {
 public:
  BENCH_VAN_DESC() : FURG_DESC("benchvan") {
    health = 100;
    stock = 10;
    std::snprintf(display_name, sizeof display_name, "benchvan");
  }
  UNIT* make_unit() override {
    void* block = mem_alloc(sizeof(BENCH_VAN), "unit.benchvan");
    return block ? new (block) BENCH_VAN() : nullptr;
  }
  int load_graphics() override { return 1; }
};
BENCH_VAN_DESC g_van;

// Ten vans facing +x, each with ten soldiers on the quarters behind and beside its rear,
// every soldier told to enter its van: one tick boards all hundred.
void boarding_yard() {
  reset_units();
  battlefield();
  for (uint32_t i = 0; i < MAP_CELLS; ++i) g_map.flags[i] &= ~uint32_t(CELL_BLOCKED_QUARTERS | CELL_IMPASSABLE);
  map_mark_border();
  std::memset(g_map.fog, 0x0F, sizeof g_map.fog);
  for (int v = 0; v < 10; ++v) {
    const int x = 20 + 6 * v, y = 40;
    UNIT* van = create_unit(&g_van, 0);
    PLACEMENT_RECORD r{0, 0, 100, 0, {0, 0}, x * 32 + 16, y * 32 + 16, 0};
    van->place(&r);
    van->put_on_map();
    // The rear quarters of the cell behind (1, 3) and the near quarters of the cells
    // behind and beside it.
    const int cells[5][2] = {{-1, 0}, {-1, -1}, {-1, 1}, {-1, 0}, {-1, -1}};
    const int quarters[5][2] = {{1, 3}, {3, 3}, {1, 1}, {1, 3}, {3, 3}};
    for (int k = 0; k < 10; ++k) {
      GUNER_UNIT* s = bench_soldier(0, x + cells[k / 2][0], y + cells[k / 2][1], quarters[k / 2][k & 1]);
      unit_push_order_unit(&s->orders, ORDER_ENTER, van);
    }
  }
}

void BM_HundredSoldiersBoardTenVans(benchmark::State& state) {
  world();
  if (!alloc_effect_pools()) return state.SkipWithError("no shot pools");
  double total = 0;
  int runs = 0, boarded = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    boarding_yard();
    state.ResumeTiming();
    const uint64_t before = g_allocations.load();
    ++g_game.game_tick;
    const double t0 = thread_ns();
    update_units();
    total += thread_ns() - t0;
    allocations += g_allocations.load() - before;
    ++runs;
    boarded = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (u->description == &g_van) boarded += static_cast<BENCH_VAN*>(u)->passenger_count;
  }
  const double mean = total / runs;
  state.counters["tick_ms"] = mean / 1e6;
  state.counters["boarded"] = boarded;
  state.counters["allocs"] = double(allocations);
  std::printf("100 soldiers boarding 10 vans: %.3f ms, %.2f%% of the 40 ms tick (limit 2.5%%)%s, %d aboard after the "
              "tick, allocations %llu\n",
              mean / 1e6, 100.0 * mean / 40e6, mean <= 1e6 ? "" : "  OVER", boarded, (unsigned long long)allocations);
  reset_units();
  free_effect_pools();
}
BENCHMARK(BM_HundredSoldiersBoardTenVans)->Iterations(20)->Unit(benchmark::kMicrosecond);
// mission_tick over the same 1000 units in 100 groups on a field of 64 zones (32 x 32
// cells each), with four scripts testing census counters every 64 ticks after the
// recount: the mean of 1024 ticks (16 recounts) against update_units of the same units
// in the same run (at most 0.2 of it), and the heap allocations (must be 0).
std::vector<uint8_t> mission_scripts_bytes() {
  const auto push = [](uint32_t v) { return 0x80000000u | v; };
  std::vector<std::vector<uint32_t>> scripts(4);
  for (int s = 0; s < 4; ++s) {
    for (uint32_t g = 0; g < 25; ++g) {
      const uint32_t group = uint32_t(s) * 25 + g;
      // op 3: the group's units and weapons above 3; op 5: its units in a zone; op 26 on the
      // two, op 2 joins them and op 7 goes on.
      for (uint32_t w : {push(3), push(group), push(1), push(3), 3u, push(1), push(0), push(group), push(group % 64 + 1),
                         5u, 2u, 26u, 26u, push(1), 7u})
        scripts[size_t(s)].push_back(w);
    }
    scripts[size_t(s)].push_back(0x7FFFFFFF);
  }
  std::vector<uint8_t> out;
  std::string error;
  if (!mis_scripts_encode(scripts, out, error)) std::printf("scripts: %s\n", error.c_str());
  return out;
}

void BM_MissionTick(benchmark::State& state) {
  world();
  for (auto _ : state) {
    army(1000);
    for (int y = 0; y < MAP_SIDE; ++y)
      for (int x = 0; x < MAP_SIDE; ++x)
        g_map.flags[map_cell_index(x, y)] |= uint32_t((y / 32) * 8 + x / 32 + 1 > 63 ? 63 : (y / 32) * 8 + x / 32 + 1) << 24;
    int n = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->mis_group = uint8_t(n++ % 100);
    groups_set_defaults();
    const std::vector<uint8_t> file = mission_scripts_bytes();
    mission_scripts_read(file.data(), file.size());
    serve_path_requests();
    // The baseline: the units' own tick over the same army.
    double units = 0;
    for (int t = 0; t < 256; ++t) {
      ++g_game.game_tick;
      const double t0 = thread_ns();
      update_units();
      units += thread_ns() - t0;
    }
    const uint64_t before = g_allocations.load();
    double total = 0, slowest = 0;
    for (int t = 0; t < 1024; ++t) {
      ++g_game.game_tick;
      const double t0 = thread_ns();
      mission_tick();
      const double ns = thread_ns() - t0;
      total += ns;
      slowest = std::max(slowest, ns);
    }
    const uint64_t allocations = g_allocations.load() - before;
    const double mean = total / 1024, base = units / 256;
    int kept = 0;
    for (int32_t i = 0; i < g_mission.script_count; ++i) kept += g_mission.scripts[i].words != nullptr;
    state.counters["mean_tick_us"] = mean / 1e3;
    state.counters["slowest_tick_us"] = slowest / 1e3;
    state.counters["ratio_to_units"] = mean / base;
    state.counters["of_40ms_tick_pct"] = 100.0 * mean / 40e6;
    state.counters["allocs"] = double(allocations);
    std::printf("mission tick: mean %.1f us, slowest (a recount) %.1f us, %.3f of update_units (%.1f us; limit 0.2)%s, "
                "%.3f%% of the 40 ms tick, %d scripts running, allocations %llu\n",
                mean / 1e3, slowest / 1e3, mean / base, base / 1e3, mean / base <= 0.2 ? "" : "  OVER",
                100.0 * mean / 40e6, kept, (unsigned long long)allocations);
    scripts_free();
  }
  reset_units();
}
BENCHMARK(BM_MissionTick)->Iterations(1)->Unit(benchmark::kMillisecond);

// The air wings: 16 wings of 16 planes over the battlefield, four of each kind, each at
// work over its target point (bombers on their runs, spotters revealing at sight 31,
// transports over quarters that are all taken, so that they try and drop nobody); one
// air_wings_tick per tick, re-armed untimed every 200 ticks (planes back over their
// points, the shot pool emptied). The mean must stay at most 0.5 ms and at most twice
// BM_ThousandMovingUnits of the same run, with no allocation; the spotters' share comes
// from a replica that times each wing's tick apart.
struct BENCH_PLANE : PLANE_DESC {
  explicit BENCH_PLANE(const char* name) : PLANE_DESC(name) {
    graphics_loaded = 1;
    speed = 5.0f;
    turn = 0.05f;
    fire_speed = 4.0f;
    health = 200;
    sight = 31;
    shot_ahead = 48.0f;
    spy_fuel = 60000;
    para_reload = 10;
  }
  ~BENCH_PLANE() { graphics_loaded = 0; }
};

void air_world(BENCH_PLANE* types[4], SHOT_DESC* bomb, UNIT_DESC* rifle) {
  reset_units();
  free_air_wings();
  free_player_planes();
  battlefield();
  // Every quarter taken: the transports find nowhere to drop.
  for (uint32_t i = 0; i < MAP_CELLS; ++i) g_map.flags[i] |= CELL_BLOCKED_QUARTERS;
  types[0]->sight = 6;   // the bombers see what the demo's see; the spotters 31
  types[0]->weapon.shot = bomb;
  types[0]->weapon.range.base = 160;
  types[0]->weapon.dead_zone.base = 40;
  types[0]->weapon.reload_time.base = 9;
  types[0]->weapon.damage.base = 100;
  types[0]->weapon.speed.base = 6;
  types[0]->weapon.accuracy.base = 24;
  for (int player = 0; player < 3; ++player) {
    for (int kind = 0; kind < 4; ++kind) {
      PLANE_SLOT& slot = g_players[player].planes[kind];
      slot = PLANE_SLOT{uint32_t(kind), types[kind], 50, 1000, nullptr};
      add_planes(&slot, 64);
    }
    for (SUPPORT_SLOT& s : g_players[player].support) {
      s = SUPPORT_SLOT{};
      s.units[0] = rifle;
      s.counts[0] = 5;
    }
  }
  g_lcg = 555;
  for (int w = 0; w < 16; ++w) {
    const SUPPORT_POINT point = {ROUTE_TARGET, uint16_t(1024 + lcg(6144)), uint16_t(1024 + lcg(6144))};
    air_wing_launch(w % 3, w % 4, 16, 1, &point);
  }
}

// Every plane back over its wing's point, at work there.
void air_rearm() {
  free_effect_pools();
  alloc_effect_pools();
  for (WING* w = g_wings; w; w = w->next)
    for (PLANE* p = w->planes; p; p = p->next) {
      p->leg = 1;
      p->x = float(w->route[1].x + (p->slot % 4) * 24);
      p->y = float(w->route[1].y + (p->slot / 4) * 24);
      p->health = 200;
      p->hold = 0;
      plane_set_aim(p, float(w->route[1].x), float(w->route[1].y));
      p->state = 1;
      p->counter = w->kind == PLANE_KIND_BOMBER ? 1000000 : w->kind == PLANE_KIND_SPY ? 60000 : 0;
      p->fuel = p->point_fuel = 60000;
      p->reload = 0;
      for (uint8_t& c : p->cargo) c = 5;
    }
}

// The spotters' sight circle of radius 31 as the marking walks it: one point per column
// at the column's full height, then the lower half mirrored.
SIGHT_POINT g_circle31[2 * 63];

void sight_circle_31() {
  constexpr int r = SIGHT_RADIUS_MAX;
  int n = 0;
  for (int dx = r; dx >= -r; --dx) {
    int h = 0;
    while ((h + 1) * (h + 1) + dx * dx <= r * r) ++h;
    g_circle31[n++] = SIGHT_POINT{int8_t(dx), int8_t(-h)};
  }
  for (int i = n - 1; i >= 0; --i) g_circle31[n + (n - 1 - i)] = SIGHT_POINT{g_circle31[i].dx, int8_t(-g_circle31[i].dy)};
  g_sight_circles[r] = SIGHT_CIRCLE{uint16_t(2 * n), g_circle31};
}

void BM_AirWings(benchmark::State& state) {
  world();
  const SIGHT_CIRCLE saved_circle = g_sight_circles[SIGHT_RADIUS_MAX];
  sight_circle_31();
  BENCH_PLANE bomber("bomber"), spotter("spotter"), transport("transport"), transport2("transport2");
  BENCH_PLANE* types[4] = {&bomber, &spotter, &transport, &transport2};
  SHOT_DESC bomb("bomb");
  BENCH_VEHICLE_DESC rifle("rifle", "guner", 0);
  constexpr int TICKS = 2000;
  for (auto _ : state) {
    air_world(types, &bomb, &rifle);
    int planes = 0;
    for (const WING* w = g_wings; w; w = w->next)
      for (const PLANE* p = w->planes; p; p = p->next) ++planes;
    double total = 0, slowest = 0;
    uint64_t allocations = 0;
    for (int t = 0; t < TICKS; ++t) {
      if (t % 200 == 0) air_rearm();
      ++g_game.game_tick;
      const uint64_t before = g_allocations.load();
      const double t0 = thread_ns();
      air_wings_tick();
      const double ns = thread_ns() - t0;
      allocations += g_allocations.load() - before;
      total += ns;
      slowest = std::max(slowest, ns);
    }
    // The replica: each wing's tick timed apart, by kind.
    air_world(types, &bomb, &rifle);
    double by_kind[4] = {};
    for (int t = 0; t < TICKS; ++t) {
      if (t % 200 == 0) air_rearm();
      ++g_game.game_tick;
      for (WING* w = g_wings; w; w = w->next) {
        const double t0 = thread_ns();
        w->tick();
        by_kind[w->kind] += thread_ns() - t0;
      }
    }
    const double all = by_kind[0] + by_kind[1] + by_kind[2] + by_kind[3];
    const double mean_ms = total / TICKS / 1e6;
    const double ratio = g_thousand_mean_ms > 0 ? mean_ms / g_thousand_mean_ms : 0;
    state.counters["mean_tick_ms"] = mean_ms;
    state.counters["slowest_tick_ms"] = slowest / 1e6;
    state.counters["of_40ms_tick_pct"] = 100.0 * mean_ms / 40.0;
    state.counters["vs_1000_units"] = ratio;
    state.counters["spotters_pct"] = 100.0 * by_kind[1] / all;
    state.counters["allocs"] = double(allocations);
    std::printf("16 wings of 16 planes (%d planes): mean tick %.3f ms (limit 0.5 ms)%s, %.2f%% of the 40 ms tick, "
                "%.2f x the 1000 units' tick (limit 2)%s, slowest %.3f ms; spotters %.1f%%, bombers %.1f%%, "
                "transports %.1f%% of the wings' time; allocations %llu\n",
                planes, mean_ms, mean_ms <= 0.5 ? "" : "  OVER", 100.0 * mean_ms / 40.0, ratio,
                g_thousand_mean_ms <= 0 ? " (1000 units not run)" : ratio <= 2.0 ? "" : "  OVER", slowest / 1e6,
                100.0 * by_kind[1] / all, 100.0 * by_kind[0] / all, 100.0 * (by_kind[2] + by_kind[3]) / all,
                (unsigned long long)allocations);
  }
  free_air_wings();
  free_player_planes();
  free_effect_pools();
  reset_units();
  g_sight_circles[SIGHT_RADIUS_MAX] = saved_circle;
}
BENCHMARK(BM_AirWings)->Iterations(1)->Unit(benchmark::kMillisecond);

// The computer players' thinks: 1000 tanks of two computer players in 10 groups (modes 5
// and 6, wander and hunting wander) holding 20 of the 64 zones of the field, each firing at
// an enemy half the time (the group points), 64 mission ticks after a warm-up of 64. The
// mean tick and the slowest phase (tick & 15) as ratios to the moving tick of the same run
// (limits 0.5 and 2), one salvo decision of a rocket truck over the same units (limit
// 0.5 ms), and the allocations (must be 0).
struct BENCH_ROCKET : TRUCK_UNIT {
  int can_salvo_point(int, int) override { return 2; }
};
class BENCH_ROCKET_DESC : public VEHICLE_DESC {
 public:
  BENCH_ROCKET_DESC() : VEHICLE_DESC("rocket") {
    health = 100;
    flags |= KATYA_DESC_CLASS_BIT;
    std::snprintf(display_name, sizeof display_name, "rocket");
  }
  UNIT* make_unit() override {
    void* block = mem_alloc(sizeof(BENCH_ROCKET), "unit.%s", display_name);
    return block ? new (block) BENCH_ROCKET() : nullptr;
  }
  int load_graphics() override { return 1; }
};
BENCH_ROCKET_DESC g_rocket;

void thinking_army() {
  reset_units();
  battlefield();
  for (int y = 0; y < MAP_SIDE; ++y)
    for (int x = 0; x < MAP_SIDE; ++x) g_map.flags[map_cell_index(x, y)] |= uint32_t((y / 32) * 8 + x / 32 + 1) << 24;
  for (int z = 0; z < 65; ++z) compute_zone_extents(map_zone(uint32_t(z)));
  groups_set_defaults();
  for (int g = 0; g < 10; ++g) {
    MIS_GROUP& r = g_mis_groups[g];
    r.owner = uint8_t(g < 5 ? 0 : 1);
    r.mode = uint8_t(g & 1 ? 6 : 5);
    r.flags = AIG_WANDER | AIG_HUNT_WANDER;
    r.zone[0] = uint8_t(2 * g + 1), r.zone[1] = uint8_t(2 * g + 2);
    r.target_group[0] = uint8_t((g + 5) % 10), r.target_group[1] = uint8_t((g + 6) % 10);
  }
  for (int p = 0; p < 2; ++p) g_players[p].state = PLAYER_COMPUTER;
  g_lcg = 991;
  std::vector<ARMOUR_UNIT*> tanks;
  for (int i = 0; i < 1000; ++i) {
    const int g = i % 10;
    // Most start in their zones, some anywhere.
    const int zone = 2 * g + 1 + (i & 1);
    int x, y;
    do {
      if (i % 4 == 3) x = 5 + lcg(246), y = 5 + lcg(246);
      else x = ((zone - 1) % 8) * 32 + lcg(32), y = ((zone - 1) / 8) * 32 + lcg(32);
    } while (!free_cell(x, y));
    auto* t = static_cast<ARMOUR_UNIT*>(vehicle(&g_tank, g < 5 ? 0 : 1, x, y));
    t->mis_group = uint8_t(g);
    t->team_sight = 0x0F;
    t->action = ACTION_STAND;
    t->ai_start_delay = uint8_t(ai_draw_wait(g_misc_desc.ai_tankwaitstartattack));
    t->ai_zone_delay = uint8_t(ai_draw_wait(g_misc_desc.ai_tankwaittozonemove) / 4);
    t->ai_wander_delay = uint16_t(ai_draw_wait(g_misc_desc.ai_tankwaitrndmove) / 4);
    tanks.push_back(t);
  }
  for (size_t i = 0; i < tanks.size(); i += 2) {
    ARMOUR_UNIT* enemy = tanks[(i + 505) % tanks.size()];
    if (enemy->owner != tanks[i]->owner) tanks[i]->weapon_target[0] = enemy;
  }
}

// The waits of misc\misc at their defaults.
void tank_waits() {
  g_misc_desc.ai_tankwaitstartattack = {2, 5};
  g_misc_desc.ai_tankwaitrndmove = {160, 200};
  g_misc_desc.ai_tankwaittozonemove = {4, 6};
  g_misc_desc.ai_katyaminfireunits = 12;
}

// 64 mission ticks after 64 of warming up, from fixed generator states: their total, the
// mean of each of the 16 phases, the slowest phase and the allocations made.
struct THINK_TIMES {
  double total = 0, phases[16] = {};
  int slowest = 0;
  uint64_t allocations = 0;
};
THINK_TIMES time_mission_ticks() {
  random_set_states(99, 7);
  g_game.game_tick = 0;
  for (int t = 0; t < 64; ++t) {
    ++g_game.game_tick;
    mission_tick();
  }
  THINK_TIMES times;
  const uint64_t before = g_allocations.load();
  for (int t = 0; t < 64; ++t) {
    ++g_game.game_tick;
    const double t0 = thread_ns();
    mission_tick();
    const double ns = thread_ns() - t0;
    times.total += ns;
    times.phases[g_game.game_tick & 15] += ns / 4;
  }
  times.allocations = g_allocations.load() - before;
  for (int p = 1; p < 16; ++p)
    if (times.phases[p] > times.phases[times.slowest]) times.slowest = p;
  return times;
}

void BM_ThousandThinkingUnits(benchmark::State& state) {
  world();
  tank_waits();
  for (auto _ : state) {
    const double moving = moving_mean_ns();
    thinking_army();
    const THINK_TIMES times = time_mission_ticks();
    const double total = times.total, *phases = times.phases;
    const uint64_t allocations = times.allocations;
    const int slowest = times.slowest;
    int queued = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) queued += unit_orders_waiting(&u->orders) != 0 || u->action != 1;
    // One salvo decision of a rocket truck of the first player over the same units.
    auto* rocket = static_cast<TRUCK_UNIT*>(create_unit(&g_rocket, 0));
    rocket->cell_x = rocket->cell_y = 128;
    rocket->team_sight = 0x0F;
    const uint64_t salvo_before = g_allocations.load();
    const double s0 = thread_ns();
    int chosen = 0;
    for (int i = 0; i < 100; ++i) {
      int32_t x = 0, y = 0;
      chosen += katya_choose_salvo_point(rocket, &x, &y);
    }
    const double salvo = (thread_ns() - s0) / 100;
    const uint64_t salvo_allocations = g_allocations.load() - salvo_before;
    const double mean = total / 64;
    state.counters["mean_tick_us"] = mean / 1e3;
    state.counters["ratio_mean"] = mean / moving;
    state.counters["ratio_slowest_phase"] = phases[slowest] / moving;
    state.counters["salvo_ms"] = salvo / 1e6;
    state.counters["allocs"] = double(allocations + salvo_allocations);
    std::printf("1000 thinking tanks: mean mission tick %.1f us, %.3f x the moving tick %.3f ms (limit 0.5)%s, %.3f%% of "
                "the 40 ms tick; slowest phase %d %.1f us, %.3f x (limit 2)%s; %d units with orders or acting\n",
                mean / 1e3, mean / moving, moving / 1e6, mean / moving <= 0.5 ? "" : "  OVER", 100.0 * mean / 40e6, slowest,
                phases[slowest] / 1e3, phases[slowest] / moving, phases[slowest] / moving <= 2 ? "" : "  OVER", queued);
    std::printf("  phases (us):");
    for (int p = 0; p < 16; ++p) std::printf(" %d:%.1f", p, phases[p] / 1e3);
    std::printf("\n  salvo decision %.3f ms (limit 0.5 ms)%s, %.2f%% of the 40 ms tick, %d of 100 chose a block; "
                "allocations %llu\n",
                salvo / 1e6, salvo <= 0.5e6 ? "" : "  OVER", 100.0 * salvo / 40e6, chosen,
                (unsigned long long)(allocations + salvo_allocations));
  }
  for (int p = 0; p < 2; ++p) g_players[p].state = 1;
  groups_set_defaults();
  reset_units();
}
BENCHMARK(BM_ThousandThinkingUnits)->Iterations(1)->Unit(benchmark::kMillisecond);

// The thinks of what soldiers man: 1000 units of two computer players in 10 groups of
// modes 2 to 6 on the 256 x 256 field (400 soldiers, 300 anti-tank guns, 100 howitzers,
// 100 emplacements, 100 garrisoned houses without sites), the crews of their own group or
// the next, some outside their zones, half of them with a target in another group. As the
// tanks' bench: 64 mission ticks after a warm-up of 64, the mean tick and the slowest
// phase against the moving tick of the same run (limits 0.5 and 2), allocations (0).
class BENCH_KIND_DESC : public UNIT_DESC {
 public:
  BENCH_KIND_DESC(const char* name, const char* keyword, uint32_t bits) : UNIT_DESC(name), keyword_(keyword) {
    health = 100;
    ammo1 = ammo2 = 10;
    flags |= bits;
    std::snprintf(display_name, sizeof display_name, "%s", name);
  }
  UNIT* make_unit() override { return unit_object_create(keyword_, display_name); }
  int load_graphics() override { return 1; }

 private:
  const char* keyword_;
};
BENCH_KIND_DESC g_manned_rifle("rifle", "guner", SOLDIER_DESC_CLASS_BIT | GUNER_DESC_CLASS_BIT),
    g_manned_atg("atg", "atg", TOWGUN_DESC_CLASS_BIT | ATG_DESC_CLASS_BIT),
    g_manned_gaub("gaub", "gaub", TOWGUN_DESC_CLASS_BIT | GAUB_DESC_CLASS_BIT),
    g_manned_nest("nest", "machine", MACHINE_DESC_CLASS_BIT), g_manned_house("house", "house", HOUSE_DESC_CLASS_BIT);

void manned_army() {
  reset_units();
  battlefield();
  for (int y = 0; y < MAP_SIDE; ++y)
    for (int x = 0; x < MAP_SIDE; ++x) g_map.flags[map_cell_index(x, y)] |= uint32_t((y / 32) * 8 + x / 32 + 1) << 24;
  for (int z = 0; z < 65; ++z) compute_zone_extents(map_zone(uint32_t(z)));
  groups_set_defaults();
  for (int g = 0; g < 10; ++g) {
    MIS_GROUP& r = g_mis_groups[g];
    r.owner = uint8_t(g < 5 ? 0 : 1);
    r.mode = uint8_t(2 + g % 5);
    r.flags = AIG_WANDER | AIG_HUNT_WANDER;
    r.zone[0] = uint8_t(2 * g + 1), r.zone[1] = uint8_t(2 * g + 2);
    r.target_group[0] = uint8_t((g + 5) % 10), r.target_group[1] = uint8_t((g + 6) % 10);
  }
  for (int p = 0; p < 2; ++p) g_players[p].state = PLAYER_COMPUTER;
  g_lcg = 917;
  std::vector<UNIT*> units;
  for (int i = 0; i < 1000; ++i) {
    const int g = i % 10, player = g < 5 ? 0 : 1;
    const int zone = 2 * g + 1 + (i & 1);
    int x, y;
    do {
      if (i % 4 == 3) x = 5 + lcg(246), y = 5 + lcg(246);
      else x = ((zone - 1) % 8) * 32 + lcg(32), y = ((zone - 1) / 8) * 32 + lcg(32);
    } while (!free_cell(x, y));
    const int kind = i % 10;   // 0..3 soldiers, 4..6 guns, 7 howitzer, 8 emplacement, 9 house
    UNIT_DESC* d = kind < 4 ? &g_manned_rifle : kind < 7 ? &g_manned_atg : kind == 7 ? &g_manned_gaub : kind == 8 ? &g_manned_nest : &g_manned_house;
    UNIT* u = create_unit(d, player);
    if (!u) continue;
    u->cell_x = int16_t(x), u->cell_y = int16_t(y);
    u->offset_x = u->offset_y = int16_t(CELL_CENTRE_SUB);
    u->health = 100;
    u->ammunition[0] = u->ammunition[1] = 10;
    u->mis_group = uint8_t(g);
    u->team_sight = 0x0F;
    u->action = ACTION_STAND;
    const uint8_t crew = uint8_t(i % 20 < 10 ? g : (g + 1) % 5 + (g < 5 ? 0 : 5));
    if (auto* gun = dynamic_cast<GUN_UNIT*>(u)) {
      for (int c = 0; c < 1 + (i & 1); ++c) gun->crew[c].snapshot.description = &g_manned_rifle, gun->crew[c].snapshot.state[0] = crew;
    } else if (auto* m = dynamic_cast<MACHINE_UNIT*>(u)) {
      m->crew[0].snapshot.description = &g_manned_rifle, m->crew[0].snapshot.state[0] = crew;
    } else if (auto* h = dynamic_cast<HOUSE_UNIT*>(u)) {
      h->site_index = 255;
      for (int p = 0; p < 4; ++p) h->places[p].description = &g_manned_rifle, h->places[p].state[0] = crew;
    } else if (auto* s = dynamic_cast<GUNER_UNIT*>(u)) {
      s->ai_start_delay = uint8_t(ai_draw_wait(g_misc_desc.ai_soldwaitstartattack));
      s->ai_enter_delay = uint8_t(ai_draw_wait(g_misc_desc.ai_soldwaitgoin));
      s->ai_zone_delay = uint8_t(ai_draw_wait(g_misc_desc.ai_soldwaittozonemove) / 4);
      s->ai_wander_delay = uint16_t(ai_draw_wait(g_misc_desc.ai_soldwaitrndmove) / 4);
    }
    if (!dynamic_cast<HOUSE_UNIT*>(u)) u->link_cell();
    units.push_back(u);
  }
  for (size_t i = 0; i < units.size(); i += 2) {
    UNIT* enemy = units[(i + 505) % units.size()];
    if (enemy->owner != units[i]->owner) units[i]->ai_target = enemy;
  }
}

void soldier_waits() {
  g_misc_desc.ai_soldwaitstartattack = {2, 5};
  g_misc_desc.ai_soldwaitgoin = {4, 4};
  g_misc_desc.ai_soldwaitagoin = {1, 2};
  g_misc_desc.ai_soldwaitnzgoin = {4, 8};
  g_misc_desc.ai_soldwaitrndmove = {120, 200};
  g_misc_desc.ai_soldwaittozonemove = {4, 4};
  g_misc_desc.ai_domwaitunload = 10;
}

void BM_ThousandThinkingSoldiersAndGuns(benchmark::State& state) {
  world();
  soldier_waits();
  for (auto _ : state) {
    const double moving = moving_mean_ns();
    manned_army();
    const THINK_TIMES times = time_mission_ticks();
    const double total = times.total, *phases = times.phases;
    const uint64_t allocations = times.allocations;
    const int slowest = times.slowest;
    int queued = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) queued += unit_orders_waiting(&u->orders) != 0;
    const double mean = total / 64;
    state.counters["mean_tick_us"] = mean / 1e3;
    state.counters["ratio_mean"] = mean / moving;
    state.counters["ratio_slowest_phase"] = phases[slowest] / moving;
    state.counters["allocs"] = double(allocations);
    std::printf("1000 thinking soldiers, guns, emplacements and houses: mean mission tick %.1f us, %.3f x the moving "
                "tick %.3f ms (limit 0.5)%s, %.3f%% of the 40 ms tick; slowest phase %d %.1f us, %.3f x (limit 2)%s, "
                "%.3f%% of the 40 ms tick; %d units with orders; allocations %llu\n",
                mean / 1e3, mean / moving, moving / 1e6, mean / moving <= 0.5 ? "" : "  OVER", 100.0 * mean / 40e6, slowest,
                phases[slowest] / 1e3, phases[slowest] / moving, phases[slowest] / moving <= 2 ? "" : "  OVER",
                100.0 * phases[slowest] / 40e6, queued, (unsigned long long)allocations);
  }
  for (int p = 0; p < 2; ++p) g_players[p].state = 1;
  groups_set_defaults();
  reset_units();
}
BENCHMARK(BM_ThousandThinkingSoldiersAndGuns)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (MOVE_CURVE& c : g_move_curves) c = MOVE_CURVE{0, nullptr};
  free_units();
  return 0;
}

// Crewed guns: 200 manned anti-tank guns and howitzers of two sides with tanks in range,
// the anti-tank guns choosing targets in their arc, turning barrel and carriage and
// firing, the howitzers shelling the enemy's block from queued fire orders; the tanks
// hold fire, the shells do no damage, so the fight stays in place (no death, no
// allocation). Mean tick at most 0.5 x the 1000-unit moving tick of the same run.
SHOT_DESC g_gun_shot("gunshot");

template <class BASE>
class BENCH_GUN_DESC : public BASE {
 public:
  explicit BENCH_GUN_DESC(const char* name) : BASE(name) {
    this->health = 100;
    this->ammo1 = 30000;
    this->scan_delay = 12;
    this->crew = &g_crew;
    this->gun_turn_delay = 2;
    this->max_gun_turn = 4;
    this->turn_delay = {2, 0};
    this->move_speed = {128, 0};
    this->can_attack_point = 1;
    std::snprintf(this->display_name, sizeof this->display_name, "%s", name);
    WEAPON_RECORD& w = this->weapon;
    w.shot = &g_gun_shot;
    w.range = {480, 0};
    w.dead_zone = {32, 0};
    w.damage = {0, 0};
    w.delay = {2, 0};
    w.speed = {24, 0};
    w.ammo_per_shot = 1;
    w.reload_time = {30, 0};
  }
  int load_graphics() override { return 1; }
};
BENCH_GUN_DESC<ATG_DESC> g_bench_atg("atg");
BENCH_GUN_DESC<GAUB_DESC> g_bench_gaub("howitzer");
BENCH_FIGHT_DESC<TANK_UNIT> g_gun_target("target");

// Each side: 100 guns in five columns of twenty rows, two cells apart; its 40 tanks in
// two columns behind, spread farther north and south than the guns.
void gun_battle() {
  reset_units();
  battlefield();
  for (uint32_t i = 0; i < MAP_CELLS; ++i) g_map.flags[i] &= ~uint32_t(CELL_BLOCKED_QUARTERS | CELL_IMPASSABLE);
  map_mark_border();
  std::memset(g_map.fog, 0x0F, sizeof g_map.fog);
  g_name_tables.hit_types[0] = HIT_TYPE{"bench", 24, 8, HIT_MODE_ALL, 0};
  g_name_tables.hit_type_count = 1;
  g_gun_shot.hit_type = 0;
  g_gun_target.health = 30000;
  g_gun_target.crew_number = 0;
  const PERCENT_RECORD crew{0, 100, 100, 50, 0};
  for (int i = 0; i < 200; ++i) {
    const int side = i & 1, k = i >> 1;
    UNIT* u = create_unit(k & 1 ? static_cast<UNIT_DESC*>(&g_bench_gaub) : &g_bench_atg, side);
    // Every third gun starts a quarter turn off the enemy: its carriage turns first.
    const int facing = ((side ? 16 : 0) + (k % 3 == 0 ? 8 : 0)) & 31;
    PLACEMENT_RECORD r{0, 0, 100, 0, {30000, 0}, (100 + 2 * (k % 5) + 14 * side) * 32 + 16,
                       (28 + 2 * (k / 5)) * 32 + 16, facing};
    u->place(&r);
    for (int c = 0; c < 2; ++c) u->add_contained(&crew, &g_crew);
    u->put_on_map();
  }
  for (int i = 0; i < 80; ++i) {
    const int side = i & 1, k = i >> 1;
    UNIT* u = create_unit(&g_gun_target, side);
    PLACEMENT_RECORD r{0, 0, 30000, 0, {0, 0}, (97 + k % 2 + 19 * side) * 32 + 16, (14 + 2 * (k / 2)) * 32 + 16,
                       side ? 16 : 0};
    u->place(&r);
    u->put_on_map();
    u->flags |= UF_HOLD_POSITION | UF_HOLD_FIRE;
  }
}

// A howitzer whose fire orders ran out shells the enemy's block again.
void reorder_howitzers() {
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if (u->description != &g_bench_gaub || unit_orders_waiting(&u->orders) != 0) continue;
    const int16_t x = int16_t((u->owner ? 100 : 114) * 32 + 16), y = int16_t(u->pixel_y());
    for (int n = 0; n < 3; ++n) unit_push_order_xy(&u->orders, ORDER_ATTACK_POINT, x, y);
  }
}

void BM_TwoHundredCrewedGuns(benchmark::State& state) {
  world();
  if (!alloc_effect_pools()) return state.SkipWithError("no shot pools");
  for (auto _ : state) {
    const double moving = moving_mean_ns();
    gun_battle();
    random_set_states(99, 7);
    g_game.game_tick = 0;
    std::vector<uint8_t> facings;
    facings.reserve(256);
    const uint64_t before = g_allocations.load();
    double total = 0, slowest = 0;
    int fired = 0, carriage_turns = 0;
    for (int t = 0; t < 1000; ++t) {
      ++g_game.game_tick;
      reorder_howitzers();
      facings.clear();
      for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
        if (auto* g = dynamic_cast<GUN_UNIT*>(u)) facings.push_back(g->facing);
      const uint16_t free_before = g_shot_pool.free_head;
      const double t0 = thread_ns();
      tick_effects();
      update_units();
      const double ns = thread_ns() - t0;
      fired += g_shot_pool.free_head != free_before;
      size_t i = 0;
      for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
        if (auto* g = dynamic_cast<GUN_UNIT*>(u)) carriage_turns += i < facings.size() && facings[i++] != g->facing;
      total += ns;
      slowest = std::max(slowest, ns);
    }
    const uint64_t allocations = g_allocations.load() - before;
    int spent = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (dynamic_cast<GUN_UNIT*>(u)) spent += 30000 - u->ammunition[0];
    const double mean = total / 1000, ratio = mean / moving;
    state.counters["mean_tick_ms"] = mean / 1e6;
    state.counters["moving_tick_ms"] = moving / 1e6;
    state.counters["ratio"] = ratio;
    state.counters["allocs"] = double(allocations);
    state.counters["shots"] = spent;
    std::printf("200 crewed guns: mean tick %.3f ms (%.2f%% of the 40 ms tick), slowest %.3f ms, %.2f x the moving "
                "tick %.3f ms (limit 0.5)%s, %d shots in %d ticks with new shots, %d carriage turns, allocations %llu\n",
                mean / 1e6, 100.0 * mean / 40e6, slowest / 1e6, ratio, moving / 1e6, ratio <= 0.5 ? "" : "  OVER",
                spent, fired, carriage_turns, (unsigned long long)allocations);
  }
  reset_units();
  free_effect_pools();
}
BENCHMARK(BM_TwoHundredCrewedGuns)->Iterations(1)->Unit(benchmark::kMillisecond);
