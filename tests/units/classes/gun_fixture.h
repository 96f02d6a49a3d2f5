// Crewed guns on the small test map: anti-tank gun, howitzer and anti-aircraft gun
// descriptions with a rifle crew, guns placed on cell centres with 0, 1 or 2 crew from
// their records, a game mode that counts the lost crew records, and supply vans to tow
// them.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "engine/maths/math.h"
#include "game/game_mode.h"
#include "units/classes/guns/gun_units.h"
#include "units/movement/move_geometry.h"
#include "units/classes/soldier_fixture.h"
#include "units/classes/truck_fixture.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/players/support_groups.h"

namespace gun_test {

template <class BASE>
class GUN_TEST_DESC : public BASE {
 public:
  explicit GUN_TEST_DESC(const char* name) : BASE(name) {
    this->health = 100;
    this->ammo1 = 10;
    this->ammo2 = 10;
    this->scan_delay = 4;
    this->sight = {1, 0};
    this->gun_turn_delay = 2;
    this->max_gun_turn = 3;
    this->bonus_sight = 2;
    this->crew_distance = 16.0f;
    this->move_speed = {256, 0};
    this->turn_delay = {1, 0};
    std::snprintf(this->display_name, sizeof this->display_name, "%s", name);
  }
  int load_graphics() override { return 1; }
};
using ATG_TEST_DESC = GUN_TEST_DESC<ATG_DESC>;
using GAUB_TEST_DESC = GUN_TEST_DESC<GAUB_DESC>;
using SZENIT_TEST_DESC = GUN_TEST_DESC<SZENIT_DESC>;

// Records every crew record reported lost.
struct LOST_COUNTER : cgame {
  std::vector<const UNIT_DESC*> lost;
  void unit_lost(const UNIT*, const UNIT_SNAPSHOT* record) override { lost.push_back(record->description); }
};

class GunTest : public soldier_test::SoldierTest {
 protected:
  void SetUp() override {
    SoldierTest::SetUp();
    g_map.width = g_map.height = 32;
    for (TOWGUN_DESC* d : {static_cast<TOWGUN_DESC*>(&atg_desc_), static_cast<TOWGUN_DESC*>(&gaub_desc_),
                           static_cast<TOWGUN_DESC*>(&szenit_desc_)}) {
      d->crew = &rifle_;
      WEAPON_RECORD& w = d->weapon;
      w.shot = &shot_;
      w.range = {200, 0};
      w.dead_zone = {40, 0};
      w.damage = {30, 0};
      w.delay = {0, 0};
      w.speed = {16, 0};
      w.ammo_counter = 0;
      w.ammo_per_shot = 1;
      w.reload_time = {8, 0};
    }
    atg_desc_.can_attack_point = 1;
    szenit_desc_.air_weapon = szenit_desc_.weapon;
    szenit_desc_.air_weapon.shot = &air_shot_;
    szenit_desc_.air_weapon.ammo_counter = 1;
    szenit_desc_.air_weapon.dead_zone = {0, 0};
    szenit_desc_.air_weapon.range = {400, 0};
    air_shot_.hit_type = 0;
    previous_mode_ = g_game.game_mode;
    g_game.game_mode = &lost_;
  }
  void TearDown() override {
    g_game.game_mode = previous_mode_;
    SoldierTest::TearDown();
  }

  // A gun of the description on the centre of cell (x, y) with n crew soldiers from its
  // records, seen by every side, loaded.
  template <class T = ATG_UNIT>
  T* gun(TOWGUN_DESC* desc, int player, int x, int y, int n, int facing = 0) {
    UNIT* u = create_unit(desc, player);
    if (!u) return nullptr;
    const PLACEMENT_RECORD r{0, 0, 100, 0, {10, 10}, x * 32 + 15, y * 32 + 15, facing};
    u->place(&r);
    for (int i = 0; i < n; ++i) {
      const PERCENT_RECORD p{uint8_t(7 + i), 100, 100, 0, 0};
      u->add_contained(&p, &rifle_);
    }
    u->put_on_map();
    u->team_sight = 0x0F;
    auto* g = static_cast<T*>(u);
    g->work_timer = 0;
    g->barrel_delay = 0;
    return g;
  }
  ATG_UNIT* atg(int player, int x, int y, int n, int facing = 0) { return gun<ATG_UNIT>(&atg_desc_, player, x, y, n, facing); }
  GAUB_UNIT* gaub(int player, int x, int y, int n, int facing = 0) {
    return gun<GAUB_UNIT>(&gaub_desc_, player, x, y, n, facing);
  }
  SZENIT_UNIT* szenit(int player, int x, int y, int n, int facing = 0) {
    return gun<SZENIT_UNIT>(&szenit_desc_, player, x, y, n, facing);
  }
  // A supply van, the guns' tractor.
  FURG_UNIT* tractor(int player, int x, int y, int facing = 0) {
    UNIT* u = create_unit(&van_desc_, player);
    if (!u) return nullptr;
    const PLACEMENT_RECORD r{0, 0, 100, 0, {0, 0}, x * 32 + 15, y * 32 + 15, facing};
    u->place(&r);
    u->put_on_map();
    u->team_sight = 0x0F;
    return static_cast<FURG_UNIT*>(u);
  }
  // One tick of a unit as the update walk gives it, the game tick counted.
  static void tick_one(UNIT* u) {
    as_shooter(u);
    g_updating_unit = u;
    if (u->flags & UF_DEAD) u->tick_dead();
    else u->tick_alive();
    g_updating_unit = nullptr;
    g_current_shot.shooter = nullptr;
    ++g_game.game_tick;
  }
  static UNIT* unit_of_kind(const UNIT_DESC* desc) {
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (u->description == desc) return u;
    return nullptr;
  }
  static int count_of_kind(const UNIT_DESC* desc) {
    int n = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) n += u->description == desc;
    return n;
  }

  ATG_TEST_DESC atg_desc_{"atg"};
  GAUB_TEST_DESC gaub_desc_{"howitzer"};
  SZENIT_TEST_DESC szenit_desc_{"flak"};
  truck_test::FURG_TEST_DESC van_desc_{"van"};
  SHOT_DESC air_shot_{"airshot"};
  LOST_COUNTER lost_;
  cgame* previous_mode_ = nullptr;
};

}  // namespace gun_test
