// The carrier, the anti-aircraft vehicle, the self-propelled gun, the command car and the
// rocket truck on the small test map: descriptions of each class with the test's weapons
// (and hot tables where their muzzles are read), soldiers to carry, the demo movement
// curves, a game mode that records lost passengers, and one-tick and whole-tick runs.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "game/game_mode.h"
#include "units/classes/armour/armour_units.h"
#include "units/classes/soldier_fixture.h"
#include "units/movement/move_curves_writer.h"
#include "units/movement/movement_desc.h"
#include "units/unit_records.h"
#include "world/descriptions/units/vehicle_desc.h"

namespace vehicle_test {

using soldier_test::RIFLE_DESC;

// A description of class D that makes objects of the keyword's class and loads nothing.
template <class D>
class VEHICLE_DESC_OF : public D {
 public:
  VEHICLE_DESC_OF(const char* name, const char* keyword) : D(name), keyword_(keyword) {
    this->health = 100;
    this->ammo1 = 10;
    this->ammo2 = 50;
    this->scan_delay = 10;
    this->alarm_range = {6, 0};
    this->move_speed = {512, 0};
    this->turn_delay = {1, 0};
    this->moving_damage = 30;
    std::snprintf(this->display_name, sizeof this->display_name, "%s", name);
  }
  UNIT* make_unit() override { return unit_object_create(keyword_, this->display_name); }
  int load_graphics() override { return 1; }

 private:
  const char* keyword_;
};

// Records what the containers report lost.
struct LOST_MODE : cgame {
  std::vector<UNIT_SNAPSHOT> lost;
  std::vector<int> health_of_container;   // the container's health when it reported
  void unit_lost(const UNIT* container, const UNIT_SNAPSHOT* record) override {
    lost.push_back(*record);
    health_of_container.push_back(container->flags & UF_DEAD ? -1 : container->health);
  }
};

class VehicleTest : public soldier_test::SoldierTest {
 protected:
  void SetUp() override {
    SoldierTest::SetUp();
    curves_ = move_curves_demo();
    for (int i = 0; i < MOVE_CURVES; ++i)
      g_move_curves[i] = MOVE_CURVE{uint8_t(curves_[size_t(i)].size()), curves_[size_t(i)].data()};
    for (int w = 0; w < 2; ++w) {
      samo_.weapons[w] = mzenit_.weapons[w] = apc_.weapons[w] = desc_.weapons[w];
    }
    for (auto* d : {&samo_.weapons[1], &mzenit_.weapons[1], &apc_.weapons[1]}) {
      d->range = {200, 0};
      d->dead_zone = {0, 0};
      d->reload_time = {5, 0};
    }
    mzenit_.gun_turn_delay = apc_.gun_turn_delay = 2;
    mzenit_.air_weapon = desc_.weapons[0];
    mzenit_.air_weapon.range = {400, 0};
    mzenit_.air_weapon.dead_zone = {0, 0};
    mzenit_.air_weapon.ammo_counter = 1;
    mzenit_.air_weapon.reload_time = {4, 0};
    apc_.stock = 8;
    jeep_.stock = 4;
    katya_.weapon = desc_.weapons[0];
    katya_.weapon.range = {400, 0};
    katya_.weapon.dead_zone = {64, 0};
    katya_.weapon.reload_time = {2, 0};
    katya_.weapon.burst_shots = {8, 0};
    katya_.weapon.burst_reload_time = {100, 0};
    katya_.siege_speed = 20;
    g_game.game_mode = &mode_;
  }
  void TearDown() override {
    g_game.game_mode = nullptr;
    for (MOVE_CURVE& c : g_move_curves) c = MOVE_CURVE{0, nullptr};
    SoldierTest::TearDown();
  }

  // A vehicle of the description on the centre of cell (x, y), seen by every side, its
  // weapons ready.
  template <class T, class D>
  T* vehicle(D* desc, int player, int x, int y, int facing = 0) {
    UNIT* u = create_unit(desc, player);
    if (!u) return nullptr;
    const PLACEMENT_RECORD r{0, 0, 100, 0, {10, 50}, x * 32 + 15, y * 32 + 15, facing};
    u->place(&r);
    u->put_on_map();
    u->team_sight = 0x0F;
    if (auto* a = dynamic_cast<ARMOUR_UNIT*>(u)) {
      a->weapon_burst[0] = a->weapon_burst[1] = WEAPON_BURST{0, 0};
      a->turret_hold = 0;
    }
    return static_cast<T*>(u);
  }
  SAMO_UNIT* samo(int player, int x, int y, int facing = 0) { return vehicle<SAMO_UNIT>(&samo_, player, x, y, facing); }
  MZENIT_UNIT* mzenit(int player, int x, int y, int facing = 0) {
    return vehicle<MZENIT_UNIT>(&mzenit_, player, x, y, facing);
  }
  APC_UNIT* apc(int player, int x, int y, int facing = 0) { return vehicle<APC_UNIT>(&apc_, player, x, y, facing); }
  JEEP_UNIT* jeep(int player, int x, int y, int facing = 0) { return vehicle<JEEP_UNIT>(&jeep_, player, x, y, facing); }
  KATYA_UNIT* katya(int player, int x, int y, int facing = 0) {
    return vehicle<KATYA_UNIT>(&katya_, player, x, y, facing);
  }

  // A rifle soldier's record for a place, its ammunition as given.
  UNIT_SNAPSHOT rifleman(int ammo = 20, RIFLE_DESC* desc = nullptr) {
    UNIT_SNAPSHOT s{};
    s.description = desc ? desc : &rifle_;
    s.health = 100;
    s.ammunition[0] = uint16_t(ammo);
    s.ammunition[1] = 5;
    return s;
  }

  // One tick of the vehicle alone, as the update walk runs it.
  static void tick(UNIT* u) {
    as_shooter(u);
    g_updating_unit = u;
    u->tick_alive();
    g_updating_unit = nullptr;
    g_current_shot.shooter = nullptr;
  }
  // Whole world ticks (the units, the path pass, the shots), every unit seen by every side.
  static void world_ticks(int n) {
    for (int i = 0; i < n; ++i) {
      tick_effects();
      update_units();
      for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->team_sight = 0x0F;
      ++g_game.game_tick;
    }
  }

  VEHICLE_DESC_OF<SAMO_DESC> samo_{"samotest", "samo"};
  VEHICLE_DESC_OF<MZENIT_DESC> mzenit_{"mzenittest", "mzenit"};
  VEHICLE_DESC_OF<APC_DESC> apc_{"apctest", "apc"};
  VEHICLE_DESC_OF<JEEP_DESC> jeep_{"jeeptest", "jeep"};
  VEHICLE_DESC_OF<KATYA_DESC> katya_{"katyatest", "katya"};
  LOST_MODE mode_;
  std::vector<std::vector<MOVE_CURVE_POINT>> curves_;
};

}  // namespace vehicle_test
