// The local squad before the wood on the demo mission, through the command stream: an
// attack, mines laid and collected, cover and a scatter. Shots leave, a mine is laid and
// collected, the squad ends on cover cells, and the world hashes and the turn trace come out
// alike on a second load and on another player's machine with another local seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/commands/command_stream.h"
#include "engine/maths/random.h"
#include "engine/net/net_turn_log.h"
#include "engine/net/net_session_calls.h"
#include "game/game_state.h"
#include "game/world_hash.h"
#include "tests/demo/battles/battle_fixture.h"
#include "tests/demo/session_fixture.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/players/players.h"

namespace {

using namespace battle_fixture;
using namespace session_fixture;

struct PHASE_RESULT {
  uint64_t hash;
  int ammunition;    // the squad's rifle rounds
  int known_mines;   // mines the squad's side knows
  int on_cover;      // squad members on cells that stop fire
  int alive;
};

class SoldierSquad : public SessionTest {
 protected:
  void load() {
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    ASSERT_TRUE(play_until_running());
    squad_.clear();
    const int squad_x = g_map.width / 2 - 8;   // three cells before the copse
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (u->owner == 0 && u->cell_x == squad_x && !std::strcmp(u->description->name, "rifle")) squad_.push_back(u->id);
    ASSERT_EQ(squad_.size(), 4u) << "the local squad before the wood";
  }

  // The squad's blocks: an attack on the nearest enemy rifleman, laying mines, collecting
  // them, cover and a scatter; each followed by its ticks.
  std::vector<std::pair<Bytes, int>> blocks() const {
    UNIT* lead = unit_by_id(squad_[0]);
    UNIT* enemy = nullptr;
    int best = 1 << 30;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      if (u->owner != 1 || !u->is_alive() || std::strcmp(u->description->name, "rifle")) continue;
      const int d = std::abs(u->cell_x - lead->cell_x) + std::abs(u->cell_y - lead->cell_y);
      if (d < best) best = d, enemy = u;
    }
    EXPECT_NE(enemy, nullptr);
    const Bytes squad = selection_block(squad_);
    return {{unit_command(squad, 0xCA, enemy), 250},
            {plain_command(squad, 0x10), 120},
            {plain_command(squad, 0x11), 400},
            {plain_command(squad, 0x1A), 300},
            {plain_command(squad, 0x1B), 100}};
  }

  PHASE_RESULT measure() const {
    PHASE_RESULT r{world_state_hash(), 0, 0, 0, 0};
    for (UNIT_ID id : squad_) {
      UNIT* u = unit_by_id(id);
      if (!u || !u->is_alive()) continue;
      ++r.alive;
      r.ammunition += u->ammunition[0];
      r.on_cover += (g_map.flags[map_cell_index(u->cell_x, u->cell_y)] & CELL_BLOCKS_FIRE) != 0;
    }
    for (int y = 0; y < g_map.height; ++y)
      for (int x = 0; x < g_map.width; ++x) {
        const uint32_t f = g_map.flags[map_cell_index(x, y)];
        r.known_mines += (f & CELL_MINE) && (f >> CELL_MINE_KNOWN_SHIFT & 1);
      }
    return r;
  }

  // Runs the blocks as player 0's, in turns of four ticks, the block in its phase's first
  // turn; each turn leaves its line in the trace TOLVAR_TURN_LOG names.
  std::vector<PHASE_RESULT> run(uint32_t local, uint32_t local_seed, const fs::path& trace) {
    g_game.local_player = local;
    random_set_states(random_sync_state(), local_seed);
    NET_TURN_LOG log;
    open_turn_log(&log, trace);
    std::vector<PHASE_RESULT> results{measure()};
    uint32_t turn = 0;
    for (const auto& [block, ticks] : blocks()) {
      run_logged_phase(log, turn, block, ticks);
      results.push_back(measure());
    }
    net_turn_log_close(&log);
    EXPECT_EQ(g_refused_command_streams, 0u);
    return results;
  }

  std::vector<UNIT_ID> squad_;
};

TEST_F(SoldierSquad, FightsMinesTakesCoverAndScattersAlikeOnEveryMachine) {
  load();
  const fs::path first_trace = fs::current_path() / "squad_turns0.log";
  fs::remove(first_trace);
  const std::vector<PHASE_RESULT> first = run(0, 1, first_trace);
  KorModule_Done();
  const std::vector<std::string> first_lines = text_lines(read_text(first_trace));
  ASSERT_EQ(first_lines.size(), size_t((250 + 3) / 4 + 120 / 4 + 400 / 4 + 300 / 4 + 100 / 4));
  for (const std::string& line : first_lines) EXPECT_NE(line.find(" world "), std::string::npos) << line;
  ASSERT_EQ(first.size(), 6u);
  EXPECT_LT(first[1].ammunition, first[0].ammunition) << "the attack fired shots";
  EXPECT_GT(first[2].known_mines, first[1].known_mines) << "mines were laid";
  EXPECT_LT(first[3].known_mines, first[2].known_mines) << "mines were collected";
  EXPECT_GT(first[4].on_cover, 0) << "the squad is on cover";
  EXPECT_GT(first[5].alive, 0);
  const auto fresh_run = [this](uint32_t local, uint32_t seed, const fs::path& trace) {
    copy_mission();
    load();
    const std::vector<PHASE_RESULT> again = run(local, seed, trace);
    KorModule_Done();
    return again;
  };
  ASSERT_NO_FATAL_FAILURE(expect_alike_on_every_machine(first, first_lines, "squad_turns", fresh_run));
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
