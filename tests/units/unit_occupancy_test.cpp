// The occupancy layer: footprints of every direction and mode against a geometric model of
// the cells they cover, marks that come out in any order, the sixteenth mark, spots,
// planning marks, the cell chains and the recount.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "units/unit_occupancy.h"
#include "units_fixture.h"

namespace units_test {
namespace {

// The step from the back cell to the front cell for directions 0 to 7; odd directions are
// diagonal. Direction 8 has no entry because it covers one cell and has no back, so it must be
// handled before these arrays are indexed.
constexpr int DX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int DY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

class Occupancy : public UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    map_init_cells();
  }
  // Eight 4-bit counters: quarters 0 to 3 in the low half, sides 0 to 3 in the high half.
  static uint32_t word(int x, int y) { return g_map.occupancy[map_cell_index(x, y)]; }
  static uint8_t plan(int x, int y) { return g_map.planning[map_cell_index(x, y)]; }
};

// The word a footprint should leave on cell (x, y), from the shape: the whole front (all
// modes but 1) and the whole back (mode 0), and every quarter whose centre lies within
// half a cell of the point between the two cells' centres. Side counters count every
// cell but the diagonal side cells of mode 0.
uint32_t expected_word(int fx, int fy, int d, int mode, int x, int y) {
  if (d == 8) return x == fx && y == fy ? 0x11111111u : 0;
  const int bx = fx - DX[d], by = fy - DY[d];
  // The point between the two cell centres. For direction 0 with the front on (10, 10) the back is
  // (9, 10) and the point is (10.0, 10.5). Quarters 0 and 2 of the front lie within half a cell of
  // it, and so do quarters 1 and 3 of the back.
  const double mx = (fx + bx) / 2.0 + 0.5, my = (fy + by) / 2.0 + 0.5;
  const bool front = x == fx && y == fy, back = x == bx && y == by;
  const bool whole = (front && mode != 1) || (back && mode == 0);
  uint32_t w = 0;
  for (int q = 0; q < 4; ++q) {
    // Bit 0 of q selects the half with the larger x and bit 1 the half with the larger y. Quarter
    // centres differ from the midpoint by odd multiples of 0.25, which doubles hold exactly, so
    // the comparison with 0.5 below is never a close call.
    const double cx = x + 0.25 + 0.5 * (q & 1), cy = y + 0.25 + 0.5 * (q >> 1);
    if (whole || (std::fabs(cx - mx) < 0.5 && std::fabs(cy - my) < 0.5)) w |= 1u << (4 * q);
  }
  if (w && (front || back || mode != 0)) w |= 0x11110000u;
  return w;
}

TEST_F(Occupancy, FootprintsOfEveryDirectionAndModeAndTheirRemoval) {
  constexpr int fx = 10, fy = 10;
  for (int d = 0; d <= 8; ++d)
    for (int mode = 0; mode <= 2; ++mode) {
      SCOPED_TRACE(testing::Message() << "D " << d << " mode " << mode);
      map_init_cells();
      // Other marks on every cell around: a spot of side 1 on quarter (x + y) & 3.
      SPOT others[25];
      // Fills the 5 by 5 block around the front with foreign marks. Removing the footprint must
      // subtract its own share and leave these, so clearing a whole word would be caught.
      for (int k = 0; k < 25; ++k) {
        spot_init(&others[k]);
        spot_set(&others[k], fx - 2 + k % 5, fy - 2 + k / 5, (k % 5 + k / 5) & 3, 2);
      }
      uint32_t before[25];
      for (int k = 0; k < 25; ++k) before[k] = word(fx - 2 + k % 5, fy - 2 + k / 5);
      FOOTPRINT f;
      footprint_init(&f);
      footprint_move(&f, fx, fy, d, mode);
      for (int k = 0; k < 25; ++k) {
        const int x = fx - 2 + k % 5, y = fy - 2 + k / 5;
        // The difference is the footprint's own share. Plain subtraction works because no counter
        // here goes beyond 2, so nothing carries between the 4-bit fields.
        EXPECT_EQ(word(x, y) - before[k], expected_word(fx, fy, d, mode, x, y)) << "cell " << x << ", " << y;
      }
      footprint_unmark(&f);
      for (int k = 0; k < 25; ++k) EXPECT_EQ(word(fx - 2 + k % 5, fy - 2 + k / 5), before[k]);
    }
}

TEST_F(Occupancy, HalvesAndCornersAsListed) {
  // H_back, H_front and the corner quarters of the side cells A and B, by direction.
  const uint8_t back[8] = {0xA, 0x8, 0xC, 0x4, 0x5, 0x1, 0x3, 0x2};
  const uint8_t front[8] = {0x5, 0x1, 0x3, 0x2, 0xA, 0x8, 0xC, 0x4};
  const uint8_t a[8] = {0, 4, 0, 8, 0, 2, 0, 1}, b[8] = {0, 2, 0, 1, 0, 4, 0, 8};
  for (int d = 0; d < 8; ++d) {
    SCOPED_TRACE(d);
    map_init_cells();
    FOOTPRINT f;
    footprint_init(&f);
    footprint_move(&f, 10, 10, d, 1);
    // occupancy_quarter_nibbles spreads the mask over the 4-bit fields, and the AND keeps a count
    // of one in each: 0x5 becomes 0x0101. Mode 1 is used because it marks halves on both cells.
    EXPECT_EQ(word(10, 10), 0x11110000u | (occupancy_quarter_nibbles(front[d]) & 0x1111u));
    EXPECT_EQ(word(10 - DX[d], 10 - DY[d]), 0x11110000u | (occupancy_quarter_nibbles(back[d]) & 0x1111u));
    // Only diagonals touch side cells. A has the front's x and the back's y, B the reverse. For
    // direction 1 these are (10, 9) and (9, 10), each losing the one quarter nearest the middle.
    if (d & 1) {
      EXPECT_EQ(word(10, 10 - DY[d]), 0x11110000u | (occupancy_quarter_nibbles(a[d]) & 0x1111u));
      EXPECT_EQ(word(10 - DX[d], 10), 0x11110000u | (occupancy_quarter_nibbles(b[d]) & 0x1111u));
    }
  }
}

TEST_F(Occupancy, TheSameMoveTwiceMarksOnceAndMarksDoNotDouble) {
  FOOTPRINT f;
  footprint_init(&f);
  EXPECT_EQ(f.marked, 0);
  footprint_move(&f, 5, 5, 2, 0);
  footprint_move(&f, 5, 5, 2, 0);
  // Marking is guarded by the marked flag: a second count would read 2 in each field, and one
  // unmark would then leave the cell occupied for good.
  footprint_mark(&f);
  EXPECT_EQ(word(5, 5), 0x11111111u);
  EXPECT_EQ(word(5, 4), 0x11111111u);
  footprint_unmark(&f);
  // The second unmark must do nothing, or the counters would go below zero.
  footprint_unmark(&f);
  EXPECT_EQ(word(5, 5), 0u);
  EXPECT_EQ(occupancy_count(5, 4, 0), 0u);
  // An unmarked footprint moved to its own values is marked again.
  footprint_move(&f, 5, 5, 2, 0);
  EXPECT_EQ(word(5, 4), 0x11111111u);
}

TEST_F(Occupancy, SixteenMarksOnAQuarterSpareTheNeighbour) {
  SPOT spots[17];
  for (SPOT& s : spots) {
    spot_init(&s);
    spot_set(&s, 6, 6, 1, 1);
  }
  // A 4-bit field ends at 15, and one more would carry into the next quarter or side. The word
  // therefore stops there while occupancy_count keeps the true number, and the field falls again
  // only once that number is below 15. Index 4 of occupancy_count is side 0.
  EXPECT_EQ(word(6, 6), 0x000F00F0u) << "quarter 1 and side 0 held at 15";
  EXPECT_EQ(occupancy_count(6, 6, 1), 17u);
  EXPECT_EQ(occupancy_count(6, 6, 4), 17u);
  spot_unmark(&spots[0]);
  EXPECT_EQ(word(6, 6), 0x000F00F0u) << "16 left";
  spot_unmark(&spots[1]);
  EXPECT_EQ(word(6, 6), 0x000F00F0u) << "15 left";
  spot_unmark(&spots[2]);
  EXPECT_EQ(word(6, 6), 0x000E00E0u);
  for (int k = 3; k < 17; ++k) spot_unmark(&spots[k]);
  EXPECT_EQ(word(6, 6), 0u);
}

TEST_F(Occupancy, SpotsMoveAndQuarterFourOnlyRemoves) {
  SPOT s;
  spot_init(&s);
  EXPECT_EQ(s.quarter, 4);
  // Quarter 3 gives 0x1000, and the side mask 0x5 counts sides 0 and 2, giving 0x01010000.
  spot_set(&s, 7, 7, 3, 0x5);
  EXPECT_EQ(word(7, 7), 0x01011000u);
  spot_set(&s, 7, 7, 3, 0x5);
  EXPECT_EQ(word(7, 7), 0x01011000u) << "same values: marked once";
  spot_set(&s, 8, 7, 0, 0x2);
  EXPECT_EQ(word(7, 7), 0u);
  EXPECT_EQ(word(8, 7), 0x00100001u);
  // Quarter 4 means no quarter: the old mark is removed and none is set, which is how a spot is
  // taken off a cell.
  spot_set(&s, 8, 7, 4, 0x2);
  EXPECT_EQ(word(8, 7), 0u);
  EXPECT_EQ(s.marked, 0);
  spot_mark(&s);
  EXPECT_EQ(word(8, 7), 0u) << "quarter 4 marks nothing";
}

TEST_F(Occupancy, CellsOffTheMapAreSkipped) {
  FOOTPRINT f;
  footprint_init(&f);
  footprint_move(&f, 0, 0, 1, 0);   // back (-1, -1), sides (0, -1) and (-1, 0)
  EXPECT_EQ(word(0, 0), 0x11111111u);
  // The move first has to remove the old marks from the corner, skipping the same off-map cells
  // that were skipped when marking. Otherwise it would take counts away that were never added.
  footprint_move(&f, 31, 31, 7, 2);   // back (30, 32), side A (31, 32) off the map
  EXPECT_EQ(word(0, 0), 0u);
  EXPECT_EQ(word(31, 31), 0x11111111u);
  EXPECT_EQ(word(30, 31), 0x11111000u) << "side B keeps its corner";
  EXPECT_EQ(g_map.occupancy[map_cell_index(30, 32)], 0u) << "a row below the map is not written";
  footprint_mark_plan(&f);
  EXPECT_EQ(g_map.planning[map_cell_index(31, 32)], 0);
  SPOT s;
  spot_init(&s);
  spot_set(&s, -1, 3, 0, 1);
  spot_set(&s, 32, 3, 0, 1);
  spot_mark_plan(&s);
  spot_clear_plan(&s);
  EXPECT_EQ(occupancy_count(-1, 3, 0), 0u);
  EXPECT_EQ(g_map.occupancy[map_cell_index(32, 3)], 0u);
  footprint_unmark(&f);
  EXPECT_EQ(occupancy_recount(), 1);
}

TEST_F(Occupancy, PlanningMarksOrAndClear) {
  FOOTPRINT f;
  footprint_init(&f);
  footprint_move(&f, 10, 10, 3, 1);   // back (11, 9), sides A (10, 9) and B (11, 10)
  g_map.planning[map_cell_index(10, 10)] = 0x21;
  footprint_mark_plan(&f);
  // The high four bits of a planning byte are the sides and the low four the quarters, so this is
  // 0x21 | 0xF2.
  EXPECT_EQ(plan(10, 10), 0xF3) << "front half 0x2 OR-ed into the byte";
  EXPECT_EQ(plan(11, 9), 0xF4);
  EXPECT_EQ(plan(10, 9), 0xF8);
  EXPECT_EQ(plan(11, 10), 0xF1);
  // Unlike an occupancy mark, a planning mark is not counted. Clearing zeroes the bytes, including
  // the 0x21 that was there before the footprint, so overlapping plans do not survive each other's
  // clear.
  footprint_clear_plan(&f);
  EXPECT_EQ(plan(10, 10) | plan(11, 9) | plan(10, 9) | plan(11, 10), 0);
  footprint_move(&f, 4, 4, 8, 1);
  footprint_mark_plan(&f);
  EXPECT_EQ(plan(4, 4), 0xFF) << "one cell: the whole byte";

  SPOT s;
  spot_init(&s);
  spot_set(&s, 12, 12, 2, 0x6);
  g_map.planning[map_cell_index(12, 12)] = 0x11;
  spot_mark_plan(&s);
  EXPECT_EQ(plan(12, 12), 0x11 | 0x04 | 0x60);
  spot_clear_plan(&s);
  EXPECT_EQ(plan(12, 12), 0);

  // Slots 141 and 142 of the classes.
  TEST_DESC tank("t", "tank"), soldier("s", "guner"), house("h", "house");
  UNIT* large = make_kind(&tank, 0);
  UNIT* small = make_kind(&soldier, 0);
  UNIT* home = make_kind(&house, 0);
  ASSERT_TRUE(large && small && home);
  ASSERT_NE(large->occupancy_footprint(), nullptr);
  ASSERT_NE(small->occupancy_spot(), nullptr);
  // A house has neither kind of mark, so the planning calls on it further down must do nothing.
  EXPECT_EQ(home->occupancy_footprint(), nullptr);
  EXPECT_EQ(home->occupancy_spot(), nullptr);
  footprint_move(large->occupancy_footprint(), 20, 20, 8, 0);
  spot_set(small->occupancy_spot(), 21, 20, 1, 1);
  large->mark_plan_cells();
  small->mark_plan_cells();
  home->mark_plan_cells();
  EXPECT_EQ(plan(20, 20), 0xFF);
  // Quarter 1 gives 0x02 and side 0 gives 0x10.
  EXPECT_EQ(plan(21, 20), 0x12);
  large->clear_plan_cells();
  small->clear_plan_cells();
  EXPECT_EQ(plan(20, 20) | plan(21, 20), 0);
}

TEST_F(Occupancy, CellChainsAndTheIdLayer) {
  TEST_UNIT* a = make(0, 3, 3);
  TEST_UNIT* b = make(0, 3, 3);
  TEST_UNIT* c = make(1, 3, 3);
  ASSERT_TRUE(a && b && c);
  // A reference, so the later checks read the cell's current head. New units are linked in front,
  // hence the chain c, b, a.
  const uint16_t& head = g_map.unit_ids[map_cell_index(3, 3)];
  EXPECT_EQ(head, c->id);
  EXPECT_EQ(c->next_on_cell, b);
  EXPECT_EQ(b->next_on_cell, a);
  EXPECT_EQ(a->next_on_cell, nullptr);
  // Removal from the middle: the predecessor is joined to the successor and the head id stays. The
  // removed unit's own link must be cleared too, or it would still lead into the chain.
  b->unlink_cell();
  EXPECT_EQ(c->next_on_cell, a);
  EXPECT_EQ(b->next_on_cell, nullptr);
  b->unlink_cell();   // not in the chain: nothing
  EXPECT_EQ(head, c->id);
  EXPECT_EQ(c->next_on_cell, a);
  c->unlink_cell();
  EXPECT_EQ(head, a->id);
  a->unlink_cell();
  EXPECT_EQ(head, 0);
  a->unlink_cell();   // the chain is empty: nothing
  EXPECT_EQ(head, 0);
  // Off the map nothing is linked.
  b->cell_x = 40;
  b->link_cell();
  EXPECT_EQ(b->next_on_cell, nullptr);
}

TEST_F(Occupancy, TheRecountAgreesAfterAMixedRunAndCatchesAChangedWord) {
  TEST_DESC tank("t", "tank"), soldier("s", "guner");
  std::vector<UNIT*> large, small;
  for (int k = 0; k < 4; ++k) large.push_back(make_kind(&tank, k % 3));
  for (int k = 0; k < 20; ++k) small.push_back(make_kind(&soldier, k % 4));
  // Starts all marks from the unmarked state, so the counts below come only from the moves made
  // here.
  for (UNIT* u : large) footprint_init(u->occupancy_footprint());
  for (UNIT* u : small) spot_init(u->occupancy_spot());
  footprint_move(large[0]->occupancy_footprint(), 9, 9, 1, 0);
  footprint_move(large[1]->occupancy_footprint(), 10, 9, 4, 1);
  footprint_move(large[2]->occupancy_footprint(), 9, 9, 8, 2);
  footprint_move(large[3]->occupancy_footprint(), 12, 12, 6, 0);
  footprint_move(large[3]->occupancy_footprint(), 12, 13, 6, 0);
  footprint_unmark(large[1]->occupancy_footprint());
  // 17 soldiers on quarter 2 of one cell, three elsewhere, one moved off quarter 2.
  for (int k = 0; k < 17; ++k) spot_set(small[k]->occupancy_spot(), 9, 9, 2, 1u << (k % 4));
  for (int k = 17; k < 20; ++k) spot_set(small[k]->occupancy_spot(), 9 + k % 2, 10, k & 3, 15);
  spot_set(small[3]->occupancy_spot(), 9, 9, 0, 8);
  // Soldiers 3 and 4 have now left quarter 2, so 15 of the 17 remain. Vehicles 0 and 2 both cover
  // all of (9, 9), which brings the count back to 17 while the word shows 15.
  spot_set(small[4]->occupancy_spot(), 9, 9, 4, 1);
  EXPECT_EQ(word(9, 9) >> 8 & 0xF, 15u);

  EXPECT_EQ(occupancy_recount(), 1);
  EXPECT_EQ(occupancy_count(9, 9, 2), 17u) << "15 soldiers and two vehicles";
  const uint32_t saved = word(9, 9);
  // Changes side 0's counter on one cell by one, behind the back of the marks. The recount must
  // report this without repairing it: had it rewritten the word, the second flip would spoil it
  // and the next recount would fail.
  g_map.occupancy[map_cell_index(10, 10)] ^= 0x00010000u;
  EXPECT_EQ(occupancy_recount(), 0);
  g_map.occupancy[map_cell_index(10, 10)] ^= 0x00010000u;
  EXPECT_EQ(occupancy_recount(), 1);
  EXPECT_EQ(word(9, 9), saved);
  // Everything taken out again: every word 0.
  for (UNIT* u : large) footprint_unmark(u->occupancy_footprint());
  for (UNIT* u : small) spot_unmark(u->occupancy_spot());
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(word(x, y), 0u) << x << ", " << y;
  EXPECT_EQ(occupancy_recount(), 1);
}

}  // namespace
}  // namespace units_test
