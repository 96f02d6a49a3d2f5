// The demo mission's van and engineer truck through the command stream: the van fetches
// the two riflemen, hooks the gun, tows it, sets it down and a second unload releases
// the riflemen; our truck serves the damaged tank, builds an obstacle and lays pontoons at
// the crossing, and the enemy's repairs the road bridge from its dry east end. The world
// hashes come out alike on a second fresh load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/commands/command_stream.h"
#include "engine/net/net_session_calls.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "game/world_hash.h"
#include "tests/demo/battles/battle_fixture.h"
#include "tests/demo/session_fixture.h"
#include "units/classes/guns/gun_units.h"
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/land/buildings/building_queries.h"
#include "world/map/map_state.h"

namespace {

using namespace battle_fixture;
using namespace session_fixture;

// Scans the unit table in its own order and returns the first unit whose owner, cell and
// description name all match exactly, or null when none does. A unit even one cell off is missed,
// so the cells passed in must be those where the mission places its units.
UNIT* unit_at(const char* name, int owner, int x, int y) {
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->owner == owner && u->cell_x == x && u->cell_y == y && !std::strcmp(u->description->name, name)) return u;
  return nullptr;
}

int pontoons() {
  int n = 0;
  for (uint32_t i = 0; i < MAP_CELLS; ++i) n += (g_map.flags[i] & CELL_PONTOON) != 0;
  return n;
}

// Sums the set quarter bits over cells 22 to 33 by 30 to 45, so one cell adds one for each blocked
// quarter. The total takes in whatever else blocks ground there, so it only means something as a
// difference between two phases. The obstacle ordered in cell (28, 37) lies inside this window.
int stand_quarters() {
  int n = 0;
  for (int y = 30; y < 46; ++y)
    for (int x = 22; x < 34; ++x) n += __builtin_popcount(g_map.flags[map_cell_index(x, y)] & CELL_BLOCKED_QUARTERS);
  return n;
}

// measure() fills this by position, so the order of the fields matters. The obstacles field holds
// blocked quarters, not a number of obstacles.
struct STATE {
  uint64_t hash;
  int van_load, towed, tank_health, bridge_needs, obstacles, pontoons, soldiers_out;
};

class VanEngineer : public SessionTest {
 protected:
  void load() {
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    ASSERT_TRUE(play_until_running());
    van_ = unit_at("van", 0, 8, 24);
    gun_ = unit_at("atg", 0, 11, 24);
    truck_ = unit_at("engineer", 0, 30, 42);
    tank_ = unit_at("t34", 0, 27, 44);
    rifles_[0] = unit_at("rifle", 0, 8, 27);
    rifles_[1] = unit_at("rifle", 0, 9, 27);
    ASSERT_TRUE(van_ && gun_ && truck_ && tank_ && rifles_[0] && rifles_[1]) << "the demo's van, gun, truck and tank";
    UNIT* enemy_truck = unit_at("engineer", 1, 43, 50);
    ASSERT_NE(enemy_truck, nullptr) << "the enemy's engineer";
    // run() and measure() find their units by position in this list: 0 van, 1 gun, 2 truck, 3
    // tank, 4 and 5 the riflemen, 6 the enemy's truck.
    ids_ = {van_->id, gun_->id, truck_->id, tank_->id, rifles_[0]->id, rifles_[1]->id, enemy_truck->id};
  }
  // The unit's commands, each in a block that selects it alone.
  static Bytes at_point(UNIT* u, uint8_t code, int32_t x, int32_t y) {
    return point_command(selection_block({u->id}), code, x, y);
  }
  // The same code fetches a rifleman and hooks the gun; the target makes the difference.
  static Bytes smart(UNIT* u, UNIT* target) { return unit_command(selection_block({u->id}), 196, target); }
  static Bytes with_param(UNIT* u, uint8_t code, int32_t param) {
    Bytes b = selection_block({u->id});
    b.push_back(code);
    put_u16(b, param);
    b.push_back(0);
    return b;
  }
  static Bytes plain(UNIT* u, uint8_t code) { return plain_command(selection_block({u->id}), code); }

  // Looks the units up by number each time, so a unit that has left the table leaves its fields at
  // zero instead of being read through an old pointer. The bridge field needs bridge_x_, which
  // run() sets before its first call.
  STATE measure() const {
    UNIT* van = unit_by_id(ids_[0]);
    UNIT* tank = unit_by_id(ids_[3]);
    STATE s{world_state_hash(), 0, 0, 0, 0, stand_quarters(), pontoons(), 0};
    if (auto* v = dynamic_cast<FURG_UNIT*>(van)) s.van_load = v->passenger_count, s.towed = v->towed_gun != nullptr;
    if (tank) s.tank_health = tank->health;
    s.bridge_needs = needs_repair_at_cell(bridge_x_, 40);
    // Counts our riflemen on the map in the van's area, columns up to 22 and rows 20 to 34.
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      s.soldiers_out += u->owner == 0 && u->cell_y >= 20 && u->cell_y <= 34 && u->cell_x <= 22 &&
                        !std::strcmp(u->description->name, "rifle");
    return s;
  }

  // Phases of van and truck blocks, the van's in a phase's first turn and the truck's in
  // its second; the states after each phase.
  std::vector<STATE> run(uint32_t local, uint32_t seed) {
    g_game.local_player = local;
    random_set_states(random_sync_state(), seed);
    UNIT* van = unit_by_id(ids_[0]);
    UNIT* gun = unit_by_id(ids_[1]);
    UNIT* truck = unit_by_id(ids_[2]);
    UNIT* tank = unit_by_id(ids_[3]);
    // Zero doubles as "not found" and keeps the scan going, so the value left by an earlier run
    // has to be cleared first.
    bridge_x_ = 0;
    for (int x = 20; x < 40 && !bridge_x_; ++x)
      if (g_map.buildings[map_cell_index(x, 40)]) bridge_x_ = x;
    EXPECT_NE(bridge_x_, 0) << "the road bridge";
    // Takes the first cell of row 16 that is part of the crossing and has no pontoon yet, so that
    // laying there can raise the pontoon count.
    int crossing_x = 0;
    for (int x = 20; x < 60 && !crossing_x; ++x)
      if ((g_map.flags[map_cell_index(x, 16)] & CELL_CROSSING_MASK) && !(g_map.flags[map_cell_index(x, 16)] & CELL_PONTOON))
        crossing_x = x;
    EXPECT_NE(crossing_x, 0) << "the crossing";
    // The bridge's roadway starts over the water: its dry end lies on the east bank, where
    // the enemy's engineer drives onto it and repairs it.
    UNIT* enemy_truck = unit_by_id(ids_[6]);
    // Steps east over impassable cells and stops at the first passable one, at most six cells on.
    int bridge_end = bridge_x_;
    while (bridge_end < bridge_x_ + 6 && (g_map.flags[map_cell_index(bridge_end, 40)] & CELL_IMPASSABLE)) ++bridge_end;
    // Every block is built here, before the first tick, with the unit numbers of that moment.
    // Points are pixels at 32 to a cell: 14 * 32 + 16 = 464 is the middle of column 14, while the
    // obstacle's + 8 falls in the upper left quarter of its cell.
    const struct PHASE {
      Bytes van, truck, enemy;
      int ticks;
    } phases[] = {
        {smart(van, unit_by_id(ids_[4])), with_param(truck, 142, tank->id),
         at_point(enemy_truck, 73, bridge_end * 32 + 16, 40 * 32 + 16), 300},
        {smart(van, unit_by_id(ids_[5])), Bytes{}, Bytes{}, 300},
        {smart(van, gun), at_point(truck, 73, 31 * 32 + 16, 38 * 32 + 16), plain(enemy_truck, 18), 500},
        {at_point(van, 73, 14 * 32 + 16, 30 * 32 + 16), Bytes{}, Bytes{}, 400},
        {at_point(van, 70, 17 * 32 + 16, 30 * 32 + 16), at_point(truck, 86, 28 * 32 + 8, 37 * 32 + 8), Bytes{}, 400},
        {at_point(van, 69, 12 * 32 + 16, 33 * 32 + 16), at_point(truck, 88, crossing_x * 32 + 16, 16 * 32 + 16), Bytes{},
         1200},
    };
    // The state before any command comes first, so states[n] is the one after the nth phase and
    // six phases give seven states.
    std::vector<STATE> states{measure()};
    for (const PHASE& p : phases) {
      for (int t = 0; t < p.ticks; ++t) {
        // Turns are four ticks long, so ticks 0, 4 and 8 open the first three turns of a phase.
        const Bytes* block = t == 0 ? &p.van : t == 4 ? &p.truck : t == 8 ? &p.enemy : nullptr;
        // The block at tick 8 is executed as player 1, because it commands the enemy's truck; the
        // other two are player 0's.
        if (block && !block->empty()) cmd_stream_execute(t == 8 ? 1 : 0, block->data(), uint32_t(block->size()));
        update_units();
        ++g_game.game_tick;
      }
      states.push_back(measure());
    }
    EXPECT_EQ(g_refused_command_streams, 0u);
    return states;
  }

  UNIT* van_ = nullptr;
  UNIT* gun_ = nullptr;
  UNIT* truck_ = nullptr;
  UNIT* tank_ = nullptr;
  UNIT* rifles_[2] = {};
  std::vector<UNIT_ID> ids_;
  int bridge_x_ = 0;
};

TEST_F(VanEngineer, FetchTowUnloadServeBuildAndLayPontoonsAlikeOnASecondLoad) {
  load();
  const std::vector<STATE> first = run(0, 1);
  KorModule_Done();
  ASSERT_EQ(first.size(), 7u);
  EXPECT_EQ(first[0].van_load, 1) << "a rifleman aboard from the start";
  EXPECT_EQ(first[1].van_load, 2) << "the first rifleman fetched";
  EXPECT_EQ(first[2].van_load, 3) << "the second rifleman fetched";
  EXPECT_EQ(first[3].towed, 1) << "the gun hooked";
  // Three aboard before plus the gun's crew of two; setting the gun down takes the two off again
  // and leaves three.
  EXPECT_EQ(first[3].van_load, 5) << "its crew rides along";
  EXPECT_EQ(first[4].towed, 1) << "towed along";
  EXPECT_EQ(first[5].towed, 0) << "set down";
  EXPECT_EQ(first[5].van_load, 3) << "the riflemen stay aboard";
  EXPECT_EQ(first[6].van_load, 0) << "a second unload releases them";
  EXPECT_GT(first[1].tank_health, first[0].tank_health) << "the tank served";
  EXPECT_EQ(first[0].bridge_needs, 1) << "the road bridge is damaged";
  // The truck is sent to the bridge in the first phase and gets its second command in the third,
  // so driving and repairing have until the end of the fourth, 1500 ticks in all.
  EXPECT_EQ(first[4].bridge_needs, 0) << "the enemy's engineer repaired it";
  EXPECT_GT(first[5].obstacles, first[4].obstacles) << "an obstacle built";
  EXPECT_GT(first[6].pontoons, first[5].pontoons) << "pontoons laid";
  copy_mission();
  load();
  const std::vector<STATE> again = run(0, 1);
  KorModule_Done();
  ASSERT_EQ(again.size(), first.size());
  // Comparing phase by phase shows where two runs first part, since a difference in the world
  // usually carries into the later hashes.
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i].hash, first[i].hash) << "phase " << i;
  EXPECT_EQ(reports(), 0u) << last_report();
}

// The session's own loop for 1500 ticks: the enemy's engineer, standing by its damaged
// tank, serves it; nothing is reported.
TEST_F(VanEngineer, InTheSessionTheComputersTruckServesItsTank) {
  load();
  UNIT* tank = unit_at("t34", 1, 45, 50);
  ASSERT_NE(tank, nullptr);
  // The number is kept rather than the pointer, so that a tank lost during the loop shows up as a
  // null lookup afterwards.
  const UNIT_ID id = tank->id;
  const int16_t start = tank->health;
  // The limit on frames ends the loop should the game tick stop advancing; the check after it then
  // fails.
  for (int i = 0; i < 6000 && g_game.game_tick < 1500; ++i) {
    g_now += 40;
    ASSERT_EQ(KorModule_Play(), 1);
  }
  EXPECT_GE(g_game.game_tick, 1500u);
  UNIT* served = unit_by_id(id);
  ASSERT_NE(served, nullptr);
  EXPECT_GT(served->health, start) << "the computer's truck served its tank";
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
