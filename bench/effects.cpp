// One game tick of the shots and effects on the 256 x 256 demo map with both pools full:
// 4096 shots whose impacts throw a fragment each (so some hit in every tick and the pool
// stays full) and 8192 long-lived effects swept eight rows per tick. Reports the time per
// tick and the heap allocations per tick, which must be 0.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/expl_desc.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/effects/explosions.h"
#include "world/map/map_state.h"

namespace {

// An animation that lives far longer than the run, with frames that are never drawn.
struct LongAnimation {
  RLE_SPRITE* table[1] = {nullptr};
  ANI_FILE file{};
  ANIMAT_DESC desc{"smoke"};
  LongAnimation() {
    file.header_read = 1;
    file.frame_count = 1;
    file.groups = 1;
    file.speed = 1;
    file.ticks_per_loop = 60000;
    desc.files[desc.file_count++] = &file;
  }
};

struct Battle {
  LongAnimation smoke;
  SHOT_DESC fragment{"shrapnel"};
  SHOT_PIXEL_DESC tracer{"tracer"};
  EXPL_DESC burst{"burst"};
  ANIM_REF ref{};
  Battle() {
    g_map.width = g_map.height = MAP_SIDE;
    map_init_cells();
    memset(g_map.fog, 0x0F, sizeof g_map.fog);
    g_game = GAME_STATE{};
    g_game.local_side_bit = 1;
    random_set_states(1, 2);
    alloc_effect_pools();
    ref = ANIM_REF{&smoke.desc, 5, 0, 0, 0, 0};
    burst.animation_count = 1;
    burst.animations = &ref;
    burst.fragment_shot = &fragment;
    burst.fragment_chance = 255;
    burst.fragment_count = {1, 2};   // one or two: the pool stays full though some leave the map
    burst.fragment_delay = {0, 40};
    burst.fragment_reach = {40, 400};
    for (EXPL_DESC*& e : fragment.explosions) e = &burst;
    for (EXPL_DESC*& e : tracer.explosions) e = &burst;
    for (uint32_t i = 0; i < EFFECT_POOL_SIZE; ++i)
      spawn_effect(&smoke.desc, int(200 + (i * 37) % 7800), int(200 + (i * 91) % 7800), 0, 0, 0, 5, 0);
    for (uint32_t i = 0; i < SHOT_POOL_SIZE; ++i) {
      SHOT_DESC* kind = i % 4 ? &fragment : static_cast<SHOT_DESC*>(&tracer);
      SHOT_RECORD* r = kind->take_record(int(i % 41));
      r->shooter = SHOT_NO_SHOOTER, r->target = 0, r->owner = 0;
      r->start_x = uint16_t(300 + (i * 13) % 7600), r->start_y = uint16_t(300 + (i * 29) % 7600);
      r->target_x = uint16_t(r->start_x + 200), r->target_y = uint16_t(r->start_y + 120);
      r->step = 0;
      r->steps = uint8_t(1 + i % 200);
    }
  }
  ~Battle() {
    burst.animations = nullptr;
    free_effect_pools();
    g_map.width = g_map.height = 0;
  }
};

void BM_TickEffects(benchmark::State& state) {
  Battle battle;
  // Settle into the steady state in which impacts refill the pool every tick.
  for (int i = 0; i < 100; ++i) {
    ++g_game.game_tick;
    tick_effects();
  }
  uint64_t ticks = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    ++g_game.game_tick;
    tick_effects();
    ++ticks;
  }
  const uint64_t allocations = g_allocations.load() - before;
  int waiting = 0, flying = 0;
  for (uint16_t i = g_shot_pool.waiting_head; i != SHOT_NONE; i = shot_at(i)->next) ++waiting;
  for (uint16_t i = g_shot_pool.flying_head; i != SHOT_NONE; i = shot_at(i)->next) ++flying;
  state.counters["allocs_per_tick"] = double(allocations) / double(ticks ? ticks : 1);
  state.counters["shots"] = waiting + flying;
  state.counters["effects"] = double(EFFECT_POOL_SIZE);
  state.SetItemsProcessed(int64_t(ticks));
}
BENCHMARK(BM_TickEffects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
