// Computer-player thinks on the test map: zones drawn as rectangles, mission groups set by
// hand, tanks of the armour fixture, and a small truck-family test class (with the class
// bits of the command car or the rocket truck) that runs a think.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <new>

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
    for (int g = 0; g < MIS_GROUP_COUNT; ++g) g_mis_groups[g] = MIS_GROUP{};
    for (MISSION_POINT& p : g_mission_points) p = MISSION_POINT{0, 0};
    std::memset(g_census_zone_counts, 0, sizeof g_census_zone_counts);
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
  // Cells x0 .. x1, y0 .. y1 belong to the zone; the zone records are recomputed.
  static void zone_rect(int zone, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        uint32_t& f = g_map.flags[map_cell_index(x, y)];
        f = (f & ~CELL_ZONE_MASK) | uint32_t(zone) << CELL_ZONE_SHIFT;
      }
    for (int z = 0; z < MAP_ZONE_RECORDS; ++z) compute_zone_extents(map_zone(uint32_t(z)));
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
  // The last order queued in the ring, code 0 when empty.
  static ORDER_ENTRY last_order(const UNIT* u) {
    if (u->orders.head == u->orders.tail) return ORDER_ENTRY{0, {}};
    return u->orders.entries[(u->orders.tail + ORDER_RING_SIZE - 1) % ORDER_RING_SIZE];
  }
  static int queued(const UNIT* u) { return unit_orders_waiting(&u->orders); }
  // Every unit leaves the table (the session's data stays).
  static void delete_units() {
    while (g_unit_table.first) delete_unit(g_unit_table.first);
  }
};

}  // namespace ai_test
