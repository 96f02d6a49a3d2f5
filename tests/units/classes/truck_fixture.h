// Engineer trucks beside the armour tests' tanks: a truck description with two obstacle
// lists, build times and costs, a scan range and regeneration times; a test crate that
// hands out its rounds one at a time and destroys itself when empty; and the object pool
// for the obstacles and pontoons the trucks put up.
#pragma once
#include "tests/units/classes/armour_fixture.h"
#include "units/classes/gruz_unit.h"
#include "units/unit_table.h"
#include "world/map/map_state.h"

namespace truck_test {

class GRUZ_TEST_DESC : public GRUZ_DESC {
 public:
  explicit GRUZ_TEST_DESC(const char* name) : GRUZ_DESC(name) {
    health = 120;
    ammo1 = 100;
    ammo2 = 60;
    scan_delay = 4;
    scan_range = 6;
    move_speed = {512, 0};
    turn_delay = {1, 0};
    obstacles[0] = 3, obstacles[1] = 4, obstacles[2] = 5;
    ez1_count = 2, ez2_count = 1;
    build_time[0] = {10, 0}, build_time[1] = {12, 0}, build_time[2] = {8, 0};
    build_cost[0] = 5, build_cost[1] = 7, build_cost[2] = 10;
    ammo_regen[0] = {4 * 256, 0}, ammo_regen[1] = {6 * 256, 0};
    reload_experience = {100, 0};
    for (auto& activity : work)
      for (GRUZ_ANIMATION& part : activity) part = {2, 16};
    std::snprintf(display_name, sizeof display_name, "%s", name);
  }
  UNIT* make_unit() override { return unit_object_create("gruz", display_name); }
  int load_graphics() override { return 1; }
};

// A crate as the trucks meet it: the store whose rounds go into the truck's counters.
struct TEST_CRATE : CRATE_UNIT {
  int supply_needs(UNIT* taker, int32_t* need) override {
    *need = 0;
    if (flags & UF_DEAD) return 0;
    if (ammunition[0] > 0 && taker->ammunition[0] < taker->description->ammo1) *need = 10000;
    if (ammunition[1] > 0 && taker->ammunition[1] < taker->description->ammo2) *need = 10000;
    return *need > 0 ? 3 : 1;
  }
  int resupply_from(UNIT* taker) override {
    if (flags & UF_DEAD) return -1;
    const int32_t maxima[2] = {taker->description->ammo1, taker->description->ammo2};
    int32_t value[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
      if (ammunition[k] > 0 && taker->ammunition[k] < maxima[k]) {
        --ammunition[k];
        ++taker->ammunition[k];
        value[k] = description->refill_time[k];
      }
    if (!ammunition[0] && !ammunition[1]) kill_unit(this, DEATH_NO_EXPLOSION, owner);
    if (!value[0] && !value[1]) return -1;
    return value[0] > value[1] ? value[0] + value[1] / 2 : value[1] + value[0] / 2;
  }
};

class CRATE_TEST_DESC : public UNIT_DESC {
 public:
  CRATE_TEST_DESC() : UNIT_DESC("crate") {
    flags |= CRATE_DESC_CLASS_BIT;
    health = 10;
    ammo1 = 5;
    refill_time[0] = 3 * 256;
    std::snprintf(display_name, sizeof display_name, "crate");
  }
  UNIT* make_unit() override {
    void* block = mem_alloc(sizeof(TEST_CRATE), "unit.crate");
    return block ? new (block) TEST_CRATE() : nullptr;
  }
  int load_graphics() override { return 1; }
};

class TruckTest : public armour_test::ArmourTest {
 protected:
  void SetUp() override {
    ArmourTest::SetUp();
    ASSERT_EQ(alloc_map_objects(256), 1);
    for (CELL_RECORD& c : g_map.cells) c.objects = MAP_NO_RECORD;
    // The tanks take repairs from a truck's first counter.
    tank_desc_.refill_time[2] = 2 * 256;
    tank_desc_.refill_cost[2] = 1;
  }
  void TearDown() override {
    free_map_objects();
    ArmourTest::TearDown();
  }

  // A truck on the centre of cell (x, y), seen by every side, with counters a and b.
  GRUZ_UNIT* truck(int player, int x, int y, int a = 50, int b = 40, int facing = 0) {
    UNIT* u = create_unit(&gruz_desc_, player);
    if (!u) return nullptr;
    const PLACEMENT_RECORD r{0, 0, 120, 0, {uint16_t(a), uint16_t(b)}, x * 32 + 15, y * 32 + 15, facing};
    u->place(&r);
    u->put_on_map();
    u->team_sight = 0x0F;
    auto* t = static_cast<GRUZ_UNIT*>(u);
    t->scan_delay = 0;
    return t;
  }
  TEST_CRATE* crate(int x, int y, int a) {
    UNIT* u = create_unit(&crate_desc_, UNIT_OWNER_NOBODY);
    if (!u) return nullptr;
    const PLACEMENT_RECORD r{0, 0, 10, 0, {uint16_t(a), 0}, x * 32 + 8, y * 32 + 8, 0};
    u->place(&r);
    u->put_on_map();
    u->team_sight = 0x0F;
    return static_cast<TEST_CRATE*>(u);
  }
  // Whole world ticks until the predicate holds; the ticks taken (limit + 1 when it never
  // held).
  template <class F>
  static int ticks_until(F done, int limit = 400) {
    for (int t = 1; t <= limit; ++t) {
      world_ticks(1);
      if (done()) return t;
    }
    return limit + 1;
  }
  static int order(UNIT* u, uint8_t code, int16_t x, int16_t y) {
    ORDER_ENTRY e{code, {}};
    e.arg.set_xy(x, y);
    u->clear_orders();
    return unit_accept_order(u, &e);
  }
  static int order_unit(UNIT* u, uint8_t code, UNIT* target) {
    ORDER_ENTRY e{code, {}};
    e.arg.set_unit(target);
    u->clear_orders();
    return unit_accept_order(u, &e);
  }
  static uint32_t& cell_flags(int x, int y) { return g_map.flags[map_cell_index(x, y)]; }

  GRUZ_TEST_DESC gruz_desc_{"engineer"};
  CRATE_TEST_DESC crate_desc_;
};

}  // namespace truck_test
