// Two runs of the same calls from one seed fly the same planes bit for bit; another local
// seed changes nothing but where the bombs' release animations start.
#include <vector>

#include "tests/units/air/air_fixture.h"
#include "units/unit_occupancy.h"
#include "tests/units/display/display_fixture.h"
#include "game/world_hash.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"

namespace air_test {
namespace {

// Every plane field (floats by their bits) and the synchronised generator.
uint64_t air_digest() {
  uint64_t h = 1469598103934665603ull;
  auto add = [&h](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211ull;
  };
  const uint32_t sync = random_sync_state();
  add(&sync, sizeof sync);
  for (const WING* w = g_wings; w; w = w->next)
    for (const PLANE* p = w->planes; p; p = p->next) {
      add(&p->slot, 3);
      add(&p->x, sizeof(float) * 5);
      add(&p->hold, sizeof p->hold);
      add(&p->aim_x, sizeof(float) * 2);
      add(&p->health, sizeof p->health);
      add(&p->last_hit_tick, sizeof p->last_hit_tick);
      add(&p->counter, sizeof p->counter);
      add(&p->reload, 5);
      add(&p->fuel, 4);
    }
  return h;
}

struct RUN {
  std::vector<uint64_t> hashes;        // the planes and the generator after every tick, then the world hash
  std::vector<uint16_t> release_starts;   // the release animations' start ticks
};

class AirDeterminism : public AirTest {
 protected:
  void SetUp() override {
    AirTest::SetUp();
    bomber_.weapon.shot = &bomb_;
    bomber_.weapon.range.base = 160;
    bomber_.weapon.dead_zone.base = 40;
    bomber_.weapon.reload_time.base = 5;
    bomber_.weapon.damage.base = 60;
    bomber_.weapon.speed.base = 6;
    bomber_.weapon.accuracy.base = 24;
    bomber_.weapon.muzzle.animation = &flash_.desc;
    transport_.para = &jumper_;
    flash_.file.ticks_per_loop = 64;
  }
  RUN run(uint32_t local_seed) {
    free_air_wings();
    free_units();
    free_player_planes();
    free_effect_pools();
    EXPECT_EQ(alloc_effect_pools(), 1);
    // The map as the previous run found it: the landed soldiers left their marks.
    std::memset(g_map.flags, 0, sizeof g_map.flags);
    std::memset(g_map.occupancy, 0, sizeof g_map.occupancy);
    std::memset(g_map.unit_ids, 0, sizeof g_map.unit_ids);
    std::memset(g_map.planning, 0, sizeof g_map.planning);
    std::memset(g_map.fog, 0, sizeof g_map.fog);
    // The paratroopers still falling at the end of the last run held their quarters.
    occupancy_clear_counts();
    random_set_states(777, local_seed);
    g_game.game_tick = 0;
    for (int player : {0, 2}) {
      g_players[player].home_direction = uint8_t(player * 3);
      stock(player, 0, &bomber_, 6, 9);
      stock(player, 1, &spotter_, 2, 9);
      stock(player, 2, &transport_, 4, 9);
      stock(player, 3, &transport_, 4, 9);
      for (SUPPORT_SLOT& s : g_players[player].support) {
        s = SUPPORT_SLOT{};
        s.units[0] = &rifle_;
        s.counts[0] = 3;
      }
    }
    const SUPPORT_POINT route[3] = {{0, 700, 500}, {1, 1000, 800}, {1, 1300, 900}};
    for (int kind = 0; kind < 4; ++kind)
      for (int call = 0; call < 2; ++call) air_wing_launch(call * 2, kind, 3, kind == 1 ? 3 : 2, route + 1 - (kind == 1));
    RUN r;
    for (int tick = 0; tick < 900 && g_wings; ++tick) {
      air_wings_tick();
      update_units();
      ++g_game.game_tick;
      r.hashes.push_back(air_digest());
    }
    r.hashes.push_back(world_state_hash());
    for (uint32_t i = 0; i < EFFECT_POOL_SIZE; ++i)
      if (const EFFECT* e = effect_at(uint16_t(i)); e && e->animation == &flash_.desc) r.release_starts.push_back(e->start_tick);
    return r;
  }
  void TearDown() override {
    free_effect_pools();
    AirTest::TearDown();
  }
  SHOT_DESC bomb_{"bomb"};
  display_fixture::FLASH flash_;
  units_test::TEST_DESC rifle_{"rifle"};
  units_test::TEST_DESC jumper_{"jumper", "para"};
};

TEST_F(AirDeterminism, EveryKindCalledTwiceFliesAlikeFromOneSeed) {
  const RUN first = run(1);
  ASSERT_GT(first.hashes.size(), 100u);
  EXPECT_FALSE(first.release_starts.empty()) << "bombs fell";
  const RUN again = run(1);
  EXPECT_EQ(again.hashes, first.hashes);
  EXPECT_EQ(again.release_starts, first.release_starts);
  const RUN other = run(99);
  EXPECT_EQ(other.hashes, first.hashes) << "the local generator only places the release animations";
  EXPECT_NE(other.release_starts, first.release_starts);
}

}  // namespace
}  // namespace air_test
