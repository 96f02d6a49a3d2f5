// Computer-player thinks on the test map: zones drawn as rectangles, mission groups set by
// hand, tanks of the armour fixture, and a small truck-family test class (with the class
// bits of the command car or the rocket truck) that runs a think.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "ai_zones.h"
#include "engine/maths/random.h"
#include "game/census.h"
#include "game/mission/mission_groups.h"
#include "units/ai/ai_common.h"
#include "units/ai/vehicle_ai.h"
#include "units/classes/armour_fixture.h"
#include "units/unit_orders.h"
#include "world/descriptions/misc_desc.h"
#include "world/map/map_state.h"
#include "world/map/mission_points.h"
#include "world/map/zones.h"
#include "world/players/players.h"

namespace ai_test {

// A truck-family unit whose class answers are set by the test.
struct TEST_TRUCK : TRUCK_UNIT {
  int attack_move_answer = 1;   // can_attack_move_to
  std::function<int(int, int)> salvo_answer;   // can_salvo_point; null accepts

  int can_attack_move_to(int, int) override { return attack_move_answer; }
  int can_salvo_point(int x, int y) override { return salvo_answer ? salvo_answer(x, y) : 2; }
};

// Makes units of class T, with the description class BASE and extra class bits.
template <class T, class BASE = UNIT_DESC>
class MAKE_DESC : public BASE {
 public:
  MAKE_DESC(const char* name, uint32_t class_bits) : BASE(name) {
    this->health = 100;
    this->ammo1 = 10;
    this->ammo2 = 10;
    this->flags |= class_bits;
    std::snprintf(this->display_name, sizeof this->display_name, "%s", name);
  }
  UNIT* make_unit() override {
    void* block = mem_alloc(sizeof(T), "unit.%s", this->display_name);
    return block ? new (block) T() : nullptr;
  }
  int load_graphics() override { return 1; }
};

// A unit that counts its think calls.
struct THINK_UNIT : UNIT {
  int thinks = 0;
  int last_phase = -1;
  void ai_think(int phase) override { ++thinks, last_phase = phase; }
};

class AiTest : public armour_test::ArmourTest {
 protected:
  void SetUp() override {
    ArmourTest::SetUp();
    load_misc_defaults();
    clear_groups_and_counts();
    for (MISSION_POINT& p : g_mission_points) p = MISSION_POINT{0, 0};
    for (int z = 0; z < MAP_ZONE_RECORDS; ++z) {
      g_map_zones[z] = MAP_ZONE{};
      compute_zone_extents(map_zone(uint32_t(z)));
    }
  }
  void TearDown() override {
    std::memset(g_census_zone_counts, 0, sizeof g_census_zone_counts);
    for (uint32_t& f : g_map.flags) f &= ~CELL_ZONE_MASK;
    ArmourTest::TearDown();
  }
  static void load_misc_defaults() {
    g_misc_desc.ai_tankwaitstartattack = {2, 5};
    g_misc_desc.ai_tankwaitrndmove = {160, 200};
    g_misc_desc.ai_tankwaittozonemove = {4, 6};
    g_misc_desc.ai_katyawaitfire = {20, 40};
    g_misc_desc.ai_katyawaitrndmove = {80, 150};
    g_misc_desc.ai_katyawaittozonemove = {8, 10};
    g_misc_desc.ai_katyaminfireunits = 12;
    g_misc_desc.van_waits[0] = g_misc_desc.van_waits[1] = {4, 6};
    g_misc_desc.van_waits[2] = {180, 250};
    g_misc_desc.van_value = 32;
    g_misc_desc.truck_waits[0] = g_misc_desc.truck_waits[1] = {4, 6};
    g_misc_desc.truck_waits[2] = {180, 250};
  }
  // Zone 1 in the north-west, zone 2 in the south-east, player 2 the computer's, and the
  // synchronised generator from the seed.
  static void computer_on_two_zones(uint32_t seed) {
    zone_rect(1, 6, 6, 11, 11);
    zone_rect(2, 18, 18, 23, 23);
    g_players[2].state = PLAYER_COMPUTER;
    random_set_states(seed, 1);
  }
  static MIS_GROUP& group(int n, uint8_t mode, uint32_t flags, uint8_t zone_a, uint8_t zone_b, uint8_t target_a = 99,
                          uint8_t target_b = 99) {
    MIS_GROUP& g = g_mis_groups[n];
    g.mode = mode;
    g.flags = flags;
    g.zone[0] = zone_a, g.zone[1] = zone_b;
    g.target_group[0] = target_a, g.target_group[1] = target_b;
    return g;
  }
  // A placed unit of the description on the centre of cell (x, y), seen by every side.
  template <class T>
  T* place_unit(UNIT_DESC* desc, int player, int x, int y, uint8_t mis_group = 0) {
    UNIT* u = create_unit(desc, player);
    if (!u) return nullptr;
    const PLACEMENT_RECORD r{mis_group, 0, 100, 0, {10, 10}, x * 32 + 15, y * 32 + 15, 0};
    u->place(&r);
    u->put_on_map();
    u->team_sight = 0x0F;
    return static_cast<T*>(u);
  }
  TANK_UNIT* group_tank(int player, int x, int y, uint8_t mis_group) {
    TANK_UNIT* t = tank(player, x, y);
    t->mis_group = mis_group;
    return t;
  }
  static int queued(const UNIT* u) { return unit_orders_waiting(&u->orders); }
  // Every unit leaves the table (the session's data stays).
  static void delete_units() {
    while (g_unit_table.first) delete_unit(g_unit_table.first);
  }
};

}  // namespace ai_test
