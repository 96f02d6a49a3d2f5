// Two worlds built alike from one seed, their vans fetching, hooking, towing and setting
// down a gun and their engineer trucks serving, building and laying pontoons through the
// same orders at the same ticks, end every tick with the same world hash and generator
// state, whatever the local player and the local generator.
#include <utility>
#include <vector>

#include "engine/maths/random.h"
#include "game/world_hash.h"
#include "tests/units/classes/trucks/towed_gun_fixture.h"
#include "units/unit_orders.h"

namespace truck_test {
namespace {

struct TRACE {
  std::vector<std::pair<uint64_t, uint32_t>> ticks;   // world hash, generator state
  bool fetched = false, hooked = false, set_down = false, served = false;
  int pontoons = 0, obstacles = 0;
};

class TruckDeterminismTest : public TowedGunTest {
 protected:
  // One world from the seed on the machine of the local player.
  TRACE run(uint32_t local_player, uint32_t local_seed) {
    TRACE trace;
    g_game.local_player = local_player;
    g_game.local_side_bit = uint8_t(1u << (local_player & 3));
    random_set_states(20261219u, local_seed);
    for (int y = 18; y <= 22; ++y) cell_flags(26, y) |= 4u << CELL_CROSSING_SHIFT;

    FURG_UNIT* tower = van(0, 8, 8);
    tower->passengers[0] = rider(12), tower->passenger_count = 1;
    ATG_UNIT* g = gun(0, 12, 8, 2);
    FURG_UNIT* fetcher = van(0, 8, 14);
    GUNER_UNIT* s = soldier(0, 13, 14);
    truck(0, 18, 8, 40, 30);   // serves the tank from its post
    TANK_UNIT* k = tank(0, 21, 8);
    k->health = 50;
    GRUZ_UNIT* builder = truck(0, 20, 14, 50, 60);
    const UNIT_ID soldier_id = s->id;
    const int16_t tank_health = k->health;

    for (int t = 0; t < 900; ++t) {
      if (t == 0) {
        order_unit(tower, ORDER_SERVE, g);
        order_unit(fetcher, ORDER_TOW, s);
        order(builder, ORDER_BUILD, int16_t(23 * 32 + 8), int16_t(14 * 32 + 8));
      }
      if (t == 150) order(builder, ORDER_BUILD + 2, int16_t(26 * 32 + 16), int16_t(18 * 32 + 16));
      if (t == 350 && tower->towed_gun) order(tower, ORDER_MOVE, 10, 18);
      if (t == 600) order(tower, ORDER_UNLOAD, 11, 18);
      world_ticks(1);
      // The whole hash every 16 ticks keeps the run short; the generator every tick.
      trace.ticks.push_back({t % 16 == 15 ? world_state_hash() : 0, random_sync_state()});
      trace.hooked |= tower->towed_gun == g;
      trace.set_down |= trace.hooked && !tower->towed_gun;
    }
    trace.fetched = unit_by_id(soldier_id) == nullptr && fetcher->passenger_count == 1;
    trace.served = k->health > tank_health;
    for (int y = 18; y <= 22; ++y) trace.pontoons += (cell_flags(26, y) & CELL_PONTOON) != 0;
    for (int y = 13; y <= 15; ++y)
      for (int x = 22; x <= 24; ++x) trace.obstacles += (cell_flags(x, y) & CELL_BLOCKED_QUARTERS) != 0;
    return trace;
  }
};

TEST_F(TruckDeterminismTest, TwoWorldsFromOneSeedAgreeEveryTick) {
  const TRACE first = run(0, 1);
  EXPECT_TRUE(first.fetched) << "the soldier boarded the van";
  EXPECT_TRUE(first.hooked) << "the gun was hooked";
  EXPECT_TRUE(first.set_down) << "and set down";
  EXPECT_TRUE(first.served) << "the tank was repaired";
  EXPECT_GT(first.obstacles, 0) << "an obstacle built";
  EXPECT_GT(first.pontoons, 0) << "pontoons laid";
  EXPECT_NE(first.ticks[15].first, first.ticks[895].first) << "the world changed";

  TearDown();
  SetUp();
  const TRACE second = run(1, 0xBADC0DEu);
  ASSERT_EQ(second.ticks.size(), first.ticks.size());
  for (size_t i = 0; i < first.ticks.size(); ++i) {
    ASSERT_EQ(second.ticks[i].first, first.ticks[i].first) << "world hash, tick " << i + 1;
    ASSERT_EQ(second.ticks[i].second, first.ticks[i].second) << "generator, tick " << i + 1;
  }
  EXPECT_EQ(second.pontoons, first.pontoons);
  EXPECT_EQ(second.obstacles, first.obstacles);
}

}  // namespace
}  // namespace truck_test
