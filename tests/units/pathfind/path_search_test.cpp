// The path search over small maps drawn as text.
#include "units/pathfind/path_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/units/pathfind/path_fixture.h"

namespace {

using path_fixture::CELL;
using path_fixture::PathTest;

class PathSearch : public PathTest {};

TEST_F(PathSearch, StartEqualToGoal) {
  draw({"....",
        ".S..",
        "...."});
  PATH_RESULT r = search(start_, start_);
  EXPECT_EQ(r.length, 0.0);
  EXPECT_EQ(r.distance_sq, 0);
  EXPECT_EQ(r.end_x, start_.x);
  EXPECT_EQ(r.end_y, start_.y);
  EXPECT_TRUE(ring().empty());
  EXPECT_EQ(path_search_figures().end, PATH_END_GOAL);
}

// 20 diagonal steps, then 60 straight: 61 directions written, the length of all 80.
TEST_F(PathSearch, FreeLineLongerThanSixtyOne) {
  std::vector<std::string> rows(24, std::string(84, '.'));
  rows[1][1] = 'S';
  rows[21][81] = 'G';
  draw(rows);
  PATH_RESULT r = search();
  EXPECT_EQ(r.end_x, goal_.x);
  EXPECT_EQ(r.end_y, goal_.y);
  EXPECT_EQ(r.distance_sq, 0);
  EXPECT_NEAR(r.length, 20 * PATH_DIAGONAL_LENGTH + 60, 1e-9);   // summed from the goal back
  std::vector<int> expected(20, 1);
  expected.resize(61, 0);
  EXPECT_EQ(ring(), expected);
  EXPECT_EQ(record_.ring_tail, 61);
  EXPECT_EQ(path_search_figures().trace_steps, 80u);
}

}  // namespace
