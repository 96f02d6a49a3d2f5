// Tanks on the test map: a tank description with two weapon blocks (main gun range 320,
// dead zone 40; hull weapon range 200, no dead zone), turret delays and an alarm range,
// the demo movement curves, and tanks placed on cell centres and ticked as the walk does.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "units/classes/armour/armour_units.h"
#include "units/combat/combat_fixture.h"
#include "units/movement/move_curves_writer.h"
#include "units/movement/movement_desc.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "world/descriptions/units/vehicle_desc.h"

namespace armour_test {

class TANK_TEST_DESC : public TANK_DESC {
 public:
  explicit TANK_TEST_DESC(const char* name) : TANK_DESC(name) {
    health = 100;
    ammo1 = 10;
    ammo2 = 50;
    scan_delay = 10;
    alarm_range = {6, 0};
    gun_turn_delay = 2;
    gun_shot_wait = 6;
    move_speed = {512, 0};
    turn_delay = {1, 0};
    moving_damage = 30;
    std::snprintf(display_name, sizeof display_name, "%s", name);
  }
  UNIT* make_unit() override { return unit_object_create("tank", display_name); }
  int load_graphics() override { return 1; }
};

class ArmourTest : public combat_test::CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    curves_ = move_curves_demo();
    for (int i = 0; i < MOVE_CURVES; ++i)
      g_move_curves[i] = MOVE_CURVE{uint8_t(curves_[size_t(i)].size()), curves_[size_t(i)].data()};
    for (int w = 0; w < 2; ++w) tank_desc_.weapons[w] = desc_.weapons[w];
    tank_desc_.weapons[1].range = {200, 0};
    tank_desc_.weapons[1].dead_zone = {0, 0};
    tank_desc_.weapons[1].reload_time = {5, 0};
  }
  void TearDown() override {
    for (MOVE_CURVE& c : g_move_curves) c = MOVE_CURVE{0, nullptr};
    CombatTest::TearDown();
  }

  // A tank on the centre of cell (x, y), seen by every side, its weapons ready.
  TANK_UNIT* tank(int player, int x, int y, int facing = 0) {
    UNIT* u = create_unit(&tank_desc_, player);
    if (!u) return nullptr;
    const PLACEMENT_RECORD r{0, 0, 100, 0, {10, 50}, x * 32 + 15, y * 32 + 15, facing};
    u->place(&r);
    u->put_on_map();
    u->team_sight = 0x0F;
    auto* t = static_cast<TANK_UNIT*>(u);
    t->weapon_burst[0] = t->weapon_burst[1] = WEAPON_BURST{0, 0};
    t->turret_hold = 0;
    return t;
  }
  // One tick of the unit as the update walk gives it.
  static void tick(UNIT* u) {
    as_shooter(u);
    g_updating_unit = u;
    u->tick_alive();
    g_updating_unit = nullptr;
    g_current_shot.shooter = nullptr;
  }
  // Whole world ticks (sight, every unit, the path pass) with the shots.
  static void world_ticks(int n) {
    for (int i = 0; i < n; ++i) {
      tick_effects();
      update_units();
      for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->team_sight = 0x0F;
      ++g_game.game_tick;
    }
  }

  TANK_TEST_DESC tank_desc_{"tanktest"};
  std::vector<std::vector<MOVE_CURVE_POINT>> curves_;
};

}  // namespace armour_test
