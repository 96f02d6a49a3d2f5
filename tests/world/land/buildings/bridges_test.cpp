// Bridges from a record made by the writer: placing, hits through the building layer,
// repair steps and the roadway quarters.
#include <gtest/gtest.h>

#include "engine/files/rs2_writer.h"
#include "tests/world/land_fixture.h"
#include "tools/rle/rle_codec.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/land/buildings/bridges_writer.h"
#include "world/land/buildings/building_queries.h"
#include "world/land/buildings/building_sites.h"
#include "world/land/clipped_records.h"
#include "world/land/land_registry.h"
#include "world/players/sides.h"

namespace {

using namespace land_fixture;

class Bridges : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    g_map.width = g_map.height = MAP_SIDE;
    map_init_cells();
    g_map.width = g_map.height = 32;
    memset(g_map.buildings, 0, sizeof g_map.buildings);
    ASSERT_EQ(alloc_map_objects(100), 1);
    // Kind 0: two roadway cells east of the site on its row, open in states 0-2.
    std::vector<uint8_t> grid(484, 0);
    for (int r = 10; r <= 11; ++r)
      for (int c = 10; c < 14; ++c) grid[size_t(r) * 22 + c] = 0x01 | 0x04 | 0x10 | 0x20 | 0x40;
    RleImage image;
    image.width = image.height = 4;
    image.index.assign(16, 3);
    image.mask.assign(16, 0);
    std::vector<std::vector<uint8_t>> pictures(10);
    pictures[0] = rle_encode(image, RLE_TAG_BLEND);
    std::string error;
    Bytes file;
    ASSERT_TRUE(rs2_encode({bridge_record_encode(Bytes(512, 0), 0, grid, pictures)}, file, error)) << error;
    write_file("data/most.rs2", file);
    mount_data();
    ASSERT_EQ(open_clipped_records(), 1);
    const uint8_t f[8] = {uint8_t(site_x), uint8_t(site_x >> 8), uint8_t(site_y), uint8_t(site_y >> 8), LAND_KIND_MOST, 0, 0, 0};
    most()->place_file_record(f, 0xF);
    ASSERT_EQ(most()->load_graphics(), 1) << last_report();
    LINE_TOKENIZER tokens;
    tokenizer_init(&tokens);
    tokenize_line(&tokens, "40 30 20 10");
    ASSERT_EQ(most()->parse_object_line("hp", &tokens, 0), 1);
    place_bridges_and_houses();
    shot_desc_ = desc_create<SHOT_DESC>("shot %s", "test");
    shot_desc_->land_mask = 0x100;
    shot_ = SHOT_RECORD{};
    shot_.description = shot_desc_;
    shot_.start_x = shot_.target_x = uint16_t(site_x + 40);
    shot_.start_y = shot_.target_y = uint16_t(site_y + 8);
  }
  void TearDown() override {
    most()->unload();
    remove_clipped_records();
    desc_delete(shot_desc_);
    memset(g_map.buildings, 0, sizeof g_map.buildings);
    ExchangeTest::TearDown();
  }
  LAND_BASE* most() { return g_land_registry[LAND_KIND_MOST]; }
  // The map again with bridges of kind 0 at the cells, placed in the state with the hp line.
  void replace_bridges(uint8_t state, const char* hp, std::vector<std::pair<int, int>> cells = {{cx, cy}}) {
    most()->unload();
    g_map.width = g_map.height = MAP_SIDE;
    map_init_cells();
    g_map.width = g_map.height = 32;
    memset(g_map.buildings, 0, sizeof g_map.buildings);
    for (auto [x, y] : cells) {
      const uint8_t f[8] = {uint8_t(x * 32), uint8_t(x * 32 >> 8), uint8_t(y * 32), uint8_t(y * 32 >> 8), LAND_KIND_MOST, 0, state, 0};
      most()->place_file_record(f, 0xF);
    }
    ASSERT_EQ(most()->load_graphics(), 1) << last_report();
    LINE_TOKENIZER tokens;
    tokenizer_init(&tokens);
    tokenize_line(&tokens, hp);
    ASSERT_EQ(most()->parse_object_line("hp", &tokens, 0), 1);
    place_bridges_and_houses();
  }
  uint32_t quarters(int x, int y) const { return g_map.flags[map_cell_index(x, y)] & 0xF; }
  int hit(int damage) {
    shot_.damage = uint16_t(damage);
    return building_impact_at(shot_.target_x, shot_.target_y, &shot_);
  }
  static constexpr int site_x = 10 * 32, site_y = 10 * 32, cx = 10, cy = 10;
  SHOT_DESC* shot_desc_ = nullptr;
  SHOT_RECORD shot_{};
};

TEST_F(Bridges, PlacingMarksTheCellsAndOpensTheRoadway) {
  EXPECT_EQ(g_map.buildings[map_cell_index(cx, cy)], 1);
  EXPECT_EQ(g_map.buildings[map_cell_index(cx + 1, cy)], 1);
  EXPECT_EQ(g_map.buildings[map_cell_index(cx + 2, cy)], 0);
  EXPECT_EQ(g_map.flags[map_cell_index(cx, cy)] & 0xF, 0u);
  EXPECT_EQ(needs_repair_at_cell(cx, cy), 0);
  EXPECT_EQ(building_destroyed_at_cell(cx, cy), 0);
  EXPECT_EQ(building_impact_at(site_x + 200, site_y, &shot_), -1) << "no bridge there";
}

TEST_F(Bridges, HitsWearItDownStateByStateAndTheDestroyedRoadwayIsBlocked) {
  hit(40);   // exactly the hp of state 0: state 1 with its full hp
  EXPECT_EQ(needs_repair_at_cell(cx, cy), 0) << "state 1 at full hp";
  hit(29);
  EXPECT_EQ(needs_repair_at_cell(cx, cy), 1) << "state 1 below its full hp";
  hit(1);
  hit(20);
  EXPECT_EQ(building_destroyed_at_cell(cx, cy), 1);
  // Placing marked the even quarter of each group 0x80, which opens it in state 3 too.
  EXPECT_EQ(g_map.flags[map_cell_index(cx, cy)] & 0xF, 0xEu) << "a destroyed roadway blocks its quarters";
  // Repair: M(3) = 10 and M(2) = 20: 10 steps to state 2 with hp 10 ...
  for (int k = 0; k < 9; ++k) EXPECT_EQ(repair_step_at_cell(cx, cy), 1);
  EXPECT_EQ(building_destroyed_at_cell(cx, cy), 1);
  EXPECT_EQ(repair_step_at_cell(cx, cy), 1);
  EXPECT_EQ(building_destroyed_at_cell(cx, cy), 0);
  EXPECT_EQ(g_map.flags[map_cell_index(cx, cy)] & 0xF, 0u) << "open again";
  // ... and 30 more to state 1 with M(1) / 2 = 15, then 15 to full.
  for (int k = 0; k < 30; ++k) repair_step_at_cell(cx, cy);
  EXPECT_EQ(needs_repair_at_cell(cx, cy), 1) << "state 1 at half its hp";
  for (int k = 0; k < 14; ++k) EXPECT_EQ(repair_step_at_cell(cx, cy), 1);
  EXPECT_EQ(repair_step_at_cell(cx, cy), 0);
  EXPECT_EQ(needs_repair_at_cell(cx, cy), 0) << "state 1 at full hp";
}

TEST_F(Bridges, ADestroyedBridgeKeepsHpOneUnderFurtherHits) {
  hit(40), hit(30), hit(20);
  hit(500);
  EXPECT_EQ(building_destroyed_at_cell(cx, cy), 1);
  // hp 1: 2 x M(3) - 1 = 19 steps back to state 2.
  for (int k = 0; k < 18; ++k) repair_step_at_cell(cx, cy);
  EXPECT_EQ(building_destroyed_at_cell(cx, cy), 1);
  repair_step_at_cell(cx, cy);
  EXPECT_EQ(building_destroyed_at_cell(cx, cy), 0);
}

TEST_F(Bridges, ASecondStateChangeInOneTickWearsTheBridgeDownWithoutReacting) {
  CountedBlast blast;
  ASSERT_TRUE(blast.ok());
  ClausesCleared cleared(most(), 0);
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  tokenize_line(&tokens, "blast one 1.0 ; blast one 1.0 ; blast one 1.0 ; blast one 1.0");
  ASSERT_EQ(most()->parse_object_line("ondmg_addexplosion", &tokens, 0), 1) << last_report();
  tokenize_line(&tokens, "none ; none ; none ; blast one 1.0");   // only the destroyed bridge
  ASSERT_EQ(most()->parse_object_line("onhit_addexplosion", &tokens, 0), 1) << last_report();
  g_game.game_tick = 5;
  hit(40);   // state 1 with its full hp 30
  EXPECT_EQ(blast.count(), 1);
  hit(30);   // state 2 in the same tick: the damage counts, the reaction does not
  EXPECT_EQ(blast.count(), 1);
  EXPECT_EQ(building_destroyed_at_cell(cx, cy), 0);
  hit(19);
  EXPECT_EQ(building_destroyed_at_cell(cx, cy), 0) << "state 2 keeps 1 of its 20";
  g_game.game_tick = 6;
  hit(1);    // destroyed, in a new tick
  EXPECT_EQ(building_destroyed_at_cell(cx, cy), 1);
  EXPECT_EQ(blast.count(), 2);
  g_game.game_tick = 7;
  hit(500);  // a destroyed bridge reacts as hit, with its state's on-hit clause
  EXPECT_EQ(blast.count(), 3);
  hit(500);
  EXPECT_EQ(blast.count(), 3) << "once a tick";
}

TEST_F(Bridges, ARoadwayQuarterThatBecomesBlockedKillsTheUnitsOnItsCell) {
  UnitsOnCells units;
  UNIT* on_roadway = units.put(cx, cy);
  UNIT* behind = units.put(cx, cy);
  UNIT* beside = units.put(cx, cy + 2);   // off the bridge
  hit(40), hit(30);
  EXPECT_FALSE(units.dead(on_roadway)) << "the roadway stays open in states 1 and 2";
  hit(20);
  EXPECT_TRUE(units.gone(on_roadway)) << "killed and removed";
  EXPECT_TRUE(units.gone(behind)) << "every unit of the cell";
  EXPECT_FALSE(units.dead(beside));
}

TEST_F(Bridges, ANewSessionForgetsTheDamageClausesOfTheLastOne) {
  CountedBlast blast;
  ASSERT_TRUE(blast.ok());
  ClausesCleared cleared(most(), 0);
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  tokenize_line(&tokens, "blast one 1.0 ; blast one 1.0 ; blast one 1.0 ; blast one 1.0");
  ASSERT_EQ(most()->parse_object_line("ondmg_addexplosion", &tokens, 0), 1) << last_report();
  reset_land_descriptions();   // the next session's files say nothing of the clause
  tokenize_line(&tokens, "40 30 20 10");
  ASSERT_EQ(most()->parse_object_line("hp", &tokens, 0), 1);
  g_game.game_tick = 5;
  hit(40);
  EXPECT_EQ(building_destroyed_at_cell(cx, cy), 0);
  EXPECT_EQ(blast.count(), 0) << "a clause of the last session fired";
}

// The site's hp is 16-bit: a state's hp past it is held at 32767, and hits and repairs are
// worked out wide before they are stored.
TEST_F(Bridges, HitPointsPastSixteenBitsNeitherWrapNorStall) {
  replace_bridges(0, "40000 40000 40000 40000");
  EXPECT_EQ(needs_repair_at_cell(cx, cy), 0) << "a new bridge at full hp 32767";
  hit(32766);
  EXPECT_EQ(needs_repair_at_cell(cx, cy), 1);
  EXPECT_EQ(quarters(cx, cy), 0u);
  hit(1), hit(32767), hit(32767);   // states 1, 2 and 3
  ASSERT_EQ(building_destroyed_at_cell(cx, cy), 1);
  // Twice M(3) lies past the field: the step back comes at its top, and the repair ends.
  int steps = 0;
  while (repair_step_at_cell(cx, cy) && steps < 200000) ++steps;
  EXPECT_LT(steps, 200000) << "the repair never ends";
  EXPECT_EQ(building_destroyed_at_cell(cx, cy), 0);
  EXPECT_EQ(needs_repair_at_cell(cx, cy), 0);
  EXPECT_EQ(steps, 1 + 16384 + 16383) << "to state 2 at once, then up from half of each state's 32767";

  // A hit of more than the field holds moves the bridge on a state each time.
  replace_bridges(0, "100 100 100 100");
  for (int k = 0; k < 3; ++k) hit(40000);
  EXPECT_EQ(building_destroyed_at_cell(cx, cy), 1);
  EXPECT_EQ(quarters(cx, cy), 0xEu);
}

// One pass over the grid: an entry's quarter is set before its square marks the even
// entry of its group, so the first site of a kind placed destroyed keeps every roadway
// quarter blocked; only the sites after it find the marks.
TEST_F(Bridges, ABridgePlacedDestroyedKeepsItsFirstEvenQuarterBlocked) {
  replace_bridges(3, "40 30 20 10", {{cx, cy}, {cx, cy + 6}});
  EXPECT_EQ(building_destroyed_at_cell(cx, cy), 1);
  EXPECT_EQ(quarters(cx, cy), 0xFu);
  EXPECT_EQ(quarters(cx + 1, cy), 0xFu);
  EXPECT_EQ(quarters(cx, cy + 6), 0xEu) << "the second site of the kind";
  EXPECT_EQ(quarters(cx + 1, cy + 6), 0xEu);
}

TEST_F(Bridges, BadRecordsAreClippedAndTheBridgeWrittenLast) {
  const uint8_t bad[3][8] = {{0, 0, 0, 0, LAND_KIND_MOST, 0, 0, 0},           // border
                             {0, 2, 0, 2, LAND_KIND_MOST, 64, 0, 0},          // kind 64
                             {0, 2, 0, 2, LAND_KIND_MOST, 0, 4, 0}};          // state 4
  for (const auto& f : bad) EXPECT_EQ(most()->place_file_record(f, 0xF), MAP_NO_RECORD);
  close_clipped_records();
  EXPECT_EQ(read_file("xchng/tmpgame/clipedland").size(), 24u);
  SYSFILE out = SYSFILE_CLOSED;
  ASSERT_EQ(sysfile_open(&out, "bridges", SYSFILE_READ_WRITE | SYSFILE_CREATE), 1);
  ASSERT_EQ(write_bridge_records(&out), 1);
  sysfile_close(&out);
  EXPECT_EQ(read_file("bridges"), (Bytes{0x40, 1, 0x40, 1, LAND_KIND_MOST, 0, 0, 0}));
}

}  // namespace
