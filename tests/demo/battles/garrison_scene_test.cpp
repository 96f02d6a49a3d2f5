// The garrison's scene of the demo mission through the command stream: riflemen garrison
// the house and leave it again, a rifleman mans the empty emplacement, the van loads the
// manned one, the engineer truck empties a crate and a transport drops riflemen; a second
// fresh load and another side's machine give the same world hashes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "controls/commands/command_stream.h"
#include "engine/maths/random.h"
#include "engine/net/net_session_calls.h"
#include "game/game_state.h"
#include "game/world_hash.h"
#include "tests/demo/battles/battle_fixture.h"
#include "tests/demo/session_fixture.h"
#include "units/classes/unit_classes.h"
#include "units/air/air.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"

namespace {

using namespace battle_fixture;
using namespace session_fixture;

// What each phase leaves.
struct SCENE {
  uint64_t hash = 0;
  int garrison = 0;         // occupants of the house
  bool house_fired = false; // a window countdown or a side that knows the garrison beside its own
  bool empty_nest_manned = false;
  int nests_on_map = 0;
  int van_load = 0;
  int crate_rounds = 0;     // both crates, both kinds
  int falling = 0;          // paratroopers in the air
  int riflemen = 0;         // player 0's living riflemen
};

class GarrisonScene : public SessionTest {
 protected:
  void load() {
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    ASSERT_TRUE(play_until_running());
    bx_ = g_map.width * 3 / 8;
    by_ = g_map.height * 5 / 8 + 5;
    house_ = at<HOUSE_UNIT>(bx_ + 4, by_ + 5, 12);
    ASSERT_NE(house_, nullptr) << "the garrison's house";
    ASSERT_EQ(house_->site() >= 0, true);
    manned_ = at<MACHINE_UNIT>(bx_ + 1, by_, 0);
    empty_ = at<MACHINE_UNIT>(bx_ + 2, by_ + 2, 12);
    van_ = at<FURG_UNIT>(bx_ + 2, by_, 0);
    engineer_ = at<GRUZ_UNIT>(bx_ - 2, by_ + 3, 0);
    ASSERT_TRUE(manned_ && empty_ && van_ && engineer_);
    ASSERT_TRUE(manned_->manned());
    ASSERT_FALSE(empty_->manned());
    crates_ = {at<CRATE_UNIT>(bx_, by_ + 3, 12), at<CRATE_UNIT>(bx_, by_ + 4, 12)};
    ASSERT_TRUE(crates_[0] && crates_[1]);
    nest_rifle_ = at<GUNER_UNIT>(bx_ + 3, by_ + 2, 0);
    ASSERT_NE(nest_rifle_, nullptr);
    garrison_ = {at<GUNER_UNIT>(bx_ + 6, by_ + 7, 0)->id, at<GUNER_UNIT>(bx_ + 7, by_ + 7, 0)->id};
  }
  template <class T>
  T* at(int x, int y, int owner) const {
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (auto* t = dynamic_cast<T*>(u); t && u->cell_x == x && u->cell_y == y && u->owner == owner) return t;
    return nullptr;
  }

  // The smart order of the selection at a unit.
  static Bytes smart(const std::vector<UNIT_ID>& ids, const UNIT* target) {
    return unit_command(selection_block(ids), 0xC4, target);
  }

  SCENE measure() const {
    SCENE s;
    s.hash = world_state_hash();
    for (const UNIT_SNAPSHOT& r : house_->places) s.garrison += r.description != nullptr;
    for (uint8_t w : house_->window_countdowns) s.house_fired |= w != 0;
    s.house_fired |= (house_->known_garrison & ~1) != 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      if (auto* m = dynamic_cast<MACHINE_UNIT*>(u)) {
        ++s.nests_on_map;
        if (m->cell_x == bx_ + 2 && m->cell_y == by_ + 2 && m->manned()) s.empty_nest_manned = true;
      }
      if (auto* c = dynamic_cast<CRATE_UNIT*>(u); c && c->is_alive())
        s.crate_rounds += c->ammunition[0] + c->ammunition[1];
      if (dynamic_cast<PARA_UNIT*>(u)) ++s.falling;
      if (u->owner == 0 && u->is_alive() && !std::strcmp(u->description->name, "rifle")) ++s.riflemen;
    }
    s.van_load = van_->passenger_count;
    return s;
  }

  // Phase i's block, made when the phase begins (units change their ids with their
  // owners), and its ticks.
  static constexpr int kPhases = 6;
  std::pair<Bytes, int> block(int i) const {
    switch (i) {
      case 0: return {smart({garrison_[0], garrison_[1]}, house_), 200};
      case 1: return {smart({nest_rifle_->id}, empty_), 80};
      case 2: return {smart({van_->id}, manned_), 250};
      case 3: return {smart({engineer_->id}, crates_[0]), 300};
      case 4: {
        // The garrison leaves toward the riflemen's first cells.
        return {point_command(selection_block({house_->id}), 0x48, (bx_ + 6) * 32 + 16, (by_ + 8) * 32 + 16), 200};
      }
      default: {
        // A transport over the open ground west of the house: its target point.
        Bytes call = selection_block({});
        const Bytes support = {'!', 0x80, 2, '!', 0x81, 1, '!', 0xC2, 1};
        call.insert(call.end(), support.begin(), support.end());
        put_u16(call, (bx_ + 2) * 32);
        put_u16(call, (by_ + 9) * 32);
        call.insert(call.end(), {'!', 4});
        return {call, 1200};
      }
    }
  }

  // Player 0's blocks, run on the machine of the local player with its own local seed.
  std::vector<SCENE> run(uint32_t local = 0, uint32_t local_seed = 1) {
    g_game.local_player = local;
    random_set_states(random_sync_state(), local_seed);
    std::vector<SCENE> results{measure()};
    int falling = 0;
    for (int phase = 0; phase < kPhases; ++phase) {
      const auto [block, ticks] = this->block(phase);
      for (int t = 0; t < ticks; ++t) {
        if (t == 0) {
          // As the encoder of every turn does: the numbers freed meanwhile may be marked again.
          command_stream_reset();
          cmd_stream_execute(0, block.data(), uint32_t(block.size()));
        }
        update_units();
        air_wings_tick();
        ++g_game.game_tick;
        if ((g_game.game_tick & 63) == 0) hashes_.push_back(world_state_hash());
        for (UNIT* u = g_unit_table.first; u; u = u->next_unit) falling += dynamic_cast<PARA_UNIT*>(u) != nullptr;
      }
      results.push_back(measure());
      results.back().falling = falling;
    }
    EXPECT_EQ(g_refused_command_streams, 0u);
    return results;
  }

  int bx_ = 0, by_ = 0;
  HOUSE_UNIT* house_ = nullptr;
  MACHINE_UNIT* manned_ = nullptr;
  MACHINE_UNIT* empty_ = nullptr;
  FURG_UNIT* van_ = nullptr;
  GRUZ_UNIT* engineer_ = nullptr;
  GUNER_UNIT* nest_rifle_ = nullptr;
  std::vector<CRATE_UNIT*> crates_;
  std::vector<UNIT_ID> garrison_;
  std::vector<uint64_t> hashes_;
};

TEST_F(GarrisonScene, GarrisonEmplacementsVanCratesAndADropAlikeOnEveryMachine) {
  load();
  const std::vector<SCENE> first = run();
  const std::vector<uint64_t> first_hashes = hashes_;
  KorModule_Done();
  ASSERT_EQ(first.size(), 7u);
  EXPECT_GE(first[1].garrison, 1) << "riflemen garrisoned the house";
  EXPECT_TRUE(first[2].empty_nest_manned) << "a rifleman manned the empty emplacement";
  EXPECT_EQ(first[3].nests_on_map, first[2].nests_on_map - 1) << "the van took the manned emplacement aboard";
  EXPECT_GE(first[3].van_load, 3);
  EXPECT_LT(first[4].crate_rounds, first[3].crate_rounds) << "the truck took rounds from a crate";
  EXPECT_EQ(first[5].garrison, 0) << "the garrison left again";
  EXPECT_GT(first[6].falling, 0) << "paratroopers fell";
  EXPECT_GT(first[6].riflemen, first[5].riflemen) << "and landed";
  bool fired = false;
  for (const SCENE& s : first) fired |= s.house_fired;
  EXPECT_TRUE(fired) << "the garrison fired from the windows";

  // A second fresh load, then the machine of another side's player with another local seed.
  const struct {
    uint32_t local, seed;
  } machines[] = {{0, 1}, {2, 987654}};
  for (const auto& m : machines) {
    SCOPED_TRACE(m.local);
    hashes_.clear();
    copy_mission();
    load();
    const std::vector<SCENE> again = run(m.local, m.seed);
    KorModule_Done();
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i].hash, first[i].hash) << "phase " << i;
    EXPECT_EQ(hashes_, first_hashes) << "every 64 ticks";
  }
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
