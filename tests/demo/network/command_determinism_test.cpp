// The command stream on two fresh loads of the demo mission: the same recorded blocks,
// run once as the commanding player's machine and once as another's, leave the same
// synchronised state; markers, own highlights and speech only on the commanding one.
// Giving units shows its lines on the giver's and the receiver's machines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/commands/command_stream.h"
#include "engine/maths/random.h"
#include "engine/net/net_session_calls.h"
#include "game/game_state.h"
#include "game/world_hash.h"
#include "interface/resources/interface_desc.h"
#include "interface/text/message_log.h"
#include "interface/windows/window_manager.h"
#include "tests/demo/session_fixture.h"
#include "units/unit_services.h"
#include "world/effects/effects.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/sides.h"

namespace {

using namespace session_fixture;
using Bytes = std::vector<uint8_t>;

// What every machine must agree on: the hash the turn trace carries.
uint64_t sync_state() { return world_state_hash(); }

// What only the commanding machine shows: markers, own highlights, local draws.
struct LOCAL_SHOW {
  int markers = 0;
  int highlights = 0;
  bool spoke = false;
};

int markers_on_map() {
  int n = 0;
  for (int i = 0; i < g_map.width * g_map.height; ++i)
    for (uint16_t e = g_map.effect_heads[map_cell_index(i % g_map.width, i / g_map.width)]; e != EFFECT_NONE;) {
      const EFFECT* effect = effect_at(e);
      if (effect->animation == static_cast<const void*>(g_mapacklevel)) ++n;
      e = effect->next;
    }
  return n;
}

void put_point(Bytes& b, int32_t x, int32_t y) {
  for (int32_t v : {x, y}) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  }
}

// A few units of each player beside whatever the mission starts with.
void add_units() {
  const struct {
    const char* type;
    int player, x, y;
  } units[] = {{"t34", 0, 20, 40},   {"t34", 0, 23, 40}, {"rifle", 0, 20, 43}, {"rifle", 0, 21, 43},
               {"van", 0, 24, 44},   {"atg", 0, 26, 42}, {"t34", 1, 40, 40},   {"rifle", 2, 18, 46}};
  for (const auto& d : units) {
    UNIT* u = create_unit_by_name(d.type, d.player);
    ASSERT_NE(u, nullptr) << d.type;
    const PLACEMENT_RECORD r{0, 0, 100, 0, {10, 10}, d.x * 32 + 16, d.y * 32 + 16, 0};
    place(u, &r);
    put_on_map(u);
  }
}

class CommandDeterminism : public SessionTest {
 protected:
  void load() {
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    ASSERT_TRUE(play_until_running());
    add_units();
  }
  // The blocks of player 0 for this world: its units selected, then moves, a turn, an
  // attack on the enemy tank and on a point, hold fire, a hook-up and a smart order.
  static std::vector<Bytes> record_blocks() {
    uint8_t set[COMMAND_SELECTION_BYTES] = {};
    UNIT* enemy = nullptr;
    int32_t x = 0, y = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      if (u->owner == 0 && u->is_alive()) {
        set[(u->id & 1023) >> 3] |= uint8_t(1u << (u->id & 7));
        x = u->cell_x, y = u->cell_y;
      }
      if (u->owner == 1 && u->is_alive()) enemy = u;
    }
    EXPECT_NE(enemy, nullptr);
    Bytes first = {0x34, 0x12, 0x20, 0, 128};
    first.insert(first.end(), set, set + sizeof set);
    first.push_back(0x49);
    put_point(first, (x + 6) * 32 + 5, (y - 4) * 32 + 5);
    first.push_back(0);
    first.push_back(0x53);
    put_point(first, (x + 20) * 32, y * 32);
    first.push_back(1);
    first.push_back(0xCA);
    put_point(first, enemy->pixel_x(), enemy->pixel_y());
    first.push_back(uint8_t(enemy->id));
    first.push_back(uint8_t(enemy->id >> 8));
    first.push_back(1);
    Bytes second = {0x34, 0x12, 0x49};
    put_point(second, (x + 3) * 32, (y + 9) * 32);
    second.push_back(6);   // Ctrl + Alt
    for (uint8_t code : {0x54, 0x1D}) {
      second.push_back(code);
      if (code & 0x40) put_point(second, 1, 0);
      second.push_back(0);
    }
    second.push_back(0xCA);
    put_point(second, (x + 2) * 32 + 16, (y + 2) * 32 + 16);
    second.push_back(0xFF);
    second.push_back(0xFF);
    second.push_back(0);
    second.push_back(0xC4);
    put_point(second, (x + 5) * 32, (y + 5) * 32);
    second.push_back(uint8_t(enemy->id));
    second.push_back(uint8_t(enemy->id >> 8));
    second.push_back(0);
    return {first, second};
  }
  // Runs the blocks as player 0's, on a machine whose own player is local, with world
  // ticks between them.
  static LOCAL_SHOW run(const std::vector<Bytes>& blocks, uint32_t local) {
    g_game.local_player = local;
    LOCAL_SHOW show;
    const int markers_before = markers_on_map();
    for (const Bytes& b : blocks) {
      const uint32_t own = random_local_state();
      cmd_stream_execute(0, b.data(), uint32_t(b.size()));
      show.spoke |= random_local_state() != own;
      for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
        if (u->flags & UF_HIGHLIGHT_MASK) ++show.highlights;
      for (int t = 0; t < 4; ++t) update_units();
    }
    show.markers = markers_on_map() - markers_before;
    EXPECT_EQ(g_refused_command_streams, 0u);
    return show;
  }
};

TEST_F(CommandDeterminism, TheSameBlocksLeaveTheSameStateOnEveryMachine) {
  load();
  ASSERT_NE(g_unit_table.first, nullptr) << "the demo mission starts with units";
  const std::vector<Bytes> blocks = record_blocks();
  const uint64_t start = sync_state();
  const LOCAL_SHOW commanding = run(blocks, 0);
  const uint64_t after_commanding = sync_state();
  EXPECT_NE(after_commanding, start) << "the blocks gave orders";
  KorModule_Done();

  copy_mission();
  load();
  EXPECT_EQ(sync_state(), start) << "a fresh load starts alike";
  const LOCAL_SHOW other = run(blocks, 2);
  EXPECT_EQ(sync_state(), after_commanding);
  // The classes accept moves so far: markers show; highlights and speech come with the
  // orders that use them (the executors' tests cover those).
  EXPECT_GT(commanding.markers, 0);
  EXPECT_EQ(other.markers, 0);
  EXPECT_EQ(other.highlights, 0);
  EXPECT_FALSE(other.spoke);
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(CommandDeterminism, GivingShowsItsLinesOnTheGiversAndTheReceiversMachines) {
  const struct {
    uint32_t local;
    const char* line;   // null: none
  } machines[] = {{0, "Units given to Ally"}, {2, "Units received from Commander"}, {1, nullptr}};
  for (const auto& m : machines) {
    SCOPED_TRACE(m.local);
    copy_mission();
    load();
    UNIT* ally = nullptr;
    UNIT* own = nullptr;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      if (u->owner == 2 && u->is_alive()) ally = u;
      if (u->owner == 0 && u->is_alive()) own = u;
    }
    ASSERT_NE(ally, nullptr);
    ASSERT_NE(own, nullptr);
    const uint32_t slot = own->id & 1023;
    Bytes block = {0x34, 0x12, 0x20, uint8_t(slot >> 3), 1, uint8_t(1u << (slot & 7)), 0x9C, uint8_t(ally->id),
                   uint8_t(ally->id >> 8), 0};
    g_game.local_player = m.local;
    const size_t lines = message_lines().size();
    cmd_stream_execute(0, block.data(), uint32_t(block.size()));
    EXPECT_EQ(own->owner, 2);
    const std::vector<std::string> shown = message_lines();
    if (m.line) {
      ASSERT_EQ(shown.size(), lines + 1);
      EXPECT_EQ(shown.back(), m.line);
    } else {
      EXPECT_EQ(shown.size(), lines);
    }
    KorModule_Done();
  }
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
