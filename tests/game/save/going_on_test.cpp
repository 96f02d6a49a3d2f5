// A game loaded from a save goes on exactly as the saved game would have: the turn trace
// of the loaded session, fed the same commands, repeats the uninterrupted session's lines
// after the turn the save ran in, world hashes included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "controls/commands/command_queue.h"
#include "save_fixture.h"
#include "units/classes/unit_classes.h"
#include "units/air/air.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/players/players.h"
#include "world/players/support_groups.h"

namespace {

using namespace save_fixture;

constexpr uint8_t kMoveCommand = 73;

std::map<uint32_t, std::string> turn_lines(const fs::path& path) {
  std::map<uint32_t, std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    uint32_t turn = 0;
    if (std::sscanf(line.c_str(), "turn %u", &turn) == 1) lines[turn] = line;
  }
  return lines;
}

std::set<uint16_t> unit_ids() {
  std::set<uint16_t> ids;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) ids.insert(u->id);
  return ids;
}

uint32_t store_turn() { return net_machine().drv.store.turn; }

class GoingOn : public SaveSession {
 protected:
  void TearDown() override {
    unsetenv("TOLVAR_TURN_LOG");
    SaveSession::TearDown();
  }
  // Seventeen soldiers of player 0 placed at one point: more than a quarter's nibble counts.
  static void crowd_one_quarter() {
    for (int i = 0; i < 17; ++i) {
      UNIT* u = create_unit_by_name("rifle", 0);
      ASSERT_NE(u, nullptr);
      const PLACEMENT_RECORD r{0, 0, 100, 0, {10, 10}, 12 * 32 + 8, 44 * 32 + 8, 0};
      place(u, &r);
      put_on_map(u);
    }
  }
  // A wing of every kind for both players, in the air when the game is saved.
  static void call_every_wing() {
    const SUPPORT_POINT points[2] = {{ROUTE_TARGET, 30 * 32, 30 * 32}, {ROUTE_WAYPOINT, 36 * 32, 24 * 32}};
    for (int player = 0; player < 2; ++player)
      for (int kind = 0; kind < PLANE_KIND_COUNT; ++kind) air_wing_launch(player, kind, 8, 2, points);
  }
  // The commands both sessions get: at given turns player 0's units move.
  void command_at_turns() {
    static const struct {
      uint32_t turn;
      int x, y;
    } orders[] = {{33, 30 * 32, 34 * 32}, {41, 18 * 32, 26 * 32}, {47, 32 * 32, 30 * 32}};
    for (const auto& o : orders) {
      if (store_turn() != o.turn || issued_.count(o.turn)) continue;
      issued_[o.turn] = 1;
      for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
        if (u->owner == 0 && u->is_alive()) u->flags |= UF_SELECTED;
      cmd_queue_add_xy(kMoveCommand, uint16_t(o.x), uint16_t(o.y));
      for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->flags &= uint16_t(~UF_SELECTED);
    }
  }
  void play_to_turn(uint32_t last) {
    for (int i = 0; i < 4000 && store_turn() <= last; ++i) {
      command_at_turns();
      play(1);
    }
  }
  std::map<uint32_t, int> issued_;
};

TEST_F(GoingOn, ALoadedGameRepeatsTheTurnsAfterTheSave) {
  const fs::path a = demo_.path() / "a.log", b = demo_.path() / "b.log";
  setenv("TOLVAR_TURN_LOG", a.string().c_str(), 1);
  start_mission();
  crowd_one_quarter();
  call_every_wing();
  play_to_turn(25);
  // A reinforcement that arrives after the save.
  SUPPORT_GROUP* group = nullptr;
  for (SUPPORT_GROUP* g : g_support_groups)
    if (g && g->unit_count && !group) group = g;
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(add_reinforcement(0, group, 0, 1, 60), 1) << last_report();
  play_to_turn(29);
  int flying = 0;
  for (const WING* w = g_wings; w; w = w->next) flying |= w->planes ? 1 << w->kind : 0;
  EXPECT_EQ(flying, 15) << "a wing of every kind in the air at the save";
  menu_request_save("G");
  const uint32_t queued_at = store_turn();
  play_to_turn(queued_at);
  ASSERT_TRUE(fs::exists(save_path("G.sss"))) << last_report();
  const uint32_t saved_turn = queued_at;   // the block carrying the save runs in this turn
  play_to_turn(60);
  KorModule_Done();
  started_ = false;

  setenv("TOLVAR_TURN_LOG", b.string().c_str(), 1);
  issued_.clear();
  prepare(save_path("G.sss"));
  ASSERT_EQ(start_saved(), 1) << last_report();
  ASSERT_TRUE(play_until_running());
  ASSERT_NE(g_reinforcements, nullptr);
  const std::set<uint16_t> at_load = unit_ids();
  play_to_turn(60);
  // The reinforcement came after the save: units that were not there at the load.
  size_t arrived = 0;
  for (uint16_t id : unit_ids()) arrived += !at_load.count(id);
  EXPECT_GT(arrived, 0u);
  const auto lines_a = turn_lines(a), lines_b = turn_lines(b);
  ASSERT_FALSE(lines_b.empty());
  EXPECT_EQ(lines_b.begin()->first, saved_turn + 1);
  int compared = 0;
  for (const auto& [turn, line] : lines_a) {
    if (turn <= saved_turn) continue;
    ASSERT_TRUE(lines_b.count(turn)) << "turn " << turn;
    EXPECT_EQ(lines_b.at(turn), line) << "turn " << turn;
    ++compared;
  }
  EXPECT_GE(compared, 25);
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
