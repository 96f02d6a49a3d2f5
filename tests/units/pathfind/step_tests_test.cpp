// The movers' step tests: map flags, mines, the diagonal corners and both layers.
#include <gtest/gtest.h>

#include <cctype>

#include "tests/units/pathfind/path_fixture.h"

namespace {

using path_fixture::PathTest;

// The values index the second dimension of the table in run_test, so PLANS must stay 0 and UNITS
// 1.
enum Version { PLANS, UNITS };

// What a case puts on the cells around P = (10, 10), before the test of the step d.
struct CellSet {
  int dx, dy;                 // from P
  // Replaces the cell's whole flag word. The low four bits are the blocked quarters: 1 and 2 are
  // the west and east quarters of the north half, 4 and 8 those of the south half.
  uint32_t flags;
  // The low nibble holds the planned quarters in the same bit order, the high nibble one bit per
  // side for a soldier's plan. 0x21 is side 1 on quarter 0; a vehicle's plan sets all four high
  // bits, as in 0xF3, so a tank can't take it for an enemy soldier's.
  uint8_t planning;
  // Eight counters of four bits: the low half counts per quarter, the high half per side. In
  // 0x00100001 quarter 0 is counted once and so is side 1, an enemy a tank may pass; 0x00010001
  // counts side 0 instead and stops it.
  uint32_t occupancy;
};

// One row of the table: the map around P, who steps which way, and the answer the step test must
// give. An empty cell list leaves the map as SetUp made it.
struct StepCase {
  const char* name;
  int mover;
  Version version;
  // Off, neither planning nor occupancy is read, so only the map flags and mines can refuse the
  // step.
  bool layers;
  int d;
  std::vector<CellSet> cells;
  int expected;
};

// They also pick the row in run_test, whose order is truck, tank, soldier.
constexpr int TRUCK = PATH_MOVER_TRUCK, TANK = PATH_MOVER_TANK, SOLDIER = PATH_MOVER_SOLDIER;
// Above the shift there is one bit per side that knows the mine, bit 0 for side 0. A mine with
// none of these bits set stops nobody in the table.
constexpr uint32_t MINE_SIDE0 = CELL_MINE | (1u << CELL_MINE_KNOWN_SHIFT);
constexpr uint32_t MINE_SIDE1 = CELL_MINE | (2u << CELL_MINE_KNOWN_SHIFT);

// Owner player 0 of side 0; side 1 is its enemy, side 2 its ally.
const StepCase kCases[] = {
    {"free", TRUCK, PLANS, true, 0, {}, 1},
    {"one blocked quarter stops a truck", TRUCK, PLANS, false, 0, {{1, 0, 0x8, 0, 0}}, 0},
    {"one blocked quarter stops a tank", TANK, PLANS, false, 0, {{1, 0, 0x8, 0, 0}}, 0},
    {"bit 14 stops a truck", TRUCK, PLANS, false, 0, {{1, 0, CELL_IMPASSABLE, 0, 0}}, 0},
    {"bit 14 does not stop a tank", TANK, PLANS, false, 0, {{1, 0, CELL_IMPASSABLE, 0, 0}}, 1},
    {"bit 14 stops a soldier", SOLDIER, PLANS, false, 0, {{1, 0, CELL_IMPASSABLE, 0, 0}}, 0},
    {"a known mine stops a truck", TRUCK, PLANS, false, 2, {{0, 1, MINE_SIDE0, 0, 0}}, 0},
    {"a known mine stops a tank", TANK, UNITS, false, 2, {{0, 1, MINE_SIDE0, 0, 0}}, 0},
    {"a mine is nothing to a soldier", SOLDIER, PLANS, false, 2, {{0, 1, MINE_SIDE0, 0, 0}}, 1},
    {"a mine only the enemy knows", TRUCK, PLANS, false, 2, {{0, 1, MINE_SIDE1, 0, 0}}, 1},
    {"an unknown mine", TANK, PLANS, false, 2, {{0, 1, CELL_MINE, 0, 0}}, 1},
    // Diagonal 1 (+1, +1): A = (11, 10) corner 4, B = (10, 11) corner 2.
    {"A's corner blocked", TRUCK, PLANS, false, 1, {{1, 0, 0x4, 0, 0}}, 0},
    {"B's corner blocked", TANK, PLANS, false, 1, {{0, 1, 0x2, 0, 0}}, 0},
    {"A blocked off the corner", TRUCK, PLANS, false, 1, {{1, 0, 0xB, 0, 0}}, 1},
    {"B blocked off the corner", TANK, PLANS, false, 1, {{0, 1, 0xD, 0, 0}}, 1},
    {"diagonal 5: A's corner 2", TRUCK, PLANS, false, 5, {{-1, 0, 0x2, 0, 0}}, 0},
    {"diagonal 5: B's corner 4", TRUCK, PLANS, false, 5, {{0, -1, 0x4, 0, 0}}, 0},
    {"diagonal 3: A's corner 8", TRUCK, PLANS, false, 3, {{-1, 0, 0x8, 0, 0}}, 0},
    {"diagonal 7: B's corner 8", TRUCK, PLANS, false, 7, {{0, -1, 0x8, 0, 0}}, 0},
    {"no corner test for a soldier", SOLDIER, PLANS, false, 1, {{1, 0, 0x4, 0, 0}, {0, 1, 0x2, 0, 0}}, 1},
    // Planning layer.
    {"a plan with the layers off", TRUCK, PLANS, false, 0, {{1, 0, 0, 0x11, 0}}, 1},
    {"any plan stops a truck", TRUCK, PLANS, true, 0, {{1, 0, 0, 0x21, 0}}, 0},
    {"the units version reads no plan", TRUCK, UNITS, true, 0, {{1, 0, 0, 0xFF, 0}}, 1},
    {"a tank plans over an enemy soldier", TANK, PLANS, true, 0, {{1, 0, 0, 0x21, 0}}, 1},
    {"not over a friend", TANK, PLANS, true, 0, {{1, 0, 0, 0x11, 0}}, 0},
    {"not over an ally", TANK, PLANS, true, 0, {{1, 0, 0, 0x41, 0}}, 0},
    {"not over a vehicle's plan", TANK, PLANS, true, 0, {{1, 0, 0, 0xF3, 0}}, 0},
    {"A's plan on the corner", TRUCK, PLANS, true, 1, {{1, 0, 0, 0x04, 0}}, 0},
    {"A's plan off the corner", TRUCK, PLANS, true, 1, {{1, 0, 0, 0xFB, 0}}, 1},
    {"tank: an enemy soldier's plan on A's corner", TANK, PLANS, true, 1, {{1, 0, 0, 0x24, 0}}, 1},
    {"tank: a vehicle's plan on B's corner", TANK, PLANS, true, 1, {{0, 1, 0, 0xF2, 0}}, 0},
    {"tank: a vehicle's plan off B's corner", TANK, PLANS, true, 1, {{0, 1, 0, 0xF4, 0}}, 1},
    // Occupancy layer.
    {"a quarter counted stops a truck", TRUCK, UNITS, true, 0, {{1, 0, 0, 0, 0x00001000}}, 0},
    {"side counters alone do not", TRUCK, UNITS, true, 0, {{1, 0, 0, 0, 0x11110000}}, 1},
    {"the plans version reads no unit", TRUCK, PLANS, true, 0, {{1, 0, 0, 0, 0xFFFFFFFF}}, 1},
    {"a units test with the layers off", TRUCK, UNITS, false, 0, {{1, 0, 0, 0, 0xFFFFFFFF}}, 1},
    {"a tank passes an enemy soldier", TANK, UNITS, true, 0, {{1, 0, 0, 0, 0x00100001}}, 1},
    {"not a unit that blocks its side", TANK, UNITS, true, 0, {{1, 0, 0, 0, 0x00010001}}, 0},
    {"A's counter on the corner", TRUCK, UNITS, true, 1, {{1, 0, 0, 0, 0x00000100}}, 0},
    {"A's counter off the corner", TRUCK, UNITS, true, 1, {{1, 0, 0, 0, 0x0000F0FF}}, 1},
    {"tank: a blocking unit on B's corner", TANK, UNITS, true, 1, {{0, 1, 0, 0, 0x00010010}}, 0},
    {"tank: an enemy soldier on B's corner", TANK, UNITS, true, 1, {{0, 1, 0, 0, 0x00100010}}, 1},
    {"tank: a blocking unit off B's corner", TANK, UNITS, true, 1, {{0, 1, 0, 0, 0x00011101}}, 1},
    // Soldier: quarter to quarter.
    {"soldier: one quarter of Q's near side", SOLDIER, PLANS, false, 0, {{1, 0, 0x1, 0, 0}}, 1},
    {"soldier: Q's near side taken", SOLDIER, PLANS, false, 0, {{1, 0, 0x5, 0, 0}}, 0},
    {"soldier: Q's far side taken", SOLDIER, PLANS, false, 0, {{1, 0, 0xA, 0, 0}}, 1},
    {"soldier: P's far side taken", SOLDIER, PLANS, false, 0, {{0, 0, 0xA, 0, 0}}, 0},
    {"soldier: P's near side taken", SOLDIER, PLANS, false, 0, {{0, 0, 0x5, 0, 0}}, 1},
    {"soldier: diagonal corner quarter of Q", SOLDIER, PLANS, false, 1, {{1, 1, 0x1, 0, 0}}, 0},
    {"soldier: diagonal, Q's other quarters", SOLDIER, PLANS, false, 1, {{1, 1, 0xE, 0, 0}}, 1},
    {"soldier: planned quarters", SOLDIER, PLANS, true, 4, {{-1, 0, 0, 0x1A, 0}}, 0},
    {"soldier: planned quarters, layers off", SOLDIER, PLANS, false, 4, {{-1, 0, 0, 0x1A, 0}}, 1},
    {"soldier: counted quarters", SOLDIER, UNITS, true, 6, {{0, -1, 0, 0, 0x0000FF00}}, 0},
    {"soldier: one counted quarter", SOLDIER, UNITS, true, 6, {{0, -1, 0, 0, 0x00000F00}}, 1},
    {"soldier: side counters are no quarter", SOLDIER, UNITS, true, 6, {{0, -1, 0, 0, 0xFFFF0000}}, 1},
};

class StepTests : public PathTest, public ::testing::WithParamInterface<StepCase> {};

// Calls the mover's own test directly, without the context's dispatch, so that Table can compare
// the two. The mover and version are used as indices unchecked.
int run_test(int mover, Version v, int x0, int y0, int x1, int y1, int d) {
  static int (*const kTests[3][2])(int, int, int, int, int) = {
      {truck_test_plans, truck_test_units}, {tank_test_plans, tank_test_units}, {soldier_test_plans, soldier_test_units}};
  return kTests[mover][v](x0, y0, x1, y1, d);
}

// The direct call and the dispatch both read the global context, so the mover, owner, start and
// layers have to be set before either runs.
TEST_P(StepTests, Table) {
  const StepCase& c = GetParam();
  for (const CellSet& s : c.cells) {
    int i = map_cell_index(10 + s.dx, 10 + s.dy);
    // All three words are overwritten, not merged, so a case that listed a cell twice would keep
    // only the last entry.
    g_map.flags[i] = s.flags;
    g_map.planning[i] = s.planning;
    g_map.occupancy[i] = s.occupancy;
  }
  use(c.mover, 0);
  // The start lies far from P and its neighbours, because a soldier's own quarter is ignored in
  // its start cell and would change the soldier cases.
  path_context_set_start(c.mover, 30, 30, 0);
  g_path_context.layers = c.layers;
  // Even directions are straight and odd ones diagonal, with y growing southwards: 1 is (+1, +1)
  // and 5 is (-1, -1). The test gets both the target cell and d, and the two must agree.
  static constexpr int DX[8] = {1, 1, 0, -1, -1, -1, 0, 1}, DY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  EXPECT_EQ(run_test(c.mover, c.version, 10, 10, 10 + DX[c.d], 10 + DY[c.d], c.d), c.expected);
  // The context's dispatch gives the same answer.
  int (*dispatch)(int, int, int, int, int) = c.version == PLANS ? path_test_plans : path_test_units;
  EXPECT_EQ(dispatch(10, 10, 10 + DX[c.d], 10 + DY[c.d], c.d), c.expected);
}

// Test names may hold only letters, digits and underscores, so "A's corner blocked" becomes
// A_s_corner_blocked. Case names must still differ after this, or the names collide.
INSTANTIATE_TEST_SUITE_P(Movers, StepTests, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  // The cast matters because isalnum is undefined for negative char values.
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum((unsigned char)*p) ? *p : '_';
  return name;
});

// The soldier's own quarter of its start cell does not count as taken; elsewhere it does.
TEST_F(PathTest, SoldierIgnoresItsOwnQuarterOnlyInItsStartCell) {
  use(PATH_MOVER_SOLDIER, 0);
  g_path_context.layers = true;
  // The low nibble 8 is quarter 3 and the high nibble 1 is side 0. With the blocked quarter 1 set
  // below, 8 | 2 = 0xA takes the whole east side, by which direction 0 leaves the cell.
  g_map.planning[map_cell_index(10, 10)] = 0x18;   // east side: its own plan on quarter 3 ...
  flags(10, 10) = 0x2;                             // ... and a blocked quarter 1
  path_context_set_start(PATH_MOVER_SOLDIER, 10, 10, 3);
  // Quarter 3 is the soldier's own, so only 0x2 of the east side counts and one quarter is open.
  EXPECT_EQ(soldier_test_plans(10, 10, 11, 10, 0), 1);
  path_context_set_start(PATH_MOVER_SOLDIER, 10, 10, 1);   // its quarter is the blocked one
  // The exemption covers blocked map quarters as well as plans: without quarter 1 only 0x8 is
  // left.
  EXPECT_EQ(soldier_test_plans(10, 10, 11, 10, 0), 1);
  path_context_set_start(PATH_MOVER_SOLDIER, 12, 12, 3);
  // With the start elsewhere nothing is exempt, and the full 0xA closes the side.
  EXPECT_EQ(soldier_test_plans(10, 10, 11, 10, 0), 0);
  // Entering its start cell from the east: the east side's counters.
  g_map.occupancy[map_cell_index(12, 12)] = 0xF0F0;   // quarters 1 and 3
  path_context_set_start(PATH_MOVER_SOLDIER, 12, 12, 3);
  // Quarter 3 is dropped as a whole whatever its count: it holds 15 here, so taking one unit off
  // would still leave it taken.
  EXPECT_EQ(soldier_test_units(13, 12, 12, 12, 4), 1);
  path_context_set_start(PATH_MOVER_SOLDIER, 12, 12, 0);
  // Quarter 0 is on the west side, so exempting it opens nothing on the east.
  EXPECT_EQ(soldier_test_units(13, 12, 12, 12, 4), 0);
}

// Coordinates run from 0 to 255 on both axes, and both ends of a step must be on the grid: the
// last call is refused for its origin, the others for their target.
TEST_F(PathTest, CellsOffTheGridAreBlocked) {
  for (int mover : {TRUCK, TANK, SOLDIER}) {
    use(mover, 0);
    EXPECT_EQ(path_test_plans(255, 10, 256, 10, 0), 0) << mover;
    EXPECT_EQ(path_test_units(0, 0, -1, -1, 5), 0) << mover;
    EXPECT_EQ(path_test_plans(10, 255, 10, 256, 2), 0) << mover;
    EXPECT_EQ(path_test_plans(-1, 10, 0, 10, 0), 0) << mover;
  }
}

// The masks come from the owner's record as it stands; a bad owner plans as nobody.
TEST_F(PathTest, OwnerMasks) {
  path_context_set_owner(1);
  // Player 1 is on side 1, hence bit 1 above the shift, the same bit MINE_SIDE1 uses.
  EXPECT_EQ(g_path_context.mine_sides, 2u << CELL_MINE_KNOWN_SHIFT);
  EXPECT_EQ(g_path_context.occupancy_mask, g_players[1].vehicle_mask);
  EXPECT_EQ(g_path_context.planning_mask, g_players[1].soldier_mask);
  // 200 is no player's index, so the neutral owner is put in its place.
  path_context_set_owner(200);
  EXPECT_EQ(g_path_context.owner, PLAYER_NEUTRAL);
  // No side's bit is set, so no mine counts as known to this owner.
  EXPECT_EQ(g_path_context.mine_sides, 0u);
  // The mask spans the side counters of all four sides, leaving no side whose soldiers count as an
  // enemy to drive over.
  EXPECT_EQ(g_path_context.occupancy_mask, 0xFFFF0000u);
}

}  // namespace
