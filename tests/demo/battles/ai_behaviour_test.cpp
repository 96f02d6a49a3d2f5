// The demo mission's computer player acting on its own: the world ticks as the frame runs
// them (the think of the enemy's units in the mission tick), traced turn by turn; its
// holding tanks leave their start cells and keep to their zones, and the traces of fresh
// loads agree whatever the local player or the local generator.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/maths/random.h"
#include "engine/net/net_turn_log.h"
#include "game/game_state.h"
#include "game/mission/mission_groups.h"
#include "tests/demo/battles/battle_fixture.h"
#include "tests/demo/session_fixture.h"
#include "units/ai/ai_common.h"
#include "units/ai/vehicle_ai.h"
#include "world/land/buildings/building_queries.h"
#include "world/map/mission_points.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/players/players.h"

namespace {

using namespace battle_fixture;
using namespace session_fixture;

constexpr uint8_t kHoldGroup = 10, kHuntGroup = 11;

struct HOLDERS {
  int count = 0;     // living armour of the holding group
  int moved = 0;     // off their start cells
  int kept = 0;      // in their zones, or driving to a cell of them
};

class DemoComputerPlayer : public SessionTest {
 protected:
  HOLDERS holders() const {
    HOLDERS h;
    const MIS_GROUP* g = mission_group(kHoldGroup);
    const ZONE_PAIR zones{g->zone[0], g->zone[1]};
    for (const auto& [id, cell] : start_) {
      UNIT* u = unit_by_id(id);
      if (!u || !u->is_alive() || u->mis_group != kHoldGroup) continue;
      ++h.count;
      h.moved += cell != std::pair<int, int>{u->cell_x, u->cell_y};
      const bool driving_in = (u->action == ACTION_MOVE || u->action == ACTION_ATTACK_MOVE) && !u->action_arg.unit() &&
                              ai_cell_in_zones(u->action_arg.x(), u->action_arg.y(), zones);
      h.kept += ai_in_zones(u, zones) || driving_in || unit_orders_waiting(&u->orders) > 0;
    }
    return h;
  }

  // A fresh load on the machine of the local player, its local generator reseeded, then
  // the ticks in turns of four, each turn's line in the trace.
  std::vector<std::string> run(uint32_t local, uint32_t local_seed, int ticks, int measure_at, HOLDERS* measured) {
    copy_mission();
    EXPECT_EQ(KorModule_Init(&profile_), 1) << last_report();
    EXPECT_EQ(g_players[1].state, PLAYER_COMPUTER) << "the enemy is the computer's";
    g_game.local_player = local;
    random_set_states(random_sync_state(), local_seed);
    start_.clear();
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (u->mis_group == kHoldGroup || u->mis_group == kHuntGroup) start_.push_back({u->id, {u->cell_x, u->cell_y}});
    const fs::path trace = fs::current_path() / ("ai_turns" + std::to_string(local) + ".log");
    fs::remove(trace);
    NET_TURN_LOG log;
    open_turn_log(&log, trace);
    for (int t = 0; t < ticks; ++t) {
      if (t % 4 == 0) net_turn_log_begin(&log);
      world_tick();
      if (t % 4 == 3) net_turn_log_end(&log, uint32_t(t / 4 + 1));
      if (t + 1 == measure_at && measured) *measured = holders();
    }
    net_turn_log_close(&log);
    KorModule_Done();
    return text_lines(read_text(trace));
  }

  std::vector<std::pair<UNIT_ID, std::pair<int, int>>> start_;
};

TEST_F(DemoComputerPlayer, ItsTanksHoldTheirZonesAndTwoThousandTicksTraceAlikeOnEveryMachine) {
  HOLDERS at_1500;
  const std::vector<std::string> first = run(0, 0x1234567u, 2000, 1500, &at_1500);
  ASSERT_EQ(first.size(), 500u);
  for (const std::string& line : first) ASSERT_NE(line.find(" world "), std::string::npos) << line;
  EXPECT_GE(start_.size(), 6u) << "the holding and the hunting armour";
  EXPECT_GE(at_1500.count, 3);
  EXPECT_GT(at_1500.moved, 0) << "the holding tanks drove off their start cells";
  EXPECT_EQ(at_1500.kept, at_1500.count) << "each in its zones or on its way back";
  EXPECT_EQ(reports(), 0u) << last_report();

  const std::vector<std::string> again = run(0, 0x1234567u, 2000, 0, nullptr);
  EXPECT_EQ(again, first);
  const std::vector<std::string> other = run(2, 0xBADC0DEu, 2000, 0, nullptr);
  ASSERT_EQ(other.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(other[i], first[i]) << "another local player and seed, turn " << i + 1;
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(DemoComputerPlayer, TheEngineerAtHomeIsSentToTheDamagedBridgeOfItsWorkZone) {
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  const MISSION_POINT bridge = g_mission_points[1];
  ASSERT_EQ(needs_repair_at_cell(bridge.x, bridge.y), 1) << "the road bridge is damaged";
  ASSERT_EQ(cell_zone(bridge.x, bridge.y), 0) << "on the river, the engineer's work zone";
  TRUCK_UNIT* engineer = nullptr;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->owner == 1 && (u->description->flags & GRUZ_DESC_CLASS_BIT)) engineer = static_cast<TRUCK_UNIT*>(u);
  ASSERT_NE(engineer, nullptr);
  const MIS_GROUP* g = mission_group(engineer->mis_group);
  ASSERT_EQ(g->mode, 9);
  ASSERT_EQ(cell_zone(engineer->cell_x, engineer->cell_y), g->zone[0]) << "at home";
  GRUZ_AI ai{1, 0, 0};   // its next serve decision is due: the phase-6 walk of the points runs
  engineer->clear_orders();
  gruz_ai_think(engineer, &ai, 6);
  ASSERT_EQ(unit_orders_waiting(&engineer->orders), 1);
  const ORDER_ENTRY& e = engineer->orders.entries[engineer->orders.head];
  EXPECT_EQ(e.code, ORDER_MOVE);
  EXPECT_EQ(e.arg.x(), bridge.x);
  EXPECT_EQ(e.arg.y(), bridge.y);
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
