// Houses from records made by the writer: placing with their units, damage levels, the
// cells that open at the open state, sight of a changed house, reactions once a tick,
// clipping and the write-back.
#include <gtest/gtest.h>

#include "units/classes/unit_classes.h"
#include "engine/files/rs2_writer.h"
#include "tests/world/land_fixture.h"
#include "tools/rle/rle_codec.h"
#include "units/unit_services.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/units/light_desc.h"
#include "world/effects/effect_pools.h"
#include "world/land/buildings/building_queries.h"
#include "world/land/buildings/building_sites.h"
#include "world/land/buildings/building_sites_seam.h"
#include "world/land/clipped_records.h"
#include "world/land/buildings/houses.h"
#include "world/land/buildings/houses_writer.h"

namespace {

using namespace land_fixture;

// Flag bit that a house clears on a cell it opens; SetUp sets it on all 32 by 32 cells so that the
// clearing can be seen.
constexpr uint32_t STOPS_SIGHT = 0x800;

// The eight bytes of a house in the map file: x and y as 16-bit little-endian map units, 32 to a
// cell, then the land kind, house kind, state and a zero. describe_record must produce the same
// layout.
Bytes file_record(int x, int y, uint8_t kind, uint8_t state) {
  return Bytes{uint8_t(x), uint8_t(x >> 8), uint8_t(y), uint8_t(y >> 8), LAND_KIND_DOM, kind, state, 0};
}

Bytes picture(uint8_t tag) {
  RleImage image;
  image.width = image.height = 4;
  image.index.assign(16, 3);
  image.mask.assign(16, 0);
  return rle_encode(image, tag);
}

// Kind 0: the 3 by 3 cells round the site cell; the site cell opens at state 2.
HOUSE_RECORD_FIELDS house_kind(uint8_t destroyed_state) {
  // The footprint is a grid of 14 by 14 entries, two by two for each map cell, so entries 4 to 9
  // span three cells. 0x40 makes a cell part of the house. Entry (6, 6) belongs to the site cell
  // in the middle, and its 0x04 marks that cell as one that opens.
  HOUSE_RECORD_FIELDS h;
  h.footprint.assign(196, 0);
  for (int r = 4; r < 10; ++r)
    for (int c = 4; c < 10; ++c) h.footprint[size_t(r) * 14 + size_t(c)] = 0x40;
  h.footprint[6 * 14 + 6] |= 0x04;
  h.open_state = 2;
  h.destroyed_state = destroyed_state;
  h.places.resize(2);
  for (int st = 0; st < 4; ++st) h.pictures[st][0] = picture(RLE_TAG_OPAQUE);
  return h;
}

// Fixture with two houses of kind 0 on a 32 by 32 map: site 0 at cell (10, 10) in state 0, and
// site 1 at (20, 10) in state 2. Sites are numbered in the order they are placed.
class Houses : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    g_map.width = g_map.height = MAP_SIDE;
    // The cells are set up at the full map side before the map is made smaller, so the order of
    // these lines matters.
    map_init_cells();
    g_map.width = g_map.height = 32;
    memset(g_map.buildings, 0, sizeof g_map.buildings);
    memset(g_map.fog, 0, sizeof g_map.fog);
    saved_game_ = g_game;
    g_game.local_side_bit = 1;
    // A tick other than 0 lets a reaction be told from a house that never reacted, whose last
    // reaction reads 0.
    g_game.game_tick = 5;
    ASSERT_EQ(alloc_map_objects(400), 1);
    DESC* house = desc_create<HOUSE_DESC>("unit %s", "house");
    // Linked into the unit collection by hand, ahead of placing, because each house gets a unit;
    // free_desc_collection releases it in TearDown.
    house->collection = &g_units;
    house->next = g_units.first;
    g_units.first = house;
    write_houses({house_record_encode(house_kind(3))});
    // Opened before the first record is placed, as rejected records are written there.
    ASSERT_EQ(open_clipped_records(), 1);
    place(10, 10, 0);   // site 0
    place(20, 10, 2);   // site 1, placed in state 2
    ASSERT_EQ(dom()->load_graphics(), 1) << last_report();
    LINE_TOKENIZER tokens;
    tokenizer_init(&tokens);
    // Hit points of states 0 to 3. A house's health is the sum from its state on: 100, 60, 30 or
    // 10.
    tokenize_line(&tokens, "40 30 20 10");
    ASSERT_EQ(dom()->parse_object_line("hp", &tokens, 0), 1);
    for (int x = 0; x < 32; ++x)
      for (int y = 0; y < 32; ++y) g_map.flags[map_cell_index(x, y)] |= STOPS_SIGHT;
    place_bridges_and_houses();
  }
  void TearDown() override {
    dom()->unload();
    remove_clipped_records();
    // Units go before the collection that holds their description.
    free_units();
    free_desc_collection(&g_units);
    memset(g_map.buildings, 0, sizeof g_map.buildings);
    g_game = saved_game_;
    ExchangeTest::TearDown();
  }
  void write_houses(const std::vector<Bytes>& records) {
    std::string error;
    Bytes file;
    ASSERT_TRUE(rs2_encode(records, file, error)) << error;
    write_file("data/houses.rs2", file);
    mount_data();
  }
  // Takes cell coordinates and answers the index of the new map object, or MAP_NO_RECORD if the
  // record was clipped.
  uint16_t place(int cx, int cy, uint8_t state, uint8_t kind = 0) {
    return dom()->place_file_record(file_record(cx * 32, cy * 32, kind, state).data(), 0xF);
  }
  // A change takes two calls: the first stores the state, the second carries out its consequences.
  // The 1 tells the second that the state did change; with 0 it does not react.
  void change(int site, int state) {
    set_house_damage_state(site, state);
    apply_house_damage_state(site, 1, 0);
  }
  LAND_BASE* dom() { return g_land_registry[LAND_KIND_DOM]; }
  GAME_STATE saved_game_{};
};

TEST_F(Houses, PlacingMarksTheCellsAndGivesEachHouseAUnitWithTheHealthOfItsState) {
  // The building layer holds 33 plus the site number on each cell of a house and 0 on cells
  // without a building.
  EXPECT_EQ(g_map.buildings[map_cell_index(9, 9)], 33);
  EXPECT_EQ(g_map.buildings[map_cell_index(11, 11)], 33);
  EXPECT_EQ(g_map.buildings[map_cell_index(12, 10)], 0);
  EXPECT_EQ(g_map.buildings[map_cell_index(20, 10)], 34);
  UNIT* first = house_site_unit(0);
  UNIT* second = house_site_unit(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->owner, UNIT_OWNER_NOBODY);
  EXPECT_EQ(first->health, 100);
  EXPECT_EQ(second->health, 30) << "placed in state 2: hp2 + hp3";
  EXPECT_EQ(first->mis_group, 99);
  EXPECT_EQ(static_cast<HOUSE_UNIT*>(second)->site_index, 1) << "the site index";
  EXPECT_EQ(second->cell_x, 20);
  EXPECT_EQ(building_destroyed_at_cell(10, 10), 0);
  // The state is still 0 here, so a dead unit is enough for the house to count as destroyed.
  first->flags |= UNIT_FLAG_DEAD;
  EXPECT_EQ(building_destroyed_at_cell(10, 10), 1);
}

TEST_F(Houses, HitPointsPastTheHealthFieldGiveAHouseOfTheMostHealth) {
  // Each state's hp is held at 32767 when read, and their sum at the unit's 16-bit top.
  const struct {
    // In "20000 20000 0 0" each value fits, but the sum 40000 is held at 32767, still above the
    // 20000 of state 1, so the level is 0. With four values of 32767 the health does not exceed
    // the last state's share, which gives level 3. The negative value counts as 0, leaving 7.
    const char* line;
    int health, level;   // the unit's health and the damage level it gives
  } cases[] = {{"40000 0 0 0", 32767, 0},
               {"70000 0 0 0", 32767, 0},
               {"99999 0 0 0", 32767, 0},
               {"2147483647 0 0 0", 32767, 0},
               {"40000 40000 40000 40000", 32767, 3},
               {"2147483647 2147483647 2147483647 2147483647", 32767, 3},
               {"20000 20000 0 0", 32767, 0},
               {"-5 0 0 7", 7, 3}};
  for (const auto& c : cases) {
    // The old units must go first so that place_houses makes new ones from the new hit points.
    free_units();
    LINE_TOKENIZER tokens;
    tokenizer_init(&tokens);
    tokenize_line(&tokens, c.line);
    ASSERT_EQ(dom()->parse_object_line("hp", &tokens, 0), 1) << c.line;
    place_houses();
    ASSERT_NE(house_site_unit(0), nullptr) << c.line;
    EXPECT_EQ(house_site_unit(0)->health, c.health) << c.line;
    EXPECT_EQ(get_house_damage_level(0, c.health), c.level) << c.line;
  }
}

TEST_F(Houses, DamageLevelsFollowTheHpOfTheStatesFromTheTop) {
  // The limits are 10, 10 + 20 = 30 and 30 + 30 = 60. A health equal to a limit belongs to the
  // more damaged state, so 30 gives 2 and 31 gives 1; health above the full 100 is still level 0.
  const struct {
    int health, level;
  } cases[] = {{0, 3}, {10, 3}, {11, 2}, {30, 2}, {31, 1}, {60, 1}, {61, 0}, {1000, 0}};
  for (const auto& c : cases) EXPECT_EQ(get_house_damage_level(0, c.health), c.level) << c.health;
  EXPECT_EQ(get_house_damage_level(HOUSE_SITES, 0), 0) << "outside the table";
}

TEST_F(Houses, CellsOpenOnlyWhenTheStateBecomesExactlyTheOpenState) {
  // Going from 1 straight to 3 skips the open state 2, and the site cell stays closed.
  change(0, 1);
  change(0, 3);
  EXPECT_NE(g_map.flags[map_cell_index(10, 10)] & STOPS_SIGHT, 0u) << "jumped past the open state";
  change(1, 2);
  EXPECT_EQ(g_map.flags[map_cell_index(20, 10)] & STOPS_SIGHT, 0u);
  EXPECT_NE(g_map.flags[map_cell_index(21, 10)] & STOPS_SIGHT, 0u) << "not marked 0x04";
}

TEST_F(Houses, AnUnseenChangeKeepsTheOldPicturesUntilACellIsSeen) {
  // No cell of the house has a fog bit, so the change is stored while the shown state stays 0.
  change(0, 1);
  EXPECT_EQ(house_seen_state(0), 0);
  // The local side is bit 0x1, so a sighting by 0x2 must not refresh the pictures.
  building_cell_seen(11, 11, 0x2);   // another side
  EXPECT_EQ(house_seen_state(0), 0);
  building_cell_seen(11, 11, 0x1);
  EXPECT_EQ(house_seen_state(0), 1);
  // One seen cell of the nine is enough, and it need not be the site cell.
  g_map.fog[map_cell_index(9, 11)] = 0x1;
  change(0, 2);
  EXPECT_EQ(house_seen_state(0), 2) << "seen at the change";
}

TEST_F(Houses, TwoChangesInOneTickReactOnce) {
  change(0, 1);
  EXPECT_EQ(house_last_reaction(0), 5u);
  g_game.game_tick = 6;
  // The tick has moved on, so only the 0 for "changed" can hold the reaction back.
  apply_house_damage_state(0, 0, 0);
  EXPECT_EQ(house_last_reaction(0), 5u) << "no change, no reaction";
  change(0, 2);
  EXPECT_EQ(house_last_reaction(0), 6u);
}

TEST_F(Houses, TwoChangesInTheSameTickFireTheExplosionsOnlyForTheFirst) {
  CountedBlast blast;
  ASSERT_TRUE(blast.ok());
  ClausesCleared cleared(dom(), 0);
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  tokenize_line(&tokens, "blast one 1.0 ; blast one 1.0 ; blast one 1.0 ; blast cell 1.0");
  ASSERT_EQ(dom()->parse_object_line("ondmg_addexplosion", &tokens, 0), 1) << last_report();
  change(0, 1);
  EXPECT_EQ(blast.count(), 1);
  // The reaction is limited to one a tick, but the state and its cells are not: the site cell
  // opens although no blast follows.
  change(0, 2);   // still tick 5
  EXPECT_EQ(blast.count(), 1);
  EXPECT_EQ(g_map.flags[map_cell_index(10, 10)] & STOPS_SIGHT, 0u) << "the state itself changed";
  g_game.game_tick = 6;
  change(0, 3);   // method "cell": one blast per cell of the house, 3 by 3
  EXPECT_EQ(blast.count(), 1 + 9);
}

TEST_F(Houses, ImpactsAndCellBitsStayInsideTheFootprint) {
  // A zeroed shot has a null description, which the impact has to answer with -1 instead of
  // reading through it.
  SHOT_RECORD shot{};
  EXPECT_EQ(house_impact(0, &shot), -1) << "a shot without a description";
  EXPECT_EQ(house_impact(-1, &shot), -1);
  EXPECT_EQ(house_impact(HOUSE_SITES, &shot), -1);
  // (9, 9) is a corner of the house, while (12, 12) is one cell past the opposite corner. The
  // corner also carries STOPS_SIGHT, which must not appear in the result.
  g_map.flags[map_cell_index(9, 9)] |= 0x3;
  g_map.flags[map_cell_index(12, 12)] |= 0x4;   // not the house's cell
  EXPECT_EQ(collect_house_cell_bits(0), 0x3);
}

TEST_F(Houses, FogBitsAreTheSidesThatSeeTheHousesOwnCells) {
  EXPECT_EQ(collect_house_fog_bits(0), 0);
  // Only the low four bits are kept: 0x12 gives 0x2, and with the 0x04 of the other corner the
  // result is 0x6.
  g_map.fog[map_cell_index(11, 9)] = 0x12;   // side 1, and a bit above the four sides
  g_map.fog[map_cell_index(9, 11)] = 0x04;
  g_map.fog[map_cell_index(12, 10)] = 0x08;  // beside the house
  EXPECT_EQ(collect_house_fog_bits(0), 0x6);
  EXPECT_EQ(collect_house_fog_bits(1), 0);
  EXPECT_EQ(collect_house_fog_bits(HOUSE_SITES), 0) << "outside the table";
  EXPECT_EQ(collect_house_fog_bits(-1), 0);
}

TEST_F(Houses, TheHouseUnitReadsItsKindThroughItsSite) {
  HOUSE_KIND_INFO info{};
  // Site 1 lies in column 20, so its x is 20 * 32 = 640. The hit points are those read from the
  // "hp" line.
  ASSERT_EQ(house_kind_info(1, &info), 1);
  EXPECT_EQ(info.site_x, 640);
  EXPECT_EQ(info.places, 2);
  EXPECT_EQ(info.destroyed_state, 3);
  EXPECT_EQ(info.hp[0], 40);
  EXPECT_EQ(info.hp[3], 10);
  EXPECT_EQ(info.select_type, -1) << "until set";
  EXPECT_EQ(house_kind_info(5, &info), 0) << "a site not in use";
}

TEST_F(Houses, RecordsItCannotTakeAreClippedAndTheRestWrittenBackWithTheirState) {
  // Two records too near the left and right borders and one with a bad kind: three of eight bytes
  // each make the 24 bytes checked below.
  EXPECT_EQ(place(3, 10, 0), MAP_NO_RECORD);
  EXPECT_EQ(place(28, 10, 0), MAP_NO_RECORD) << "in the last four columns";
  EXPECT_EQ(place(10, 20, 0, 240), MAP_NO_RECORD) << "kind 240";
  close_clipped_records();
  EXPECT_EQ(read_file("xchng/tmpgame/clipedland").size(), 24u);
  // Only the stored state is changed, without applying it; the record written back must carry 3
  // and not the 2 it was placed with.
  set_house_damage_state(1, 3);
  uint8_t out[8] = {};
  for (CELL_RECORD_WALK walk(20, 10); MAP_OBJECT_RECORD* r = walk.next();)
    ASSERT_EQ(dom()->describe_record(20, 10, r, out), 1);
  EXPECT_EQ(Bytes(out, out + 8), file_record(640, 320, 0, 3));
}

TEST_F(Houses, AStatePastThreeIsKeptWithoutADamageRecord) {
  const uint16_t index = place(15, 15, 4);
  ASSERT_NE(index, MAP_NO_RECORD);
  // This is the third house placed, hence site 2.
  EXPECT_EQ(house_state(2), 4);
  SHOT_RECORD shot{};
  EXPECT_EQ(house_impact(2, &shot), -1);
  // Told that the state changed at tick 5, the house would record a 5 if it could react.
  apply_house_damage_state(2, 1, 0);
  EXPECT_EQ(house_last_reaction(2), 0u) << "no damage record to react with";
  uint8_t out[8] = {};
  ASSERT_EQ(dom()->describe_record(15, 15, map_object(index), out), 1);
  EXPECT_EQ(Bytes(out, out + 8), file_record(480, 480, 0, 4));
}

TEST_F(Houses, TheTableHoldsTwoHundredHouses) {
  // SetUp has taken sites 0 and 1, so the loop fills the other 198. Positions repeat after 100
  // houses, which shows that several houses may share a cell.
  for (int k = 2; k < HOUSE_SITES; ++k) ASSERT_NE(place(10 + k % 10, 10 + (k / 10) % 10, 0), MAP_NO_RECORD) << k;
  EXPECT_EQ(place(12, 12, 0), MAP_NO_RECORD) << "the 201st";
  close_clipped_records();
  // Only the rejected house was clipped, at 12 * 32 = 384 in both directions.
  EXPECT_EQ(read_file("xchng/tmpgame/clipedland"), file_record(384, 384, 0, 0));
}

TEST_F(Houses, ADestroyedStateOutsideOneToFourFailsTheLoad) {
  // The nearest values on either side of the accepted range 1 to 4.
  for (uint8_t bad : {0, 5}) {
    // Drops the houses and graphics of the round before, so that the load below works on the new
    // file alone.
    dom()->unload();
    write_houses({house_record_encode(house_kind(bad))});
    place(10, 10, 0);
    EXPECT_EQ(dom()->load_graphics(), 0) << int(bad);
  }
  dom()->unload();
  place(10, 10, 0, 1);
  EXPECT_EQ(dom()->load_graphics(), 0) << "a kind past the file's records";
}

}  // namespace
