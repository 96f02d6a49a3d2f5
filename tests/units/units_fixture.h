// A small world for the unit tests: a 32 x 32 map, four players on three sides, a test
// description whose units run a hook in their tick and on their death, and the unit table
// emptied before and after each test.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "game/game_state.h"
#include "units/classes/unit_classes.h"
#include "world/players/support_groups.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/sides.h"

namespace units_test {

// A unit that records its ticks and runs the test's hooks.
struct TEST_UNIT : UNIT {
  std::function<void(TEST_UNIT*)> on_tick;
  std::function<void(TEST_UNIT*)> on_death;
  int sight_updates = 0;
  static std::vector<UNIT_ID>* visits;

  void tick_alive() override {
    UNIT::tick_alive();
    if (visits) visits->push_back(id);
    if (on_tick) on_tick(this);
  }
  void update_sight() override { ++sight_updates; }
  void on_killed(int death_flags, int killer) override {
    UNIT::on_killed(death_flags, killer);
    if (on_death) on_death(this);
  }
};
inline std::vector<UNIT_ID>* TEST_UNIT::visits = nullptr;

// Makes TEST_UNITs, or the class of a keyword when one is given.
class TEST_DESC : public UNIT_DESC {
 public:
  explicit TEST_DESC(const char* name, const char* keyword = nullptr) : UNIT_DESC(name), keyword_(keyword) {
    health = 100;
    ammo1 = 10;
    ammo2 = 0;
    std::snprintf(display_name, sizeof display_name, "%s", name);
  }
  UNIT* make_unit() override {
    if (keyword_) return unit_object_create(keyword_, display_name);
    void* block = mem_alloc(sizeof(TEST_UNIT), "unit.%s", display_name);
    return block ? new (block) TEST_UNIT() : nullptr;
  }
  int load_graphics() override { return 1; }

 private:
  const char* keyword_;
};

// No player owns an entry point: nobody has a reference point for a hand-over.
inline void no_entry_points() {
  for (ENTRY_POINT& e : g_entry_points) {
    e = ENTRY_POINT{};
    e.trailing[0] = 4;
    e.trailing[1] = 12;
  }
}
// Player p owns entry point i, whose first cell is (x, y).
inline void own_entry_point(int i, int player, int32_t x, int32_t y) {
  g_entry_points[i].border_x = x;
  g_entry_points[i].border_y = y;
  g_entry_points[i].trailing[1] = uint8_t(player);
}

class UnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_unit_table = UNIT_TABLE{};
    g_damaged_unit = nullptr;
    g_game = GAME_STATE{};
    g_map.width = g_map.height = 32;
    std::memset(g_map.unit_ids, 0, sizeof g_map.unit_ids);
    std::memset(g_map.fog, 0, sizeof g_map.fog);
    for (int p = 0; p < PLAYER_RECORDS; ++p) g_players[p] = PLAYER_RECORD{};
    // Players 0 and 1 on side 0, player 2 on side 1 (their enemy), player 3 on side 2
    // (allied with side 0); nobody (12) is the enemy of player 0 only.
    const int sides[4] = {0, 0, 1, 2};
    for (int p = 0; p < 4; ++p) {
      g_players[p].state = 1;
      g_players[p].side = uint8_t(sides[p]);
    }
    for (int p = 4; p < 12; ++p) g_players[p].side = 3;
    std::memset(g_side_bits, 0, sizeof g_side_bits);
    std::memset(g_ally_masks, 0, sizeof g_ally_masks);
    std::memset(g_enemy_masks, 0, sizeof g_enemy_masks);
    for (int p = 0; p < 4; ++p) g_side_bits[p] = uint8_t(1u << sides[p]);
    g_ally_masks[0] = g_ally_masks[1] = g_ally_masks[3] = 0x000B;
    g_ally_masks[2] = 0x0004;
    g_enemy_masks[0] = 0x1004;
    g_enemy_masks[1] = g_enemy_masks[3] = 0x0004;
    g_enemy_masks[2] = 0x000B;
    no_entry_points();
    error_report_trace_reset();
  }
  void TearDown() override {
    TEST_UNIT::visits = nullptr;
    no_entry_points();
    free_air_wings();
    free_units();
  }

  TEST_UNIT* make(int player, int x = 1, int y = 1) {
    UNIT* u = create_unit(&desc_, player);
    if (!u) return nullptr;
    PLACEMENT_RECORD r{0, 0, 100, 0, {5, 0}, x * 32 + 16, y * 32 + 16, 0};
    u->place(&r);
    u->put_on_map();
    return static_cast<TEST_UNIT*>(u);
  }
  UNIT* make_kind(TEST_DESC* desc, int player) { return create_unit(desc, player); }

  int unit_count() const {
    int n = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) ++n;
    return n;
  }

  TEST_DESC desc_{"test"};
};

}  // namespace units_test
