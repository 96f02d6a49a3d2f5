// Our vehicle platoon on the demo mission, through the command stream: the carrier sets
// its riflemen down, fetches one back and sets it down again, the rocket truck deploys and
// fires a salvo, the command car and the self-propelled gun attack-move onto the nearest
// enemy, and the anti-aircraft vehicle beside our start point fires at the enemy's
// scripted bombers.
// A second fresh load fed the same blocks gives the same world hashes.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"

namespace {

using namespace battle_fixture;
using namespace session_fixture;

struct PLATOON {
  UNIT_ID carrier = 0, flak = 0, gun = 0, rockets = 0, car = 0;
};

struct PHASE_RESULT {
  uint64_t hash;
  int carried;         // the carrier's passengers
  int soldiers;        // our riflemen on the map
  int rockets;         // the rocket truck's rounds
  int deployed;        // its deploy level
  int car_rounds;      // the command car's passengers' rounds (the fewest while it lived)
  int gun_rounds;      // the self-propelled gun's rounds
  int flak_rounds;     // the anti-aircraft vehicle's anti-aircraft rounds
};

class VehiclePlatoon : public SessionTest {
 protected:
  // Our unit of the type nearest to the cell, 0 none.
  static UNIT_ID nearest(const char* type, int owner, int x, int y) {
    UNIT_ID best = 0;
    int best_d = 1 << 30;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      if (u->owner != owner || !u->is_alive() || std::strcmp(u->description->name, type)) continue;
      const int d = std::abs(u->cell_x - x) + std::abs(u->cell_y - y);
      if (d < best_d) best_d = d, best = u->id;
    }
    return best;
  }
  // The nearest living enemy of player 0 to the unit on our bank of the river.
  static UNIT* nearest_enemy(const UNIT* from) {
    UNIT* best = nullptr;
    int best_d = 1 << 30;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      if (u->owner != 1 || !u->is_alive() || !u->is_pickable() || u->cell_x >= g_map.width / 2) continue;
      const int d = std::abs(u->cell_x - from->cell_x) + std::abs(u->cell_y - from->cell_y);
      if (d < best_d) best_d = d, best = u;
    }
    return best;
  }

  void load() {
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    ASSERT_TRUE(play_until_running());
    const int x0 = g_map.width / 8, y0 = g_map.height / 2 - 2;
    p_.carrier = nearest("carrier", 0, x0, y0);
    p_.gun = nearest("su85", 0, x0 + 3, y0);
    p_.rockets = nearest("katya", 0, x0 + 6, y0);
    p_.car = nearest("jeep", 0, x0 + 9, y0);
    p_.flak = nearest("flakv", 0, x0 + 2, g_map.height * 5 / 8 - 4);
    ASSERT_TRUE(p_.carrier && p_.gun && p_.rockets && p_.car && p_.flak);
    auto* car = static_cast<JEEP_UNIT*>(unit_by_id(p_.car));
    ASSERT_EQ(car->passenger_count, 3) << "two shooters and one without ammunition";
    ASSERT_EQ(static_cast<APC_UNIT*>(unit_by_id(p_.carrier))->passenger_count, 2);
  }

  // The blocks, each made when its phase begins (a fetched soldier exists only then).
  Bytes block(int phase) const {
    UNIT* carrier = unit_by_id(p_.carrier);
    switch (phase) {
      case 0:   // set the riflemen down two cells east
        return point_command(selection_block({p_.carrier}), 69, (carrier->cell_x + 2) * 32 + 16,
                             carrier->cell_y * 32 + 16);
      case 1: {   // fetch the nearest of our riflemen back
        UNIT* s = unit_by_id(nearest("rifle", 0, carrier->cell_x, carrier->cell_y));
        EXPECT_NE(s, nullptr);
        return s ? unit_command(selection_block({p_.carrier}), 196, s) : Bytes{};
      }
      case 2:
        return point_command(selection_block({p_.carrier}), 69, (carrier->cell_x - 2) * 32 + 16,
                             carrier->cell_y * 32 + 16);
      case 3: {   // a salvo 400 pixels ahead and the attack of the car and the gun
        UNIT* k = unit_by_id(p_.rockets);
        Bytes b = point_command(selection_block({p_.rockets}), 76, k->pixel_x() + 400, k->pixel_y());
        // The car and the gun attack-move onto the nearest enemy on our bank: they fire at
        // what they find on the way.
        for (UNIT_ID a : {p_.car, p_.gun}) {
          UNIT* enemy = nearest_enemy(unit_by_id(a));
          EXPECT_NE(enemy, nullptr);
          if (!enemy) continue;
          // The same block goes on with a new selection (its entries after the check value).
          const Bytes attack = point_command(selection_block({a}), 75, enemy->pixel_x(), enemy->pixel_y());
          b.insert(b.end(), attack.begin() + 2, attack.end());
        }
        return b;
      }
      default:
        return {};
    }
  }

  int car_rounds() const {
    int n = 0;
    if (auto* j = dynamic_cast<JEEP_UNIT*>(unit_by_id(p_.car)))
      for (int i = 0; i < j->passenger_count; ++i) n += j->passengers[i].ammunition[0];
    return n;
  }

  PHASE_RESULT measure() const {
    PHASE_RESULT r{world_state_hash(), 0, 0, 0, 0, 0, 0, 0};
    if (auto* a = dynamic_cast<APC_UNIT*>(unit_by_id(p_.carrier))) r.carried = a->passenger_count;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      r.soldiers += u->owner == 0 && u->is_alive() && !std::strcmp(u->description->name, "rifle");
    if (auto* k = dynamic_cast<KATYA_UNIT*>(unit_by_id(p_.rockets))) r.rockets = k->ammunition[0], r.deployed = k->deploy_level;
    r.car_rounds = car_rounds();
    if (UNIT* s = unit_by_id(p_.gun)) r.gun_rounds = s->ammunition[0] + s->ammunition[1];
    if (UNIT* m = unit_by_id(p_.flak)) r.flak_rounds = m->ammunition[1];
    return r;
  }

  // Runs the phases as player 0's blocks, each followed by its ticks.
  std::vector<PHASE_RESULT> run(uint32_t local_seed) {
    random_set_states(random_sync_state(), local_seed);
    static const int kTicks[] = {160, 320, 160, 900};
    std::vector<PHASE_RESULT> results{measure()};
    for (int phase = 0; phase < 4; ++phase) {
      const Bytes b = block(phase);
      if (!b.empty()) cmd_stream_execute(0, b.data(), uint32_t(b.size()));
      int car_rounds_least = measure().car_rounds;
      for (int t = 0; t < kTicks[phase]; ++t) {
        world_tick();
        if (UNIT* car = unit_by_id(p_.car); car && car->is_alive()) car_rounds_least = std::min(car_rounds_least, car_rounds());
      }
      results.push_back(measure());
      results.back().car_rounds = car_rounds_least;
    }
    EXPECT_EQ(g_refused_command_streams, 0u);
    return results;
  }

  PLATOON p_;
};

TEST_F(VehiclePlatoon, UnloadsFetchesFiresAndShootsAtPlanesAlikeOnASecondLoad) {
  load();
  const std::vector<PHASE_RESULT> first = run(1);
  KorModule_Done();
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first[1].carried, 0) << "the riflemen were set down";
  EXPECT_EQ(first[1].soldiers, first[0].soldiers + 2);
  EXPECT_EQ(first[2].carried, 1) << "one was fetched back";
  EXPECT_EQ(first[3].carried, 0) << "and set down again";
  EXPECT_LT(first[4].rockets, first[3].rockets) << "the salvo";
  EXPECT_GE(first[4].deployed, 240);
  EXPECT_LT(first[4].car_rounds, first[3].car_rounds) << "the car's passengers fired";
  EXPECT_LT(first[4].gun_rounds, first[3].gun_rounds) << "the self-propelled gun fired";
  EXPECT_LT(first[4].flak_rounds, first[0].flak_rounds) << "the anti-aircraft vehicle fired at the bombers";

  copy_mission();
  load();
  const std::vector<PHASE_RESULT> again = run(987654);
  KorModule_Done();
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i].hash, first[i].hash) << "phase " << i;
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
