// Screen-rectangle cell walks and the unit collections over cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "units/unit_services.h"
#include "world/map/cell_walks.h"
#include "world/map/map_state.h"
#include "world/map/unit_collections.h"
#include "tests/world/world_fixture.h"

namespace {

using world_fixture::MapTest;

struct VISIT {
  int x, y, sx, sy;
};

enum class WALK { REVERSE, FORWARD, UNCHECKED };

std::vector<VISIT> walk(WALK kind, int left, int top, int right, int bottom) {
  std::vector<VISIT> out;
  auto visit = [&](int x, int y, int sx, int sy) {
    out.push_back(VISIT{x, y, sx, sy});
    return 1;
  };
  switch (kind) {
    case WALK::REVERSE: EXPECT_EQ(map_walk_cells_reverse(left, top, right, bottom, visit), 1); break;
    case WALK::FORWARD: map_walk_cells_forward(left, top, right, bottom, visit); break;
    case WALK::UNCHECKED: map_walk_cells_unchecked(left, top, right, bottom, visit); break;
  }
  return out;
}

class CellWalks : public MapTest {};

// For many rectangles: every cell whose diamond overlaps the rectangle is visited, none
// twice, none far outside, with its own top corner, rows in the walk's order.
TEST_F(CellWalks, WalksCoverTheRectangleOnceInRowOrder) {
  make_map(40, 30, 1);
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    int left = (int)(random() % 2600) - 1400, top = (int)(random() % 1400) - 200;
    int right = left + (int)(random() % 700), bottom = top + (int)(random() % 500);
    for (WALK kind : {WALK::REVERSE, WALK::FORWARD, WALK::UNCHECKED}) {
      SCOPED_TRACE(::testing::Message() << "walk " << (int)kind << " rect " << left << "," << top << " - " << right
                                        << "," << bottom);
      std::set<std::pair<int, int>> seen;
      int last_row = kind == WALK::REVERSE ? INT32_MAX : INT32_MIN;
      for (const VISIT& v : walk(kind, left, top, right, bottom)) {
        ASSERT_TRUE(seen.insert({v.x, v.y}).second) << "twice " << v.x << "," << v.y;
        ASSERT_EQ(v.sx, 32 * (v.x - v.y));
        ASSERT_EQ(v.sy, 16 * (v.x + v.y));
        if (kind != WALK::UNCHECKED) {
          ASSERT_TRUE(map_cell_on_map(v.x, v.y));
        }
        ASSERT_GE(v.sx, left - 64);
        ASSERT_LE(v.sx, right + 64);
        ASSERT_GE(v.sy, top - 48);
        ASSERT_LE(v.sy, bottom + 16);
        if (kind == WALK::REVERSE) {
          ASSERT_LE(v.sy, last_row);
        } else {
          ASSERT_GE(v.sy, last_row);
        }
        last_row = v.sy;
      }
      for (int y = -2; y < 32; ++y) {
        for (int x = -2; x < 42; ++x) {
          // The rectangle's point nearest the diamond's centre lies inside the diamond.
          int cx = 32 * (x - y), cy = 16 * (x + y) + 16;
          int qx = std::clamp(cx, left, right), qy = std::clamp(cy, top, bottom);
          bool wanted = std::abs(qx - cx) / 2 + std::abs(qy - cy) < 15;
          if (kind != WALK::UNCHECKED) wanted = wanted && map_cell_on_map(x, y);
          if (wanted) {
            ASSERT_TRUE(seen.count({x, y})) << "missed " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST_F(CellWalks, UncheckedWalkAlsoVisitsOffMapPositions) {
  make_map(8, 8, 1);
  std::vector<VISIT> all = walk(WALK::UNCHECKED, -300, -100, 300, 250);
  std::vector<VISIT> on_map = walk(WALK::FORWARD, -300, -100, 300, 250);
  std::vector<std::pair<int, int>> filtered, checked;
  for (const VISIT& v : all)
    if (map_cell_on_map(v.x, v.y)) filtered.push_back({v.x, v.y});
  for (const VISIT& v : on_map) checked.push_back({v.x, v.y});
  EXPECT_EQ(filtered, checked);
  EXPECT_GT(all.size(), on_map.size());
}

TEST_F(CellWalks, VisitorEndsTheWalkAtOnce) {
  make_map(20, 20, 1);
  int calls = 0;
  auto stop = [&](int, int, int, int) {
    ++calls;
    return 0;
  };
  EXPECT_EQ(map_walk_cells_reverse(0, 0, 400, 400, stop), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(map_walk_cells_forward(-200, 100, 400, 400, stop), 0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(map_walk_cells_unchecked(0, 0, 400, 400, stop), 0);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(map_walk_cells_reverse(5000, 5000, 5100, 5100, stop), 1);   // nothing on the map there
  EXPECT_EQ(calls, 3);
}

// Units standing on cells, set up through the unit table and the map's unit-id layer.
class UnitCollections : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    make_map(12, 10, 1);
  }
  void TearDown() override {
    for (UNIT& u : units_) {
      g_unit_table.units[u.id] = nullptr;
      g_map.unit_ids[map_cell_index(u.cell_x, u.cell_y)] = 0;
    }
    MapTest::TearDown();
  }
  // Puts unit number n at the head of the cell's units.
  void place(int n, int x, int y) {
    UNIT& u = units_[n];
    u = UNIT{};
    u.id = (UNIT_ID)(100 + n);
    u.cell_x = (int16_t)x;
    u.cell_y = (int16_t)y;
    u.next_on_cell = unit_by_id(g_map.unit_ids[map_cell_index(x, y)]);
    g_unit_table.units[u.id] = &u;
    g_map.unit_ids[map_cell_index(x, y)] = u.id;
  }
  // The ids of a collection, in chain order.
  static std::vector<int> ids(UNIT* head) {
    std::vector<int> out;
    for (UNIT* u = head; u; u = u->collection_link) out.push_back(u->id - 100);
    return out;
  }
  UNIT units_[8] = {};
};

TEST_F(UnitCollections, UnitsOfARectangleInReverseOfTheirMeeting) {
  place(0, 3, 3);
  place(1, 3, 3);   // cell (3, 3) keeps 1 then 0
  place(2, 5, 3);
  place(3, 4, 5);
  place(4, 9, 9);
  // Met in rows: (3,3): 1, 0; (5,3): 2; (4,5): 3. Pushed at the head each time.
  EXPECT_EQ(ids(units_in_rect(3, 3, 5, 5)), (std::vector<int>{3, 2, 0, 1}));
  EXPECT_EQ(ids(units_in_rect(6, 0, 20, 20)), (std::vector<int>{4}));   // clipped, not refused
  EXPECT_EQ(ids(units_in_rect(5, 5, 4, 4)), (std::vector<int>{}));
}

TEST_F(UnitCollections, NearCellSizes) {
  place(0, 5, 5);
  place(1, 7, 5);
  place(2, 8, 5);
  place(3, 5, 3);
  place(4, 0, 0);
  struct Case {
    int x, y, size;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {5, 5, 0, {0}},
      {5, 5, 1, {0}},
      {5, 5, 4, {1, 0, 3}},   // 5 by 5 cells: x 3..7, y 3..7
      {5, 5, 5, {1, 0, 3}},
      {6, 5, 4, {2, 1, 0, 3}},
      {1, 1, 4, {4}},         // past the map's edge
  };
  for (const Case& c : cases)
    EXPECT_EQ(ids(units_near_cell(c.x, c.y, c.size)), c.ids) << c.x << "," << c.y << " size " << c.size;
}

TEST_F(UnitCollections, ViewAreaTakesOnlyInteriorCells) {
  place(0, 4, 4);   // interior corner
  place(1, 3, 4);   // border ring
  place(2, 7, 5);   // last interior column (width 12: x < 8)
  place(3, 8, 5);
  // A rectangle covering the whole map on screen.
  std::vector<int> got = ids(units_in_view_area(-400, -50, 500, 400));
  EXPECT_EQ(std::set<int>(got.begin(), got.end()), (std::set<int>{0, 2}));
  EXPECT_EQ(got.size(), 2u);
}

}  // namespace
