// The emplacement, crate and paratrooper on the soldiers' test map: descriptions of
// their own classes (no graphics to load) around the rifle soldier, and placing helpers.
#pragma once
#include "units/classes/soldier_fixture.h"
#include "units/classes/unit_classes.h"
#include "units/unit_records.h"
#include "world/descriptions/units/light_desc.h"

namespace soldier_test {

class TEST_MACHINE_DESC : public MACHINE_DESC {
 public:
  TEST_MACHINE_DESC() : MACHINE_DESC("nest") {
    health = 100;
    ammo1 = 50;
    gun_turn_delay = 3;
    animation = 2;
    std::snprintf(display_name, sizeof display_name, "nest");
    for (int f = 0; f < 32; ++f) {
      hot[0][f] = HOT_POINT{f, -f};
      hot[1][f] = HOT_POINT{100 + f, 200 + f};
    }
  }
  UNIT* make_unit() override { return unit_object_create("machine", "nest"); }
  int load_graphics() override { return 1; }
};

class TEST_CRATE_DESC : public CRATE_DESC {
 public:
  TEST_CRATE_DESC() : CRATE_DESC("box") {
    health = 10;
    ammo1 = 100;
    ammo2 = 20;
    refill_time[0] = 512;
    refill_time[1] = 256;
    std::snprintf(display_name, sizeof display_name, "box");
  }
  UNIT* make_unit() override { return unit_object_create("crate", "box"); }
  int load_graphics() override { return 1; }
};

class TEST_PARA_DESC : public PARA_DESC {
 public:
  TEST_PARA_DESC() : PARA_DESC("jumper") {
    health = 1;
    frame_delay = 2;
    animation_centre = 2;
    fall_speed = 256;
    std::snprintf(display_name, sizeof display_name, "jumper");
  }
  UNIT* make_unit() override { return unit_object_create("para", "jumper"); }
  int load_graphics() override { return 1; }
};

class SmallClassesTest : public SoldierTest {
 protected:
  void SetUp() override {
    SoldierTest::SetUp();
    nest_.weapon = rifle_.weapons[0];
    nest_.weapon.reload_time = {4, 0};
    para_.crew = &rifle_;
    crate_.crew = &rifle_;
  }

  // A small unit of the description for the player on quarter 0 of the cell, seen by all.
  UNIT* small(UNIT_DESC* d, int player, int x, int y, int direction = 0, int ammo = -1) {
    UNIT* u = create_unit(d, player);
    if (!u) return nullptr;
    const uint16_t a0 = uint16_t(ammo < 0 ? d->ammo1 : ammo), a1 = uint16_t(ammo < 0 ? d->ammo2 : 0);
    PLACEMENT_RECORD r{0, 0, uint16_t(d->health), 0, {a0, a1}, x * 32 + 8, y * 32 + 8, direction};
    u->place(&r);
    return u;
  }
  // An emplacement on the map, manned by a rifle record of the health when given.
  MACHINE_UNIT* nest(int player, int x, int y, int crew_health = 0, int direction = 0) {
    auto* m = static_cast<MACHINE_UNIT*>(small(&nest_, player, x, y, direction));
    if (crew_health > 0) {
      m->crew[0].snapshot.description = &rifle_;
      m->crew[0].snapshot.health = uint16_t(crew_health);
      m->crew[0].snapshot.experience = 1000;
    }
    m->put_on_map();
    m->team_sight = 0x0F;
    m->weapon_timer.timer = 0;
    return m;
  }

  TEST_MACHINE_DESC nest_;
  TEST_CRATE_DESC crate_;
  TEST_PARA_DESC para_;
};

}  // namespace soldier_test
