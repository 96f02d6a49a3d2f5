// Zones and mission points: extents, random picks counted in generator steps, units in a
// pair of zones, and the points' queries.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "engine/maths/random.h"
#include "game/census.h"
#include "tests/world/world_fixture.h"
#include "world/map/mission_points.h"
#include "world/map/zones.h"
#include "world/players/sides.h"
#include "world/players/support_groups.h"

namespace {

using world_fixture::MapTest;

// Gives each test a 40 by 30 map with its border marked, blank zone records and a fixed generator
// state. The fixed state makes every random pick repeatable, so the tests can count generator
// steps exactly.
class Zones : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    make_map(40, 30, 16);
    map_mark_border();
    for (MAP_ZONE& z : g_map_zones) z = MAP_ZONE{};
    random_set_states(12345, 1);
  }
  void TearDown() override {
    // The census counters and mission points are globals that SetUp does not reset, so they are
    // cleared here to keep one test's values out of the next.
    memset(g_census_zone_counts, 0, sizeof g_census_zone_counts);
    for (MISSION_POINT& p : g_mission_points) p = MISSION_POINT{};
    MapTest::TearDown();
  }
  static void set_zone(int x, int y, uint32_t zone) {
    // The old zone bits are cleared first and the other flags of the cell stay. The new number is
    // not masked, so one too large for the field would spill into neighbouring flag bits.
    flags(x, y) = (flags(x, y) & ~CELL_ZONE_MASK) | zone << CELL_ZONE_SHIFT;
  }
  static void compute_all() {
    for (MAP_ZONE& z : g_map_zones) compute_zone_extents(&z);
  }
  // Generator steps since the state `from`.
  static int steps_since(uint32_t from) {
    // Replays the generator from the earlier state until it meets the present one. Equal states
    // give 0, meaning nothing was drawn; -1 means the present state was not reached within a
    // million steps.
    for (int n = 0; n < 1000000; ++n, from = random_next_state(from))
      if (from == random_sync_state()) return n;
    return -1;
  }
};

TEST_F(Zones, ExtentsCentresAndCounts) {
  // Five cells in row 6 and one in row 9 make six cells. The centre is their mean, not the middle
  // of the box: x is 72 / 6 = 12 and y is 39 / 6 = 6 in whole numbers, where the box's middle row
  // would be 7.
  for (int x = 10; x <= 14; ++x) set_zone(x, 6, 3);
  set_zone(12, 9, 3);
  set_zone(1, 1, 5);   // a border cell is no part of a zone
  g_map_zones[3].unit_counts[2] = 9;
  compute_all();
  const MAP_ZONE& z3 = g_map_zones[3];
  EXPECT_EQ(z3.valid, 1u);
  EXPECT_EQ(z3.cell_count, 6u);
  EXPECT_EQ(z3.min_x, 10);
  EXPECT_EQ(z3.max_x, 14);
  EXPECT_EQ(z3.min_y, 6);
  EXPECT_EQ(z3.max_y, 9);
  EXPECT_EQ(z3.centre_x, 12);
  EXPECT_EQ(z3.centre_y, (6 * 5 + 9) / 6);
  EXPECT_EQ(z3.unit_counts[2], 9u) << "the census keeps its counters";
  const MAP_ZONE& z5 = g_map_zones[5];
  EXPECT_EQ(z5.valid, 0u);
  // A zone without cells gets the middle of the map as its centre, 40 / 2 and 30 / 2.
  EXPECT_EQ(z5.centre_x, 20);
  EXPECT_EQ(z5.centre_y, 15);
  EXPECT_EQ(z5.max_x, 0);
  const MAP_ZONE& z0 = g_map_zones[0];
  // Zone 0 is valid even with a cell count of 0, and its box is the whole interior, so the four
  // outermost columns and rows are left out.
  EXPECT_EQ(z0.valid, 1u);
  EXPECT_EQ(z0.cell_count, 0u);
  EXPECT_EQ(z0.min_x, 4);
  EXPECT_EQ(z0.max_x, 35);
  EXPECT_EQ(z0.max_y, 25);
  EXPECT_EQ(g_map_zones[64].valid, 0u);
  // Numbers past the last zone share record 64, which stays invalid, so a lookup with a bad number
  // still gives a usable pointer.
  EXPECT_EQ(map_zone(200), &g_map_zones[64]);
}

TEST_F(Zones, PicksOfEmptyPairsAndZoneZero) {
  compute_all();
  int x = -1, y = -1;
  uint32_t before = random_sync_state();
  EXPECT_EQ(pick_zone_cell_open(ZONE_PAIR{7, 8}, &x, &y), 0);
  EXPECT_EQ(pick_zone_cell_open_more(ZONE_PAIR{7, 8}, &x, &y), 0);
  EXPECT_EQ(pick_zone_cell_open(ZONE_PAIR{200, 64}, &x, &y), 0);
  EXPECT_EQ(steps_since(before), 0) << "two empty zones draw nothing";
  // Zone 0 counts no cells: the plain picks fail at once, the "more" picks try once.
  EXPECT_EQ(pick_zone_cell_walkable(ZONE_PAIR{0, 0}, &x, &y, 0), 0);
  EXPECT_EQ(pick_zone_cell_passable(ZONE_PAIR{0, 0}, &x, &y, 0, 1), 0);
  EXPECT_EQ(steps_since(before), 0);
  EXPECT_EQ(pick_zone_cell_open_more(ZONE_PAIR{0, 0}, &x, &y), 1);
  EXPECT_EQ(steps_since(before), 3) << "the zone, x and y";
  EXPECT_TRUE(map_cell_interior(x, y));
  // Every cell refused: the one try is used up.
  for (int cy = 0; cy < 30; ++cy)
    for (int cx = 0; cx < 40; ++cx) flags(cx, cy) |= CELL_IMPASSABLE;
  before = random_sync_state();
  // The single try still costs its three steps although the cell is then refused, so a failed pick
  // can move the generator on.
  EXPECT_EQ(pick_zone_cell_passable_more(ZONE_PAIR{0, 0}, &x, &y, 0, 1), 0);
  EXPECT_EQ(steps_since(before), 3);
}

TEST_F(Zones, EmptyAndFullZonePicksOnlyInTheFullOne) {
  for (int y = 10; y < 14; ++y)
    for (int x = 20; x < 26; ++x) set_zone(x, y, 3);
  compute_all();
  for (int k = 0; k < 200; ++k) {
    int x = -1, y = -1;
    // The order of the pair alternates, so the empty zone is met in both places.
    ASSERT_EQ(pick_zone_cell_open(k % 2 ? ZONE_PAIR{5, 3} : ZONE_PAIR{3, 5}, &x, &y), 1);
    ASSERT_EQ(cell_zone(x, y), 3) << x << "," << y;
  }
}

TEST_F(Zones, ThinDiagonalZoneRedrawsUntilItHitsAndTestsOnlyThen) {
  // Fifteen cells lie in a box of 15 by 15, so a draw from the box hits the zone about once in 15
  // times. A pick that gave up after one miss would soon fail the 300 rounds below.
  for (int i = 0; i < 15; ++i) set_zone(8 + i, 6 + i, 9);
  flags(10, 8) |= CELL_IMPASSABLE;
  compute_all();
  EXPECT_EQ(g_map_zones[9].min_x, 8);
  EXPECT_EQ(g_map_zones[9].max_y, 20);
  std::set<std::pair<int, int>> seen;
  for (int k = 0; k < 300; ++k) {
    int x = -1, y = -1;
    ASSERT_EQ(pick_zone_cell_walkable(ZONE_PAIR{9, 9}, &x, &y, 0), 1);
    ASSERT_EQ(x - y, 2) << "on the diagonal";
    ASSERT_FALSE(x == 10 && y == 8) << "the impassable cell is never answered";
    seen.insert({x, y});
  }
  // Fourteen cells remain once the impassable one is left out; more than ten different answers
  // show that the picks spread along the diagonal.
  EXPECT_GT(seen.size(), 10u);
}

TEST_F(Zones, CappedPicksEnd) {
  // Zone 0 is valid but every interior cell belongs to zone 2: no cell of zone 0 can be drawn.
  for (int y = 4; y < 26; ++y)
    for (int x = 4; x < 36; ++x) set_zone(x, y, 2);
  compute_all();
  int x = -1, y = -1;
  EXPECT_EQ(pick_zone_cell_open_more(ZONE_PAIR{0, 0}, &x, &y), 0);
  // A zone record of a saved game whose box lies off the map.
  g_map_zones[6] = MAP_ZONE{1, 0, 0, 300, 300, 400, 400, 5, {}};
  // The record claims cells, but no draw from its box can land on the map, so the pick has to stop
  // by itself and answer 0.
  EXPECT_EQ(pick_zone_cell_open(ZONE_PAIR{6, 6}, &x, &y), 0);
}

TEST_F(Zones, PickNearACell) {
  int x = -1, y = -1;
  uint32_t before = random_sync_state();
  // With a reach of 0 the only candidate is the starting cell, yet both coordinates are still
  // drawn, hence two steps.
  pick_cell_near(10, 12, 0, 99, &x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 12);
  EXPECT_EQ(steps_since(before), 2);
  before = random_sync_state();
  // A reach of 2 from (1, 1) ends at 3, while the interior starts at 4. The starting cell is
  // handed back without a draw.
  pick_cell_near(1, 1, 2, 0, &x, &y);   // no interior cell within reach
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(steps_since(before), 0);
  for (int k = 0; k < 100; ++k) {
    // The square around (5, 5) runs from 2 to 8 and so overlaps the border at 2 and 3; those cells
    // must not be answered.
    pick_cell_near(5, 5, 3, 0, &x, &y);
    ASSERT_TRUE(map_cell_interior(x, y));
    ASSERT_LE(std::abs(x - 5), 3);
    ASSERT_LE(std::abs(y - 5), 3);
  }
  pick_cell_near(20, 15, 1000000, 0, &x, &y);   // ends, whatever it finds
}

TEST_F(Zones, UnitsOfFriendsAndEnemiesInAPair) {
  uint16_t ally[13], enemy[13];
  memcpy(ally, g_ally_masks, sizeof ally);
  memcpy(enemy, g_enemy_masks, sizeof enemy);
  // Bits stand for players: 0x5 makes players 0 and 2 friends of player 0, and 0x2 makes player 1
  // the enemy. The census rows filled next use the same player numbers.
  g_ally_masks[0] = 0x5, g_enemy_masks[0] = 0x2;
  g_census_zone_counts[2][4] = 1;   // an ally in zone 4
  g_census_zone_counts[1][6] = 3;   // the enemy in zone 6
  const struct {
    ZONE_PAIR pair;
    int mode, answer;
  } cases[] = {
      {{4, 5}, 1, 1}, {{5, 7}, 1, 0}, {{6, 6}, 1, 0},   // friends wanted
      {{6, 9}, 2, 0}, {{4, 5}, 2, 1},                   // no enemies wanted
      {{6, 6}, 0, 1}, {{64, 200}, 1, 0},                // neither; zones past 63 count nothing
  };
  for (const auto& c : cases)
    EXPECT_EQ(zone_pair_has_units(c.pair, c.mode, 0, 1, 2), c.answer) << int(c.pair.a) << "," << int(c.pair.b) << " mode " << c.mode;
  EXPECT_EQ(zone_pair_has_units(ZONE_PAIR{4, 4}, 1, 77, 1, 2), 0) << "a player past the table has no allies";
  // The masks are shared with other tests. The checks above are all EXPECT, which do not leave the
  // function, so this restore is reached even after a failure.
  memcpy(g_ally_masks, ally, sizeof ally);
  memcpy(g_enemy_masks, enemy, sizeof enemy);
}

TEST_F(Zones, EntryPointTakesTheZoneOfItsPoint) {
  set_zone(10, 10, 7);
  ENTRY_POINT entry{3, 15, 8, 10, 10, 0xFFFF, 0, {0, 0}};
  set_object_zone(&entry);
  EXPECT_EQ(entry.zone, 7);
  EXPECT_EQ(entry.count, 8);
  EXPECT_EQ(entry.spare, 0u);
  EXPECT_EQ(entry.trailing[0], 4);
  EXPECT_EQ(entry.trailing[1], 12);
  // Column 2 is in the border, so the point has no zone and its count of 8 is set to 0.
  ENTRY_POINT outside{3, 15, 8, 2, 10, 0, 0, {0, 0}};
  set_object_zone(&outside);
  EXPECT_EQ(outside.zone, 0);
  EXPECT_EQ(outside.count, 0);
}

TEST_F(Zones, MissionPointsInZonesAndTheirBuildings) {
  set_zone(10, 10, 3);
  set_zone(12, 10, 4);
  g_mission_points[5] = {10, 10};
  g_mission_points[8] = {12, 10};
  g_mission_points[9] = {-5, 300};   // off the map: no zone, no building
  // The search starts after the given index, so -1 begins at point 0 and passing each answer back
  // walks through all matches. A point in either zone of the pair matches.
  EXPECT_EQ(next_mission_point_in_zones(ZONE_PAIR{3, 4}, -1), 5);
  EXPECT_EQ(next_mission_point_in_zones(ZONE_PAIR{3, 4}, 5), 8);
  EXPECT_EQ(next_mission_point_in_zones(ZONE_PAIR{3, 4}, 8), -1);
  EXPECT_EQ(next_mission_point_in_zones(ZONE_PAIR{0, 4}, 99), -1);
  EXPECT_EQ(next_mission_point_in_zones(ZONE_PAIR{0, 0}, -1), 0) << "an unset point is a border cell of zone 0";
  // Point 9 is off the map and is passed over; point 10 is unset and so counts as zone 0.
  EXPECT_EQ(next_mission_point_in_zones(ZONE_PAIR{0, 0}, 8), 10);
  EXPECT_EQ(point_building_destroyed(0), 1);
  EXPECT_EQ(point_building_destroyed(5), 1) << "no building there";
  EXPECT_EQ(point_building_destroyed(9), 1);
  EXPECT_EQ(point_building_destroyed(100), 1);
}

}  // namespace
