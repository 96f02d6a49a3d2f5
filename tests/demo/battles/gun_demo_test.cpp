// The gun park of the demo mission through the command stream: a rifleman mans the gun
// nobody serves, a second makes it mobile, a move pushes it and it settles, the gun with
// one soldier engages the enemy tank in its arc, a shell command fires the howitzer at the
// machine-gun nest beyond its sight, and an unload releases the crew again. No report;
// the world hashes and the turn trace come out alike on a second load and on another
// player's machine with another local seed.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "controls/commands/command_stream.h"
#include "engine/maths/random.h"
#include "engine/net/net_session_calls.h"
#include "engine/net/net_turn_log.h"
#include "game/game_state.h"
#include "game/world_hash.h"
#include "tests/demo/battles/battle_fixture.h"
#include "tests/demo/session_fixture.h"
#include "units/classes/guns/gun_units.h"
#include "units/movement/move_geometry.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"

namespace {

using namespace battle_fixture;
using namespace session_fixture;

bool named(const UNIT* u, const char* name) { return !std::strcmp(u->description->name, name); }

struct PHASE_RESULT {
  uint64_t hash;
  int crew;            // of the park's first gun
  int owner;
  int cell_x, cell_y;
  int footprint_direction;
  int moving;
  int atg_ammo;        // the single-crewed gun's
  int howitzer_ammo;
};

class GunPark : public SessionTest {
 protected:
  void load() {
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    ASSERT_TRUE(play_until_running());
    park_y_ = g_map.height - 9;
    riflemen_.clear();
    GUN_UNIT* empty = nullptr;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      auto* g = dynamic_cast<GUN_UNIT*>(u);
      if (g && named(u, "atg") && u->cell_y == park_y_) (gun_crew_count(g) ? single_ : empty) = g;
      if (g && named(u, "howitzer") && u->cell_y == park_y_ - 3) howitzer_ = g;
      if (named(u, "rifle") && u->owner == 0 && u->cell_y == park_y_ + 2) riflemen_.insert(riflemen_.begin(), u->id);
      if (named(u, "mg") && u->owner == 1) nest_ = u;
      if (named(u, "t34") && u->owner == 1 && u->cell_y == park_y_) tank_ = u;
    }
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(single_, nullptr);
    ASSERT_NE(howitzer_, nullptr);
    ASSERT_NE(nest_, nullptr);
    ASSERT_NE(tank_, nullptr);
    ASSERT_EQ(riflemen_.size(), 2u);
    gun_ = empty;
    EXPECT_EQ(gun_->owner, UNIT_OWNER_NOBODY) << "nobody mans it";
    start_x_ = gun_->cell_x;
  }

  // Each phase's block is made when the phase starts: the gun changes its number when its
  // owner changes.
  std::vector<std::pair<std::function<Bytes()>, int>> phases() {
    return {
        {[this] { return unit_command(selection_block({riflemen_[0]}), 0xC4, gun_); }, 200},
        {[this] { return unit_command(selection_block({riflemen_[1]}), 0xC4, gun_); }, 200},
        {[this] {
           return point_command(selection_block({gun_->id}), 0x49, (start_x_ + 3) * 32 + 16, (park_y_ - 1) * 32 + 16);
         },
         600},
        {[this] { return point_command(selection_block({howitzer_->id}), 0x4D, nest_->pixel_x(), nest_->pixel_y()); },
         200},
        {[this] { return point_command(selection_block({gun_->id}), 0x47, gun_->pixel_x(), gun_->pixel_y() + 64); },
         100},
    };
  }

  PHASE_RESULT measure() const {
    return {world_state_hash(),       gun_crew_count(gun_),        gun_->owner,
            gun_->cell_x,             gun_->cell_y,                gun_->footprint.direction,
            (gun_->flags & UF_MOVING) != 0, single_->ammunition[0], howitzer_->ammunition[0]};
  }

  std::vector<PHASE_RESULT> run(uint32_t local, uint32_t local_seed, const fs::path& trace) {
    g_game.local_player = local;
    random_set_states(random_sync_state(), local_seed);
    NET_TURN_LOG log;
    open_turn_log(&log, trace);
    std::vector<PHASE_RESULT> results{measure()};
    uint32_t turn = 0;
    for (const auto& [make, ticks] : phases()) {
      const Bytes block = make();
      // Every turn's encoding arms the filter again; a gun that changed hands takes a
      // number freed by the soldier who boarded it, turns before.
      std::memset(g_selection_filter, 0xFF, sizeof g_selection_filter);
      run_logged_phase(log, turn, block, ticks);
      results.push_back(measure());
    }
    net_turn_log_close(&log);
    EXPECT_EQ(g_refused_command_streams, 0u);
    return results;
  }

  int park_y_ = 0, start_x_ = 0;
  std::vector<UNIT_ID> riflemen_;
  GUN_UNIT* gun_ = nullptr;
  GUN_UNIT* single_ = nullptr;
  GUN_UNIT* howitzer_ = nullptr;
  UNIT* nest_ = nullptr;
  UNIT* tank_ = nullptr;
};

TEST_F(GunPark, ManPushFireShellAndUnloadAlikeOnEveryMachine) {
  load();
  const fs::path first_trace = fs::current_path() / "guns_turns0.log";
  fs::remove(first_trace);
  const std::vector<PHASE_RESULT> first = run(0, 1, first_trace);
  KorModule_Done();
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(first[0].owner, UNIT_OWNER_NOBODY);
  EXPECT_EQ(first[1].crew, 1) << "one soldier mans it";
  EXPECT_EQ(first[1].owner, 0);
  EXPECT_EQ(first[2].crew, 2) << "a second makes it mobile";
  EXPECT_EQ(first[3].cell_x, start_x_ + 3) << "pushed to the cell";
  EXPECT_EQ(first[3].cell_y, park_y_ - 1);
  EXPECT_EQ(first[3].footprint_direction, MOVE_NO_STEP) << "settled";
  EXPECT_EQ(first[3].moving, 0);
  EXPECT_LT(first[3].atg_ammo, first[0].atg_ammo) << "the anti-tank gun engages the tank";
  EXPECT_LT(first[4].howitzer_ammo, first[3].howitzer_ammo) << "the howitzer fires its shell";
  EXPECT_EQ(first[5].crew, 0) << "the unload releases the crew";
  EXPECT_EQ(first[5].owner, UNIT_OWNER_NOBODY);
  const std::vector<std::string> first_lines = text_lines(read_text(first_trace));
  for (const std::string& line : first_lines) EXPECT_NE(line.find(" world "), std::string::npos) << line;
  const auto fresh_run = [this](uint32_t local, uint32_t seed, const fs::path& trace) {
    copy_mission();
    load();
    const std::vector<PHASE_RESULT> again = run(local, seed, trace);
    KorModule_Done();
    return again;
  };
  ASSERT_NO_FATAL_FAILURE(expect_alike_on_every_machine(first, first_lines, "guns_turns", fresh_run));
  EXPECT_EQ(reports(), 0u) << last_report();
}

// The session's own frames for 900 ticks, past the enemy's scripted bombers' arrival over
// the bridge: the flak gun before it raises its barrel and fires its air shells at them.
TEST_F(GunPark, FlakGunBeforeTheBridgeFiresAtTheScriptedBombers) {
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  ASSERT_TRUE(play_until_running());
  SZENIT_UNIT* flak = nullptr;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (named(u, "flak") && u->cell_y == 41) flak = dynamic_cast<SZENIT_UNIT*>(u);
  ASSERT_NE(flak, nullptr);
  const uint16_t air_ammo = flak->ammunition[1];
  int shots = 0, raised = 0, bombers_seen = 0;
  for (int frame = 0; frame < 4000 && g_game.game_tick < 900; ++frame) {
    g_now += 40;
    const uint16_t before = flak->ammunition[1];
    ASSERT_EQ(KorModule_Play(), 1);
    ASSERT_TRUE(flak->is_alive());
    shots += before - flak->ammunition[1];
    raised += flak->elevation == 4;
    if (flak->air_target) ++bombers_seen;
  }
  EXPECT_GE(g_game.game_tick, 900u);
  RecordProperty("flak_shots", shots);
  EXPECT_GT(bombers_seen, 0) << "a bomber came within reach";
  EXPECT_GT(raised, 0) << "the barrel went up";
  EXPECT_GT(shots, 0) << "air shells left";
  EXPECT_EQ(air_ammo - flak->ammunition[1], shots);
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
