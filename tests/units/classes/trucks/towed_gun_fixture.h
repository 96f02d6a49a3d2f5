// The truck tests with an anti-tank gun for the vans to tow: its rifle crew and a short
// weapon, and guns placed on cell centres with crew soldiers from their records.
#pragma once
#include "tests/units/classes/gun_fixture.h"
#include "tests/units/classes/truck_fixture.h"
#include "units/classes/guns/gun_units.h"

namespace truck_test {

class TowedGunTest : public TruckTest {
 protected:
  void SetUp() override {
    TruckTest::SetUp();
    atg_desc_.crew = &rifle_;
    WEAPON_RECORD& w = atg_desc_.weapon;
    w.shot = &shot_;
    w.range = {200, 0};
    w.ammo_per_shot = 1;
    w.reload_time = {8, 0};
    w.speed = {16, 0};
  }
  // A gun on the centre of cell (x, y) with that many crew, seen by every side.
  ATG_UNIT* gun(int player, int x, int y, int crew, int facing = 0) {
    UNIT* u = create_unit(&atg_desc_, player);
    if (!u) return nullptr;
    const PLACEMENT_RECORD r{0, 0, 100, 0, {10, 10}, x * 32 + 15, y * 32 + 15, facing};
    u->place(&r);
    for (int i = 0; i < crew; ++i) {
      const PERCENT_RECORD p{uint8_t(7 + i), 100, 100, 0, 0};
      u->add_contained(&p, &rifle_);
    }
    u->put_on_map();
    u->team_sight = 0x0F;
    return static_cast<ATG_UNIT*>(u);
  }

  gun_test::ATG_TEST_DESC atg_desc_{"atg"};
};

}  // namespace truck_test
