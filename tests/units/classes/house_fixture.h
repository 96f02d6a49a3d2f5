// Houses placed from the map on the small classes' test map: a houses file of three kinds
// (four places, none, one place never destroyed) written to a data folder, four sites
// placed and their units on the map, a game mode that records what it is told, and a
// helper that walks a rifleman of a player into a house.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "engine/files/rs2_writer.h"
#include "engine/files/tokenizer.h"
#include "engine/files/vfs.h"
#include "game/game_mode.h"
#include "tests/support/temp_dir.h"
#include "units/classes/house_unit.h"
#include "units/classes/small_classes_fixture.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/name_tables.h"
#include "world/land/buildings/building_sites.h"
#include "world/land/buildings/building_sites_seam.h"
#include "world/land/buildings/houses_writer.h"
#include "world/land/land_registry.h"
#include "world/map/map_state.h"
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

// A place: window quarter, firing position and muzzle offset (pixels from the site).
inline std::array<uint8_t, 9> place_bytes(int window, int fx, int fy, int mx, int my) {
  return {uint8_t(window), uint8_t(fx), uint8_t(fx >> 8), uint8_t(fy), uint8_t(fy >> 8),
          uint8_t(mx),     uint8_t(mx >> 8), uint8_t(my), uint8_t(my >> 8)};
}

// The 3 by 3 block round the site cell, entered two cells east of the site.
inline HOUSE_RECORD_FIELDS house_kind(int places, uint8_t destroyed_state) {
  HOUSE_RECORD_FIELDS h;
  h.footprint.assign(196, 0);
  for (int r = 4; r < 10; ++r)
    for (int c = 4; c < 10; ++c) h.footprint[size_t(r) * 14 + size_t(c)] = 0x40;
  h.open_state = 2;
  h.destroyed_state = destroyed_state;
  h.centre_x = 2;
  const int positions[4][2] = {{40, 16}, {16, 40}, {-8, 16}, {16, -8}};
  for (int p = 0; p < places; ++p)
    h.places.push_back(place_bytes(p % 4, positions[p % 4][0], positions[p % 4][1], 10 * p + 1, 10 * p + 2));
  return h;
}

class House : public SmallClassesTest {
 protected:
  void SetUp() override {
    SmallClassesTest::SetUp();
    previous_ = house_fs::current_path();
    house_fs::current_path(folder_.path());
    house_fs::create_directories("data");
    house_fs::create_directories("xchng/tmpgame");
    vfs_reset();
    ASSERT_EQ(alloc_map_objects(400), 1);
    std::memset(g_map.buildings, 0, sizeof g_map.buildings);
    std::snprintf(g_name_tables.hit_types[0].name, sizeof g_name_tables.hit_types[0].name, "bullet");
    DESC* house = desc_create<HOUSE_DESC>("unit %s", "house");
    house->collection = &g_units;
    house->next = g_units.first;
    g_units.first = house;
    house_desc_ = static_cast<HOUSE_DESC*>(house);
    house_desc_->radius = 0;
    std::string error;
    std::vector<uint8_t> file;
    ASSERT_TRUE(rs2_encode({house_record_encode(house_kind(4, 3)), house_record_encode(house_kind(0, 3)),
                            house_record_encode(house_kind(1, 4))},
                           file, error))
        << error;
    std::ofstream("data/houses.rs2", std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                              std::streamsize(file.size()));
    ASSERT_EQ(vfs_mount_dir((folder_.path() / "data").string().c_str()), 1);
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
    dom()->unload();
    free_units();
    free_desc_collection(&g_units);
    std::memset(g_map.buildings, 0, sizeof g_map.buildings);
    free_map_objects();
    vfs_shutdown();
    house_fs::current_path(previous_);
    SmallClassesTest::TearDown();
  }
  void place_site(int cx, int cy, uint8_t k) {
    const uint8_t r[8] = {uint8_t(cx * 32), uint8_t(cx * 32 >> 8), uint8_t(cy * 32), uint8_t(cy * 32 >> 8),
                          LAND_KIND_DOM, k, 0, 0};
    ASSERT_NE(dom()->place_file_record(r, 0xF), MAP_NO_RECORD);
  }
  void line(const char* key, const char* values, int k) {
    LINE_TOKENIZER tokens;
    tokenizer_init(&tokens);
    tokenize_line(&tokens, values);
    ASSERT_EQ(dom()->parse_object_line(key, &tokens, k), 1) << key;
  }
  LAND_BASE* dom() { return g_land_registry[LAND_KIND_DOM]; }
  HOUSE_UNIT* house(int site) { return static_cast<HOUSE_UNIT*>(house_site_unit(site)); }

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
