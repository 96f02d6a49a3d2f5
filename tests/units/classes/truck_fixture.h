// Engineer trucks beside the armour tests' tanks: a truck description with two obstacle
// lists, build times and costs, a scan range and regeneration times; a test crate that
// hands out its rounds one at a time and destroys itself when empty; and the object pool
// for the obstacles and pontoons the trucks put up.
#pragma once
#include <cmath>

#include "game/game_mode.h"
#include "game/game_state.h"
#include "tests/units/classes/armour_fixture.h"
#include "tests/units/classes/soldier_fixture.h"
#include "units/classes/trucks/furg_unit.h"
#include "units/unit_occupancy.h"
#include "units/classes/trucks/gruz_unit.h"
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

class FURG_TEST_DESC : public FURG_DESC {
 public:
  explicit FURG_TEST_DESC(const char* name) : FURG_DESC(name) {
    health = 120;
    stock = 10;
    heal_delay = {5, 0};
    heal_experience = {10, 0};
    trailer = 1;
    move_speed = {512, 0};
    turn_delay = {1, 0};
    for (int f = 0; f < FACINGS; ++f) {
      // About 20 pixels behind the van.
      const double a = f * 3.1415925 / 16;
      graphics.hitch[f][0] = float(-20 * std::cos(a));
      graphics.hitch[f][1] = float(-20 * std::sin(a));
    }
    std::snprintf(display_name, sizeof display_name, "%s", name);
  }
  UNIT* make_unit() override { return unit_object_create("furg", display_name); }
  int load_graphics() override { return 1; }
};

// A game mode that counts the records reported lost.
struct COUNTING_MODE : cgame {
  std::vector<UNIT_SNAPSHOT> lost;
  void unit_lost(const UNIT*, const UNIT_SNAPSHOT* record) override { lost.push_back(*record); }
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
    occupancy_clear_counts();
    std::memset(g_map.planning, 0, sizeof g_map.planning);
    map_mark_border();
    path_search_clear();
    rifle_.health = 20;
    rifle_.move_speed = {256, 0};
    for (auto& sequence : rifle_.anim_speed) sequence[0] = sequence[1] = {64, 0};
    g_game.game_mode = &mode_;
  }
  void TearDown() override {
    g_game.game_mode = nullptr;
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
  FURG_UNIT* van(int player, int x, int y, int facing = 0) {
    UNIT* u = create_unit(&furg_desc_, player);
    if (!u) return nullptr;
    const PLACEMENT_RECORD r{0, 0, 120, 0, {0, 0}, x * 32 + 15, y * 32 + 15, facing};
    u->place(&r);
    u->put_on_map();
    u->team_sight = 0x0F;
    return static_cast<FURG_UNIT*>(u);
  }
  GUNER_UNIT* soldier(int player, int x, int y, int q = 0) {
    UNIT* u = create_unit(&rifle_, player);
    if (!u) return nullptr;
    PLACEMENT_RECORD r{0, 0, 20, 0, {20, 30}, x * 32 + quarter_point_x(q), y * 32 + quarter_point_y(q), 0};
    u->place(&r);
    u->put_on_map();
    u->team_sight = 0x0F;
    return static_cast<GUNER_UNIT*>(u);
  }
  // A passenger record of the rifle description.
  UNIT_SNAPSHOT rider(int health) { return UNIT_SNAPSHOT{&rifle_, uint16_t(health), {20, 30}, 0, {0, 0}}; }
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
  FURG_TEST_DESC furg_desc_{"van"};
  soldier_test::RIFLE_DESC rifle_{"rifle"};
  COUNTING_MODE mode_;
  CRATE_TEST_DESC crate_desc_;
};

}  // namespace truck_test
