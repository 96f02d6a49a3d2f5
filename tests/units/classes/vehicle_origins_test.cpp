// The muzzle and launch points of the anti-aircraft vehicle, the self-propelled gun, the
// command car and the rocket truck, with the indices outside their tables; and a scene of
// all five run twice from one seed.
#include <set>

#include "game/world_hash.h"
#include "units/air/air.h"
#include "units/classes/vehicle_fixture.h"
#include "units/display/vehicle_origins.h"

namespace vehicle_test {
namespace {

// Fills the descriptions' hot tables with points that spell out their own index, so the point a
// unit returns tells which entry it read. Origins checks that lookup class by class, inside and
// outside the tables. Scene builds on the same tables and lets the vehicles fight for 256 ticks in
// a world cleared before each run, collecting hashes; the test then compares runs that differ only
// in the local seed or the local player.
class Origins : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    for (int i = 0; i < 256; ++i) {
      mzenit_.air_hot[i] = HOT_POINT{1000 + i, -i};
      katya_.hot[i] = HOT_POINT{2000 + i, i};
    }
    for (int i = 0; i < 128; ++i) jeep_.graphics.hot[i] = HOT_POINT{3000 + i, 2 * i};
    for (int f = 0; f < 32; ++f) {
      samo_.hot[0][f] = HOT_POINT{4000 + f, 1};
      samo_.hot[1][f] = HOT_POINT{5000 + f, 2};
    }
    samo_.hot[1][7] = HOT_POINT{NO_ORIGIN, 9};
  }
  static std::pair<int, int> origin(UNIT* u, int weapon) {
    // Starts from 1, 1, which no expected point equals, so an output left unwritten is noticed.
    int x = 1, y = 1;
    u->weapon_origin(weapon, &x, &y);
    return {x, y};
  }
};

TEST_F(Origins, EachClassReadsItsTableAndRefusesOtherIndices) {
  MZENIT_UNIT* m = mzenit(0, 6, 6);
  SAMO_UNIT* s = samo(0, 10, 6);
  JEEP_UNIT* j = jeep(0, 14, 6);
  KATYA_UNIT* k = katya(0, 18, 6);
  // Turret and hull differ so that the source shows: the turret gives 1005, the hull would give
  // 1009.
  m->turret_facing = 5, m->facing = 9;
  s->facing = 3;
  j->facing = 6;
  k->facing = 2;
  // 13 mod 8 is 5, and facing 2 starts at entry 16, so the point is entry 21: 2021, 21.
  k->ammunition[0] = 13;   // tube 5
  const std::pair<int, int> none{NO_ORIGIN, 0};
  const struct {
    const char* what;
    UNIT* unit;
    int weapon;
    std::pair<int, int> point;
  } cases[] = {
      {"mzenit ground barrel 0 by its turret", m, 0, {1000 + 5, -5}},
      {"mzenit air barrel 3", m, 7, {1000 + 7 * 32 + 5, -(7 * 32 + 5)}},
      {"mzenit table 8", m, 8, none},
      {"mzenit a negative index", m, -1, none},
      {"samo main gun", s, 0, {4000 + 3, 1}},
      {"samo hull weapon", s, 1, {5000 + 3, 2}},
      {"samo any other weapon reads table 1", s, 6, {5000 + 3, 2}},
      {"jeep place 2 by its facing", j, 2, {3000 + 2 * 32 + 6, 2 * (2 * 32 + 6)}},
      {"jeep place 4", j, 4, none},
      {"katya: facing x 8 + the counter mod 8", k, 0, {2000 + 2 * 8 + 5, 2 * 8 + 5}},
      {"katya weapon 1", k, 1, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(origin(c.unit, c.weapon), c.point);
  }
  s->facing = 7;
  // The table entry holds NO_ORIGIN and 9, but the answer is 0, 0: a facing without the weapon is
  // not reported like an index outside the tables.
  EXPECT_EQ(origin(s, 1), std::make_pair(0, 0)) << "no hull weapon in that facing";
  int x = 0, y = 0;
  // Called directly, since weapon_origin takes the tube from the counter mod 8 and can never ask
  // for tube 8.
  katya_launch_point(k, 8, &x, &y);
  EXPECT_EQ(x, NO_ORIGIN) << "tube 8";
}

// A carrier unloading, a salvo, a car's passengers firing, and a samo and an mzenit at a
// plane and at each other: the hash every 64 ticks.
class Scene : public Origins {
 protected:
  // A fresh world: no unit, no shot, empty layers.
  static void clear_units() {
    while (g_unit_table.first) delete_unit(g_unit_table.first);
    // Starts the table afresh once the units are gone, so that nothing it counted in an earlier
    // run carries over into the next one's hashes.
    g_unit_table = UNIT_TABLE{};
    std::memset(g_map.unit_ids, 0, sizeof g_map.unit_ids);
    std::memset(g_map.planning, 0, sizeof g_map.planning);
    free_effect_pools();
    ASSERT_EQ(alloc_effect_pools(), 1);
  }
  std::vector<uint64_t> run(uint32_t local_seed, int local_player) {
    clear_units();
    g_game.game_tick = 0;
    g_game.local_player = uint8_t(local_player);
    // The first state is the same in each run; only the second, the local one, varies with the
    // caller.
    random_set_states(12345, local_seed);
    std::memset(g_map.occupancy, 0, sizeof g_map.occupancy);
    occupancy_clear_counts();
    WING wing;
    PLANE plane{};
    wing.owner = 2, wing.planes = &plane, plane.wing = &wing;
    plane.flying = 1, plane.health = 10, plane.x = 300, plane.y = 200, plane.heading = 0.5f, plane.speed = 1.5f;
    // The wing and plane are locals, so g_wings has to be cleared again before this function
    // returns.
    g_wings = &wing;
    APC_UNIT* a = apc(0, 8, 8);
    for (int i = 0; i < 3; ++i) a->passengers[i] = rifleman();
    a->passenger_count = 3;
    a->immobile = 1;
    a->become_immobile();
    KATYA_UNIT* k = katya(0, 6, 20);
    ORDER_ENTRY salvo{ORDER_ATTACK_POINT, {}};
    // 300 pixels to the side lies between the launcher's dead zone of 64 and its range of 400.
    salvo.arg.set_xy(int16_t(k->pixel_x() + 300), int16_t(k->pixel_y()));
    unit_accept_order(k, &salvo);
    JEEP_UNIT* j = jeep(0, 14, 14);
    j->passengers[0] = rifleman(), j->passengers[1] = rifleman(0);
    j->passenger_count = 2;
    // Soldiers leave their speech chances to the local generator: none fights here.
    SAMO_UNIT* foe = samo(2, 18, 14);
    SAMO_UNIT* s = samo(0, 10, 24);
    samo(2, 16, 24);
    MZENIT_UNIT* m = mzenit(0, 10, 5);
    std::vector<uint64_t> hashes;
    for (int t = 0; t < 256; ++t) {
      if (t % 64 == 0) hashes.push_back(world_state_hash());
      // The plane is moved by hand, 1.5 a tick, and so goes from x 300 to 684 over the run.
      plane.x += float(plane.speed);
      world_ticks(1);
    }
    // With those taken at ticks 0, 64, 128 and 192, this makes five hashes.
    hashes.push_back(world_state_hash());
    // These checks show that each part of the scene took place; equal hashes of an idle world
    // would prove little. The limits are the starting loads, such as 10 + 50 = 60 for the samo.
    EXPECT_EQ(a->passenger_count, 0) << "the carrier unloaded";
    EXPECT_LT(k->ammunition[0], 10) << "the salvo";
    EXPECT_LT(j->passengers[0].ammunition[0], 20) << "the car's passenger fired";
    EXPECT_LT(s->ammunition[0] + s->ammunition[1], 60) << "the samo fired";
    EXPECT_LT(m->ammunition[1], 50) << "the mzenit fired at the plane";
    EXPECT_NE(foe, nullptr);
    g_wings = nullptr;
    clear_units();
    return hashes;
  }
};

TEST_F(Scene, OneSeedGivesOneHashWhateverTheLocalSeedOrSide) {
  const std::vector<uint64_t> first = run(1, 0);
  // The plain repeat comes first: if it differs, state is leaking from one run to the next, and
  // the two comparisons after it say nothing about the local seed or player.
  EXPECT_EQ(run(1, 0), first);
  EXPECT_EQ(run(999, 0), first) << "another local seed";
  EXPECT_EQ(run(1, 2), first) << "another local player";
  std::set<uint64_t> distinct(first.begin(), first.end());
  EXPECT_EQ(distinct.size(), first.size()) << "the world changes meanwhile";
}

}  // namespace
}  // namespace vehicle_test
