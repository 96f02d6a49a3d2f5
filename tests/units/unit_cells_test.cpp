// The cell tests against cell flags, counters, believed mines and masks; standing by class;
// the cell kill and its victims; the search for cover.
#include <gtest/gtest.h>

#include <vector>

#include "units/unit_occupancy.h"
#include "units_fixture.h"
#include "world/map/unit_collections.h"

namespace units_test {
namespace {

class Cells : public UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    map_init_cells();
    g_players[0].vehicle_mask = 0x0F0F0000u;   // side counters 0 and 2 close cells to it
  }
  // Overwrites all three layers of the cell, so a case inherits nothing from the one before it.
  static void set(int x, int y, uint32_t flags, uint32_t occupancy, uint8_t building = 0) {
    g_map.flags[map_cell_index(x, y)] = flags;
    g_map.occupancy[map_cell_index(x, y)] = occupancy;
    g_map.buildings[map_cell_index(x, y)] = building;
  }
};

TEST_F(Cells, EveryTestAgainstFlagsCountersMinesAndMasks) {
  // The mines a side believes in start at bit 20, one bit per side: side 0 has bit 20 and side 1
  // has bit 21. The tests ask for side 0, so kMine1 must not stop it even with CELL_MINE set.
  constexpr uint32_t kMine0 = 1u << 20, kMine1 = 2u << 20;
  const struct {
    const char* name;
    uint32_t flags, occupancy;
    uint8_t building;
    // passable, free and passable, mode 0, mode 1, enterable whole, enterable, not walled,
    // free quarter, free for quarter 0, free for a drop on quarter 0
    int expected[10];
  } cases[] = {
      {"clean", 0, 0, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"quarter 0 blocked", 0x1, 0, 0, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
      {"quarter 1 blocked", 0x2, 0, 0, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1}},
      {"all quarters blocked", 0xF, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"impassable", CELL_IMPASSABLE, 0, 0, {0, 0, 1, 0, 0, 1, 0, 0, 0, 0}},
      {"a mine its side knows", kMine0, 0, 0, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1}},
      {"a mine only side 1 knows", kMine1 | CELL_MINE, 0, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"quarter 0 counted", 0, 0x1, 0, {1, 0, 1, 1, 0, 1, 1, 1, 0, 0}},
      {"quarter 3 counted", 0, 0x1000, 0, {1, 0, 1, 1, 0, 1, 1, 1, 1, 1}},
      {"every quarter counted", 0, 0xF111, 0, {1, 0, 1, 1, 0, 1, 1, 0, 0, 0}},
      {"counted and blocked", 0x3, 0x1100, 0, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
      {"blocking side 1 only", 0, 0x00100000, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"blocking side 0", 0, 0x00010000, 0, {1, 1, 1, 1, 1, 0, 1, 1, 1, 1}},
      {"a pontoon", CELL_PONTOON, 0, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
      {"a building", 0, 0, 40, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set(10, 10, c.flags, c.occupancy, c.building);
    // Must keep the order of the columns in expected. The last argument of cell_enterable_by asks
    // for the whole cell when 1: one counted quarter then refuses entry, while a blocking side
    // refuses it only when 0. The final 1 of the last two tests selects quarter 0, so a block on
    // quarter 1 doesn't matter to them.
    const int got[10] = {cell_passable_for(10, 10, 0),      cell_free_and_passable_for(10, 10, 0),
                         cell_passable_in_mode(10, 10, 0, 0), cell_passable_in_mode(10, 10, 0, 1),
                         cell_enterable_by(10, 10, 0, 1),   cell_enterable_by(10, 10, 0, 0),
                         cell_not_walled(10, 10),           cell_has_free_quarter(10, 10),
                         cell_free_for(10, 10, 1),          cell_free_for_drop(10, 10, 1)};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(got[k], c.expected[k]) << "test " << k;
  }
  // Off the map every test answers 0.
  for (const auto& at : {std::pair{-1, 0}, std::pair{32, 5}, std::pair{0, 32}, std::pair{5, -300}}) {
    const int x = at.first, y = at.second;
    SCOPED_TRACE(testing::Message() << x << ", " << y);
    // The answers are OR-ed together, so a single test answering 1 off the map fails the check.
    // The map is 32 cells wide and high, which makes 32 the first coordinate outside it.
    EXPECT_EQ(cell_passable_for(x, y, 0) | cell_free_and_passable_for(x, y, 0) | cell_passable_in_mode(x, y, 0, 0) |
                  cell_enterable_by(x, y, 0, 0) | cell_not_walled(x, y) | cell_has_free_quarter(x, y) |
                  cell_free_for(x, y, 1) | cell_free_for_drop(x, y, 1) | can_stand_on_cell(x, y, 0, &desc_),
              0);
  }
}

TEST_F(Cells, StandingByClass) {
  // The class comes from the flag bits set below, not from the name. The soldier gets no bit and
  // so falls under the rule for all other kinds.
  TEST_DESC para("p"), fixed("s"), wheels("v"), tracks("w"), soldier("g");
  para.flags |= PARA_DESC_CLASS_BIT;
  fixed.flags |= STATIC_DESC_CLASS_BIT;
  wheels.flags |= VEHICLE_DESC_CLASS_BIT;
  tracks.flags |= VEHICLE_DESC_CLASS_BIT;
  tracks.mech = 1;   // needs whole cells
  // Must keep the order of the columns in expected.
  const UNIT_DESC* kinds[] = {&para, &fixed, &wheels, &tracks, &soldier};
  const struct {
    const char* name;
    uint32_t flags, occupancy;
    uint8_t building;
    int expected[5];   // para, static, vehicle, whole-cell vehicle, other
  } cases[] = {
      {"clean", 0, 0, 0, {1, 1, 1, 1, 1}},
      {"a pontoon", CELL_PONTOON, 0, 0, {0, 1, 1, 1, 1}},
      {"a building", 0, 0, 40, {0, 1, 1, 1, 1}},
      {"a quarter counted", 0, 0x10, 0, {1, 1, 1, 0, 0}},
      {"a blocking enemy", 0, 0x00010000, 0, {1, 1, 0, 1, 1}},
      {"impassable", CELL_IMPASSABLE, 0, 0, {0, 0, 1, 0, 0}},
      {"a known mine", 1u << 20, 0, 0, {1, 1, 0, 0, 0}},
      {"a quarter blocked", 0x4, 0, 0, {1, 1, 0, 0, 0}},
      {"every quarter taken", 0x3, 0x1100, 0, {0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set(10, 10, c.flags, c.occupancy, c.building);
    // The two vehicles differ just as the two forms of cell_enterable_by do: a counted quarter
    // stops the tracks but not the wheels, and a blocking enemy stops the wheels but not the
    // tracks.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(can_stand_on_cell(10, 10, 0, kinds[k]), c.expected[k]) << "kind " << k;
  }
  // The interior: 4 .. width - 5.
  for (const auto& at : {std::pair{3, 0}, std::pair{4, 1}, std::pair{27, 1}, std::pair{28, 0}}) {
    SCOPED_TRACE(at.first);
    // With a width of 32 the interior is 4 to 27, and it binds the static and para classes too.
    // The other coordinate is 10 each time, so (10, 10), still filled by the last case, is not
    // probed.
    for (const UNIT_DESC* d : kinds) {
      EXPECT_EQ(can_stand_on_cell(at.first, 10, 0, d), at.second);
      EXPECT_EQ(can_stand_on_cell(10, at.first, 0, d), at.second);
    }
  }
  EXPECT_EQ(can_stand_on_cell(10, 10, 0, nullptr), 0);
}

TEST_F(Cells, KillingACellTakesItsVictimsFirst) {
  // Registered on (6, 7) but already 8 pixels into (6, 6).
  TEST_UNIT* sliding = make(1, 6, 7);
  // Offsets are in 1/256 pixel. The unit starts at 16 pixels, the middle of its cell, and 16 - 24
  // = -8 puts it 8 pixels over the border while its registered cell stays (6, 7). The kill
  // therefore has to look at neighbouring cells and judge by position.
  sliding->offset_y = int16_t(sliding->offset_y - 24 * 256);
  TEST_UNIT* stays = make(1, 6, 7);
  TEST_UNIT* on = make(2, 6, 6);
  TEST_UNIT* also = make(2, 6, 6);
  // Gives the query in the death callback something to find; it is too far away to be a victim.
  TEST_UNIT* far = make(1, 20, 20);
  // The first death runs another area query, overwriting the chain being walked.
  int deaths = 0;
  // The callback replaces the result of the area query that found the victims. A kill that went on
  // following that chain would lose the remaining ones, so it has to collect them before the first
  // death.
  for (TEST_UNIT* u : {sliding, on, also}) u->on_death = [&](TEST_UNIT*) {
    ++deaths;
    EXPECT_NE(units_near_cell(20, 20, 5), nullptr);
  };
  // The fourth argument is remove. With 0 the dead stay in the unit table as wrecks, and the last
  // argument reaches them as last_damage.
  kill_units_on_cell(6, 6, 4, 0, 2);
  EXPECT_EQ(deaths, 3);
  // The flags are AND-ed, so the dead bit must be set in all three units.
  EXPECT_TRUE(sliding->flags & on->flags & also->flags & UF_DEAD);
  EXPECT_FALSE(stays->flags & UF_DEAD) << "elsewhere on the neighbour";
  EXPECT_FALSE(far->flags & UF_DEAD);
  EXPECT_EQ(on->last_damage, 2);

  // With remove every unit standing there is deleted, wrecks too.
  const UNIT_ID ids[] = {sliding->id, on->id, also->id};
  // A living unit among the wrecks: remove must delete it as well.
  TEST_UNIT* late = make(1, 6, 6);
  const UNIT_ID late_id = late->id;
  kill_units_on_cell(6, 6, 4, 1, 2);
  for (UNIT_ID id : ids) EXPECT_EQ(unit_by_id(id), nullptr);
  EXPECT_EQ(unit_by_id(late_id), nullptr);
  EXPECT_EQ(unit_by_id(stays->id), stays);
  // The deleted units must also be unlinked from the cell, or its head id would name a unit that
  // no longer exists.
  EXPECT_EQ(g_map.unit_ids[map_cell_index(6, 6)], 0);
  kill_units_on_cell(-1, 300, 4, 1, 2);
}

TEST_F(Cells, AUnitsZoneIsThatOfItsCell) {
  map_init_cells();
  UNIT* u = create_unit(&desc_, 0);
  u->cell_x = 9, u->cell_y = 12;
  // Sets all the bits around the zone too, so the word is 0xFFFFFFFF. Without a mask the shift
  // would give 255 instead of 63.
  g_map.flags[map_cell_index(9, 12)] = (63u << CELL_ZONE_SHIFT) | 0xC0FFFFFFu;
  // The neighbour has a zone of its own, so reading the wrong cell would show.
  g_map.flags[map_cell_index(10, 12)] = 5u << CELL_ZONE_SHIFT;
  EXPECT_EQ(unit_cell_zone(u), 63) << "bits 24 to 29 only";
  u->offset_x = int16_t(31 << 8);   // a sub-cell offset does not move it to the next cell
  g_map.flags[map_cell_index(9, 12)] = 7u << CELL_ZONE_SHIFT;
  EXPECT_EQ(unit_cell_zone(u), 7);
}

TEST_F(Cells, TheNearestCellThatStopsFire) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> blocking;   // cells with bit 11
    int from_x, from_y, radius;
    int found, x, y;
  } cases[] = {
      {"nearest", {{12, 10}, {10, 13}}, 10, 10, 5, 1, 12, 10},
      {"first in row order on ties", {{8, 10}, {12, 9}}, 10, 10, 5, 1, 12, 9},
      {"its own cell", {{10, 10}, {11, 10}}, 10, 10, 5, 1, 10, 10},
      {"beyond the radius", {{16, 10}}, 10, 10, 5, 0, 0, 0},
      {"clipped to the interior", {{3, 5}, {5, 28}}, 5, 5, 30, 0, 0, 0},
      {"the interior's edge", {{4, 27}}, 5, 5, 30, 1, 4, 27},
      {"none", {}, 10, 10, 5, 0, 0, 0},
      {"a radius beyond any map", {{4, 27}}, 5, 5, INT32_MAX, 1, 4, 27},
      {"a negative radius", {{5, 5}}, 5, 5, INT32_MIN, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    map_init_cells();
    for (const auto& [x, y] : c.blocking) g_map.flags[map_cell_index(x, y)] = CELL_BLOCKS_FIRE;
    // The -7 marks the outputs: when nothing is found they must be left as the caller had them.
    int32_t x = -7, y = -7;
    // Counted by the larger of the two offsets, (8, 10) and (12, 9) are both 2 away from (10, 10),
    // so the lower row wins. The extreme radii check the range arithmetic: 5 + INT32_MAX does not
    // fit in 32 bits, nor does the negation of INT32_MIN, so the radius must be bounded before it
    // is used.
    EXPECT_EQ(find_nearest_blocking_cell(c.from_x, c.from_y, c.radius, &x, &y), c.found);
    EXPECT_EQ(x, c.found ? c.x : -7);
    EXPECT_EQ(y, c.found ? c.y : -7);
  }
  // A blocking cell without a free quarter is no cover.
  map_init_cells();
  // The two nearest candidates, each 1 away, have no free quarter: this one has all four blocked
  // by flags, and (10, 11) has all four counted. The search must pass over them to (13, 10), 3
  // away.
  g_map.flags[map_cell_index(11, 10)] = CELL_BLOCKS_FIRE | 0xF;
  g_map.flags[map_cell_index(13, 10)] = CELL_BLOCKS_FIRE;
  g_map.flags[map_cell_index(10, 11)] = CELL_BLOCKS_FIRE;
  g_map.occupancy[map_cell_index(10, 11)] = 0x1111;
  int32_t x = 0, y = 0;
  EXPECT_EQ(find_nearest_blocking_cell(10, 10, 5, &x, &y), 1);
  EXPECT_EQ(x, 13);
}

}  // namespace
}  // namespace units_test
