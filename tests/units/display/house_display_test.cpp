// The house unit's drawing over houses placed from the map: what it queues by owner,
// selection, knowledge and fire; its health bar for destroyed states 4 and 1 and the
// colour at unloadhp; the occupant column growing by 5 and 6 rows; its minimap dot.
#include "tests/units/display/display_fixture.h"

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tests/units/classes/house_sites.h"
#include "units/classes/house_unit.h"
#include "world/descriptions/units/light_desc.h"
#include "world/land/buildings/building_sites.h"

namespace display_fixture {
namespace {

namespace fs = std::filesystem;

constexpr int BAR_WIDTH = 40;
// Site cell (20, 10): the building's screen point (320, 480); the bar 20 left of it, its
// top 4 rows above (no pictures), the column at its right end 10 pixels in.
constexpr int BAR_LEFT = 300, BAR_TOP = 476, COLUMN_X = BAR_LEFT + BAR_WIDTH - 10, R0 = BAR_TOP - 4;

using house_sites::dom;
using house_sites::house;
using house_sites::line;
using house_sites::place_site;

// Four places round the block with no muzzle offsets, the bar width, the destroyed state.
HOUSE_RECORD_FIELDS kind(uint8_t destroyed_state) {
  HOUSE_RECORD_FIELDS h = house_sites::block_kind(destroyed_state);
  h.values[1] = BAR_WIDTH;
  for (int p = 0; p < 4; ++p) {
    const int* at = house_sites::WINDOW_POSITIONS[p];
    h.places.push_back(house_sites::place_bytes(p, at[0], at[1]));
  }
  return h;
}

class HouseDisplay : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(house_sites::enter_folder(folder_.path(), &previous_));
    house_sites::add_house_desc();
    ASSERT_NO_FATAL_FAILURE(house_sites::write_houses(folder_.path(), {kind(4), kind(1), kind(1)}));
    place_site(20, 10, 0);   // site 0: destroyed state 4
    place_site(24, 14, 1);   // site 1: destroyed state 1, its bar where site 0's is
    place_site(14, 4, 2);    // site 2: destroyed state 1 over hit points 0: T = 0
    ASSERT_EQ(dom()->load_graphics(), 1);
    for (int k = 0; k < 3; ++k) {
      line("hp", k == 2 ? "0 30 20 10" : "40 30 20 10", k);
      line("unloadhp", "25", k);
      line("name", "Barn", k);
    }
    place_houses();
    for (int s = 0; s < 3; ++s) {
      UNIT* u = house_site_unit(s);
      ASSERT_NE(u, nullptr);
      u->put_on_map();
      u->team_sight = 1;
    }
    rifle_.health = 100;
    rifle_.ammo1 = 30;
    rifle_.weapons[0].animation = &gun_flash_.desc;
    unarmed_.health = 0;   // a maximum below 1 counts as 1
  }
  void TearDown() override {
    house_sites::free_houses(previous_);
    DisplayTest::TearDown();
  }
  // A garrison soldier in place p.
  void occupy(HOUSE_UNIT* h, int p, UNIT_DESC* d, int health, int ammo = 0) {
    h->places[p].description = d;
    h->places[p].health = health;
    h->places[p].ammunition[0] = ammo;
  }
  const DRAW_RECORD* queued(HOUSE_UNIT* h) {
    free_draw_list();
    EXPECT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
    h->queue_draw();
    return record_of(h);
  }
  // The fills of the bar row: {x, width, colour}.
  std::vector<std::vector<int>> bar_fills() {
    std::vector<std::vector<int>> out;
    for (const CALL& c : calls_of("fill"))
      if (c.args[1] == BAR_TOP) out.push_back({c.args[0], c.args[2], c.args[4] - 1000});
    return out;
  }

  TempDir folder_{"house_display"};
  fs::path previous_;
  DISPLAYED_RIFLE rifle_;
  units_test::TEST_DESC unarmed_{"unarmed"};
};

TEST_F(HouseDisplay, WhatTheHouseQueuesByOwnerSelectionKnowledgeAndFire) {
  struct CASE {
    const char* what;
    int owner;
    bool selected, garrisoned, known, spotted;
    int passes;   // 0: not queued
    size_t bar_fills;
    bool column;
  } cases[] = {
      {"own, unselected: the column, no bar", 0, false, true, true, false, 16, 0, true},
      {"own, selected, spotted and firing: bar, health part, flash", 0, true, true, true, true, 8 | 16, 2, true},
      {"foreign and empty: nothing", 1, false, false, false, false, 0, 0, false},
      {"foreign, spotted and firing: its flash", 1, false, true, true, true, 8, 0, false},
      {"foreign, firing but its windows unseen: nothing", 1, false, true, true, false, 0, 0, false},
      {"foreign, selected, spotted and firing", 1, true, true, true, true, 8 | 16, 2, true},
      {"foreign, selected, garrison unknown, not spotted: the bar alone", 1, true, true, false, false, 16, 1, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    HOUSE_UNIT* h = house(0);
    h->owner = c.owner;
    h->flags = uint16_t((h->flags & ~UF_SELECTED) | (c.selected ? UF_SELECTED : 0));
    for (int p = 0; p < 4; ++p) occupy(h, p, nullptr, 0);
    if (c.garrisoned) occupy(h, 0, &rifle_, 100);
    h->window_countdowns[0] = 32;
    h->known_garrison = c.known ? 1 : 0;
    h->spotted_by = c.spotted ? 1 : 0;
    clear_grid();
    h->refresh_screen_area();   // the frame before: nothing queued any more
    clear_grid();
    const DRAW_RECORD* node = queued(h);
    if (!c.passes) {
      EXPECT_EQ(node, nullptr);
      EXPECT_FALSE(h->flags & UF_DRAW_QUEUED);
      EXPECT_EQ(count_cells(0xFF), 0) << "no flash marked";
      continue;
    }
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->flags, DRAW_KIND_UNIT | c.passes);
    EXPECT_EQ(count_cells(DIRTY_REPEAT) > 0, (c.passes & 8) != 0) << "the flash marked 88 when queued";
    if (c.passes & 8) {
      calls().clear();
      h->draw_layer_3(node);
      EXPECT_EQ(calls_of("flash").size(), 1u);
    }
    if (!(c.passes & 16)) continue;
    calls().clear();
    h->draw_layer_4(node);
    EXPECT_EQ(bar_fills().size(), c.bar_fills);
    bool column = false;
    for (const CALL& f : calls_of("fill")) column |= f.args[0] == COLUMN_X && f.args[1] == R0;
    EXPECT_EQ(column, c.column);
  }
}

TEST_F(HouseDisplay, TheGarrisonFlashIsAtTheWindowWithTheWindowsGroup) {
  HOUSE_UNIT* h = house(0);
  h->owner = 0;
  occupy(h, 2, &rifle_, 100);
  h->window_countdowns[2] = 31;   // one tick after the shot: frame 1
  h->spotted_by = 1;
  const DRAW_RECORD* node = queued(h);
  ASSERT_NE(node, nullptr);
  calls().clear();
  h->draw_layer_3(node);
  const auto flashes = calls_of("flash");
  ASSERT_EQ(flashes.size(), 1u);
  // Place 2: window 2, firing position (-8, 16) from the site: the frame of group 16.
  EXPECT_EQ(gun_flash_.index_of(flashes[0].picture), 8 * 2 * 4 + 1);
  int mx = 0, my = 0;
  h->weapon_origin(2, &mx, &my);
  EXPECT_EQ(flashes[0].args[0], node->x + (-8 - 16) + mx);
  EXPECT_EQ(flashes[0].args[1], node->y + ((-8 + 16) >> 1) + my);
  EXPECT_EQ(flashes[0].args[2], node->row_key + ((-8 + 16) >> 1) + 1) << "in front of the building's row";
}

TEST_F(HouseDisplay, HealthBarForDestroyedStates4And1AndTheColourAtUnloadhp) {
  struct CASE {
    int site, health, width, colour;
  } cases[] = {
      // D 4: T = 100, nothing subtracted; the level of health - 25 never reaches 4.
      {0, 100, 40, USER_HEALTH_GOOD},
      {0, 50, 20, USER_HEALTH_GOOD},
      {0, 1, 1, USER_HEALTH_GOOD},   // at least one pixel
      // D 1: T = hp0 = 40 above hp1 + hp2 + hp3 = 60; colour 4 from level 1 (health - 25 <= 60).
      {1, 100, 40, USER_HEALTH_GOOD},
      {1, 86, 26, USER_HEALTH_GOOD},
      {1, 85, 25, USER_HEALTH_BAD},
      {1, 61, 1, USER_HEALTH_BAD},
      {1, 40, 1, USER_HEALTH_BAD},   // below the states it shows: still one pixel
      // T = 0 counts as 1: the bar is full above the states it leaves out, one pixel at them.
      {2, 100, 40, USER_HEALTH_GOOD},
      {2, 60, 1, USER_HEALTH_BAD},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "site " << c.site << " health " << c.health);
    HOUSE_UNIT* h = house(c.site);
    h->owner = 0;
    h->health = c.health;
    h->flags |= UF_SELECTED;
    // A kind with T = 0 stands destroyed from the start; drawn anyway, its bar must not
    // divide by 0.
    if (c.site == 2) h->flags &= uint16_t(~UF_DEAD);
    h->spotted_by = 1;
    const DRAW_RECORD* node = queued(h);
    ASSERT_NE(node, nullptr);
    calls().clear();
    h->draw_layer_4(node);
    std::vector<std::vector<int>> fills;
    for (const CALL& f : calls_of("fill")) fills.push_back({f.args[0], f.args[2], f.args[3], f.args[4] - 1000});
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0], (std::vector<int>{BAR_LEFT, BAR_WIDTH, 2, USER_BAR_BACK}));
    EXPECT_EQ(fills[1], (std::vector<int>{BAR_LEFT, c.width, 2, c.colour}));
  }
}

TEST_F(HouseDisplay, TheOccupantColumnGrowsBy5RowsOr6WithAnAmmunitionLine) {
  struct CASE {
    const char* what;
    int owner;
    std::vector<int> rows;   // the health rows of the blocks, bottom up
    int top;                 // the column's top row, marked every frame
  } cases[] = {
      // Places 0 and 3 hold riflemen (ammunition maximum 30), place 1 a soldier kind without
      // one, place 2 nobody.
      {"own: riflemen 6 rows, the other 5", 0, {R0, R0 - 6, R0 - 11}, R0 - 17},
      {"foreign: no ammunition lines", 1, {R0, R0 - 5, R0 - 10}, R0 - 15},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    HOUSE_UNIT* h = house(0);
    h->owner = c.owner;
    occupy(h, 0, &rifle_, 50, 15);
    occupy(h, 1, &unarmed_, 7);
    occupy(h, 3, &rifle_, 100, 30);
    h->known_garrison = 1;
    const DRAW_RECORD* node = queued(h);
    if (c.owner == 0) {
      ASSERT_NE(node, nullptr);
    }
    calls().clear();
    h->draw_layer_4(node);
    // Each block: the background of 12, then the health part (6 of 12 for the first
    // rifleman; the kind whose maximum is 0 counts it as 1: full).
    std::vector<int> rows, parts;
    const auto fills = calls_of("fill");
    for (size_t i = 0; i + 1 < fills.size(); i += 2) {
      EXPECT_EQ(fills[i].args[0], COLUMN_X);
      EXPECT_EQ(fills[i].args[2], 12);
      EXPECT_EQ(fills[i + 1].args[1], fills[i].args[1]);
      rows.push_back(fills[i].args[1]);
      parts.push_back(fills[i + 1].args[2]);
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(parts, (std::vector<int>{6, 12, 12}));
    size_t ammo_lines = 0;
    for (const CALL& l : calls_of("hline")) ammo_lines += l.args[3] == 1000 + USER_AMMO;
    EXPECT_EQ(ammo_lines, c.owner == 0 ? 2u : 0u);
    clear_grid();
    h->refresh_screen_area();
    EXPECT_EQ(cell(COLUMN_X, c.top) & MARK_RUNNING, MARK_RUNNING) << "the column's top row";
    EXPECT_EQ(cell(COLUMN_X, c.top - 8), 0) << "nothing above it";
    EXPECT_EQ(cell(COLUMN_X, BAR_TOP - 3) & MARK_RUNNING, MARK_RUNNING);
    h->refresh_screen_area();
    EXPECT_EQ(cell(COLUMN_X, R0) & MARK_RUNNING, MARK_RUNNING) << "marked again in every frame";
  }
}

TEST_F(HouseDisplay, MinimapDotOnlyForAnOwnedHouseWhoseGarrisonIsKnown) {
  static std::vector<uint32_t> plots;
  plots.clear();
  UNIT_DRAW_DOUBLES doubles{};
  doubles.minimap_plot = [](int32_t, int32_t, uint32_t colour) { plots.push_back(colour); };
  set_unit_draw_doubles(&doubles);
  struct CASE {
    int owner;
    uint8_t known, spotted;
    bool dot;
  } cases[] = {{12, 1, 1, false}, {1, 0, 1, false}, {1, 1, 1, true}, {0, 1, 1, true}, {1, 2, 1, false}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "owner " << c.owner << " known " << int(c.known));
    plots.clear();
    HOUSE_UNIT* h = house(0);
    h->owner = c.owner;
    h->known_garrison = c.known;
    h->spotted_by = c.spotted;
    h->draw_minimap_dot(3, 4, 0);
    ASSERT_EQ(plots.size(), c.dot ? 1u : 0u);
    if (c.dot) {
      EXPECT_EQ(plots[0], uint32_t(1000 + USER_PALETTE_PLAYER_FIRST + c.owner));
    }
  }
}

}  // namespace
}  // namespace display_fixture
