// Houses placed from the map on the small classes' test map: a houses file of three kinds
// (four places, none, one place never destroyed) written to a data folder, four sites
// placed and their units on the map, a game mode that records what it is told, and a
// helper that walks a rifleman of a player into a house.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "game/game_mode.h"
#include "tests/support/temp_dir.h"
#include "tests/units/classes/house_sites.h"
#include "units/classes/house_unit.h"
#include "units/classes/small_classes_fixture.h"
#include "world/descriptions/name_tables.h"
#include "world/land/buildings/building_sites.h"
#include "world/land/buildings/building_sites_seam.h"
#include "world/players/sides.h"

namespace soldier_test {

namespace house_fs = std::filesystem;

// What the game mode is told.
struct HOUSE_MODE : cgame {
  std::vector<const UNIT_SNAPSHOT*> lost;
  std::vector<int> destroyed_credit;
  void unit_lost(const UNIT*, const UNIT_SNAPSHOT* record) override { lost.push_back(record); }
  void unit_destroyed(UNIT* u) override { destroyed_credit.push_back(u->last_damage); }
};

// The block house with its first places, window by window, each muzzle offset its own.
inline HOUSE_RECORD_FIELDS house_kind(int places, uint8_t destroyed_state) {
  HOUSE_RECORD_FIELDS h = house_sites::block_kind(destroyed_state);
  for (int p = 0; p < places; ++p) {
    const int* at = house_sites::WINDOW_POSITIONS[p % 4];
    h.places.push_back(house_sites::place_bytes(p % 4, at[0], at[1], 10 * p + 1, 10 * p + 2));
  }
  return h;
}

using house_sites::dom;
using house_sites::house;
using house_sites::line;
using house_sites::place_site;

class House : public SmallClassesTest {
 protected:
  void SetUp() override {
    SmallClassesTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(house_sites::enter_folder(folder_.path(), &previous_));
    house_fs::create_directories("xchng/tmpgame");
    std::snprintf(g_name_tables.hit_types[0].name, sizeof g_name_tables.hit_types[0].name, "bullet");
    house_desc_ = house_sites::add_house_desc();
    house_desc_->radius = 0;
    ASSERT_NO_FATAL_FAILURE(
        house_sites::write_houses(folder_.path(), {house_kind(4, 3), house_kind(0, 3), house_kind(1, 4)}));
    place_site(10, 10, 0);   // site 0: four places
    place_site(10, 20, 1);   // site 1: none
    place_site(25, 10, 0);   // site 2: four places near the map's east edge
    place_site(20, 20, 2);   // site 3: one place, never destroyed
    ASSERT_EQ(dom()->load_graphics(), 1);
    for (int k = 0; k < 3; ++k) {
      line("hp", "40 30 20 10", k);
      line("unloadhp", "25", k);
      line("unloaddelay", "2", k);
      line("armor", "bullet 0 0 0 0 0 0", k);
      line("protection", "bullet 0 0 0 0 0 0", k);
      line("bonus_shotrange", "32", k);
      line("name", "Barn", k);
    }
    rifle_.armour[0][0] = {256, 0};
    place_houses();
    for (int s = 0; s < 4; ++s) {
      UNIT* u = house_site_unit(s);
      ASSERT_NE(u, nullptr);
      u->put_on_map();
    }
    g_game.game_mode = &mode_;
  }
  void TearDown() override {
    g_game.game_mode = nullptr;
    house_sites::free_houses(previous_);
    SmallClassesTest::TearDown();
  }
  // A rifleman of the player on the house's entry cell, walked in through its order.
  bool garrison(HOUSE_UNIT* h, int player, int experience = 0) {
    int32_t ex = 0, ey = 0;
    h->cell_position(&ex, &ey);
    GUNER_UNIT* s = soldier(player, ex, ey, 1);
    s->experience = uint16_t(experience);
    ORDER_ENTRY enter{ORDER_ENTER, {}};
    enter.arg.set_unit(h);
    if (!s->order_enter(&enter)) return false;
    const UNIT_ID id = s->id;
    for (int i = 0; i < 4 && unit_by_id(id) == s; ++i) tick(s);
    return unit_by_id(id) != s;
  }
  static bool ring_has(const UNIT* u, uint8_t code, int* x = nullptr, int* y = nullptr) {
    for (const ORDER_ENTRY& e : u->orders.entries)
      if (e.code == code) {
        if (x) *x = e.arg.x();
        if (y) *y = e.arg.y();
        return true;
      }
    return false;
  }

  TempDir folder_{"house"};
  house_fs::path previous_;
  HOUSE_DESC* house_desc_ = nullptr;
  HOUSE_MODE mode_;
};

}  // namespace soldier_test
