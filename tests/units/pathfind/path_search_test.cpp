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

namespace {

// A wall across the line: both followers start at the cell before it; the one that comes
// back to the line beyond it first goes on straight, the other is dropped there.
struct WallCase {
  const char* name;
  std::vector<std::string> rows;
  int first_back_dy;   // the side the first follower came back from
};

class WallBeforeGoal : public PathTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(WallBeforeGoal, FollowersGoRoundBothSides) {
  draw(GetParam().rows);
  PATH_RESULT r = search();
  ASSERT_EQ(r.distance_sq, 0);
  EXPECT_EQ(walk(start_), goal_);
  EXPECT_NEAR(r.length, ring_length(), 1e-9);
  EXPECT_EQ(path_search_figures().end, PATH_END_GOAL);
  const int wall_x = 14, line_y = start_.y;
  // Both followers started at the wall, toward it (direction 0) in modes 1 and 2.
  EXPECT_EQ(path_follow_marks(wall_x - 1, line_y) & 0x0101, 0x0101);
  // The first back reached the line cell beyond the wall from its side and went straight.
  int back = path_step_mark(wall_x + 1, line_y);
  EXPECT_EQ(back, path_step_mark(wall_x + 1, line_y + GetParam().first_back_dy) + 1);
  EXPECT_EQ(path_expand_mark(wall_x + 1, line_y), 1);
  for (int x = wall_x + 2; x <= goal_.x; ++x) EXPECT_EQ(path_step_mark(x, line_y), back + x - wall_x - 1) << x;
  // The line is marked from the start (1) to the goal.
  EXPECT_EQ(path_line_mark(goal_.x, goal_.y), goal_.x - start_.x + 1);
}

const WallCase kWalls[] = {
    {"ShortSouthArm",
     {".....................",
      "..........#..........",
      "..........#..........",
      "..........#..........",
      "..........#..........",
      "..........#..........",
      "..S.......#.......G..",
      "..........#..........",
      "..........#..........",
      ".....................",
      "....................."},
     +1},
    {"ShortNorthArm",
     {".....................",
      ".....................",
      "..........#..........",
      "..........#..........",
      "..S.......#.......G..",
      "..........#..........",
      "..........#..........",
      "..........#..........",
      "..........#..........",
      "..........#..........",
      "....................."},
     -1},
};
INSTANTIATE_TEST_SUITE_P(Maps, WallBeforeGoal, ::testing::ValuesIn(kWalls),
                         [](const auto& info) { return std::string(info.param.name); });

// The north follower climbs to the border ring and is dropped after its first step along
// it, where its turning direction points into the border; only the south one goes round.
TEST_F(PathSearch, BorderFlagStopsAFollower) {
  const std::vector<std::string> rows = {
      "..........#..........",
      "..........#..........",
      "..........#..........",
      "..S.......#.......G..",
      "..........#..........",
      "..........#..........",
      "..........#..........",
      "....................."};
  draw(rows);
  PATH_RESULT r = search();
  EXPECT_EQ(r.distance_sq, 0);
  EXPECT_EQ(walk(start_), goal_);
  EXPECT_NE(path_step_mark(13, 4), 0);
  EXPECT_NE(path_step_mark(12, 4), 0);
  EXPECT_EQ(path_step_mark(11, 4), 0);
  // Without the flag the same closed cells let the follower run on along the border.
  for (int x = 0; x < g_map.width; ++x) flags(x, 3) &= ~CELL_BORDER;
  search();
  EXPECT_NE(path_step_mark(11, 4), 0);
}

// A goal walled in: the way leads to the reached cell nearest to it.
TEST_F(PathSearch, WalledInGoalLeadsToTheNearestReachedCell) {
  std::vector<std::string> rows(60, std::string(80, '.'));
  for (int i = 30; i <= 50; ++i) rows[20][i] = rows[40][i] = rows[i - 10][30] = rows[i - 10][50] = '#';
  rows[30][3] = 'S';
  rows[30][40] = 'G';
  draw(rows);
  PATH_RESULT r = search();
  EXPECT_EQ(path_search_figures().end, PATH_END_NO_HEADS);
  EXPECT_EQ(r.end_x, 33);   // just outside the west wall, on the goal's row
  EXPECT_EQ(r.end_y, goal_.y);
  EXPECT_EQ(r.distance_sq, 11 * 11);
  EXPECT_EQ(walk(start_), (CELL{33, goal_.y}));
}

// Teeth across the line, each with a long arm: every tooth leaves a follower climbing it
// while the straight head goes on, until 32 heads are pending.
TEST_F(PathSearch, ThirtyTwoHeadsEndTheSearch) {
  std::vector<std::string> rows(248, std::string(248, '.'));
  for (int x = 20; x < 240; x += 6)
    for (int y = 2; y <= 241; ++y) rows[y][x] = '#';
  rows[240][2] = 'S';
  rows[240][245] = 'G';
  draw(rows);
  PATH_RESULT r = search();
  const PATH_SEARCH_FIGURES& f = path_search_figures();
  EXPECT_EQ(f.end, PATH_END_HEADS_FULL);
  EXPECT_EQ(f.heads_most, 32u);
  EXPECT_GT(r.distance_sq, 0);
  EXPECT_LT(r.end_x, goal_.x);
  EXPECT_EQ(path_step_mark(goal_.x, goal_.y), 0);
  EXPECT_EQ(ring().size(), size_t(PATH_WRITTEN_MAX));
  EXPECT_NE(walk(start_).x, -1);
}

// The same teeth a little wider with the goal walled in: the reached cells pass 8192
// before 32 heads are pending.
TEST_F(PathSearch, TouchedLimitEndsTheSearch) {
  std::vector<std::string> rows(248, std::string(248, '.'));
  for (int x = 20; x < 230; x += 10)
    for (int y = 2; y <= 241; ++y) rows[y][x] = '#';
  for (int i = 236; i <= 244; ++i) rows[i][236] = rows[i][244] = rows[236][i] = rows[244][i] = '#';
  rows[240][2] = 'S';
  rows[240][240] = 'G';
  draw(rows);
  PATH_RESULT r = search();
  const PATH_SEARCH_FIGURES& f = path_search_figures();
  EXPECT_EQ(f.end, PATH_END_TOUCHED_FULL);
  EXPECT_EQ(f.touched_most, uint32_t(PATH_TOUCHED_MAX));
  EXPECT_LT(f.heads_most, 32u);
  EXPECT_GT(r.distance_sq, 0);
  EXPECT_FALSE(f.trace_cut);
  EXPECT_EQ(ring().size(), size_t(PATH_WRITTEN_MAX));
  EXPECT_NE(walk(start_).x, -1);
  // The next search starts from clean grids all the same.
  PATH_RESULT again = search();
  EXPECT_EQ(again.end_x, r.end_x);
  EXPECT_EQ(again.end_y, r.end_y);
}

// A start cell the mover's test refuses (its marks not lifted): no ray re-enters it, so
// the trace wanders beside it until 2048 steps and writes nothing.
TEST_F(PathSearch, TraceLimitGivesAnEmptyRing) {
  draw({"....................",
        "..S..............G..",
        "...................."});
  flags(start_.x, start_.y) |= CELL_IMPASSABLE;
  PATH_RESULT r = search();
  const PATH_SEARCH_FIGURES& f = path_search_figures();
  EXPECT_EQ(f.end, PATH_END_GOAL);
  EXPECT_TRUE(f.trace_cut);
  EXPECT_EQ(f.trace_steps, uint32_t(PATH_TRACE_MAX));
  EXPECT_EQ(r.length, 0.0);
  EXPECT_TRUE(ring().empty());
  // A tank's test takes the cell: the same search traces home.
  use(PATH_MOVER_TANK, 0);
  r = search();
  EXPECT_FALSE(path_search_figures().trace_cut);
  EXPECT_EQ(walk(start_), goal_);
}

// A river of bit-14 cells across the whole map: only the tank crosses it.
TEST_F(PathSearch, ImpassableBitPerMover) {
  std::vector<std::string> rows(20, std::string(30, '.'));
  for (auto& row : rows) row[15] = row[16] = '~';
  rows[10][3] = 'S';
  rows[10][26] = 'G';
  draw(rows);
  struct { int mover; bool crosses; } cases[] = {
      {PATH_MOVER_TRUCK, false}, {PATH_MOVER_TANK, true}, {PATH_MOVER_SOLDIER, false}};
  for (auto c : cases) {
    use(c.mover, 0);
    PATH_RESULT r = search();
    EXPECT_EQ(r.distance_sq == 0, c.crosses) << c.mover;
    EXPECT_EQ(walk(start_), (CELL{r.end_x, r.end_y})) << c.mover;
    if (!c.crosses) {
      EXPECT_EQ(r.end_x, 15 + MAP_BORDER_RINGS - 1) << c.mover;
    }
  }
}

// A gap in a wall with one quarter taken: open to a soldier, closed to vehicles; with the
// whole side it enters or leaves by taken, closed to the soldier too.
TEST_F(PathSearch, SoldierThroughAHalfTakenCell) {
  struct { char gap; int mover; bool through; } cases[] = {
      {'1', PATH_MOVER_SOLDIER, true},  {'2', PATH_MOVER_SOLDIER, true},  {'4', PATH_MOVER_SOLDIER, true},
      {'5', PATH_MOVER_SOLDIER, false}, {'A', PATH_MOVER_SOLDIER, false}, {'1', PATH_MOVER_TRUCK, false},   {'1', PATH_MOVER_TANK, false},
  };
  for (auto c : cases) {
    std::vector<std::string> rows(9, std::string(20, '.'));
    for (auto& row : rows) row[10] = '#';
    rows[4][10] = c.gap;
    rows[4][2] = 'S';
    rows[4][17] = 'G';
    draw(rows);
    use(c.mover, 0, 2);
    PATH_RESULT r = search();
    EXPECT_EQ(r.distance_sq == 0, c.through) << c.gap << " mover " << c.mover;
    if (c.through) {
      EXPECT_EQ(walk(start_), goal_) << c.gap;
    }
  }
}

// Start or goal in the four border rings or off the grid: nothing is searched.
TEST_F(PathSearch, OutsideTheInteriorGivesTheEmptyResult) {
  draw(std::vector<std::string>(12, std::string(20, '.')));
  const int w = g_map.width, h = g_map.height;
  struct { CELL from, to; } cases[] = {
      {{10, 10}, {3, 10}},   {{10, 10}, {w - 4, 10}}, {{10, 10}, {10, h - 1}}, {{0, 0}, {10, 10}},
      {{3, 3}, {3, 3}},      {{10, 10}, {-1, 5}},     {{10, 10}, {300, 300}},  {{-70000, 9}, {10, 10}},
      {{10, 10}, {w, 10}},
  };
  for (auto c : cases) {
    record_.ring_head = record_.ring_tail = 0;
    PATH_RESULT r = search(c.from, c.to);
    EXPECT_EQ(path_search_figures().end, PATH_END_OUTSIDE) << c.to.x << "," << c.to.y;
    EXPECT_EQ(r.length, 0.0);
    EXPECT_EQ(r.end_x, c.from.x);
    EXPECT_EQ(r.end_y, c.from.y);
    EXPECT_TRUE(ring().empty());
    EXPECT_EQ(path_step_mark(10, 10), 0);
  }
  // The last interior cells are searched.
  PATH_RESULT r = search({4, 4}, {w - 5, h - 5});
  EXPECT_EQ(r.distance_sq, 0);
  EXPECT_EQ(walk({4, 4}), (CELL{w - 5, h - 5}));
}

// The grids are reset through their touched lists: a search after a large one sees the
// same grids, result and ring as after a full clear.
TEST_F(PathSearch, SearchAfterAnotherEqualsOneAfterAFullClear) {
  std::vector<std::string> rows(120, std::string(160, '.'));
  for (int x = 20; x < 150; x += 9)
    for (int y = 2; y <= 110; ++y) rows[(x / 9) % 2 ? y : 119 - y][x] = '#';
  draw(rows);
  auto snapshot = [&](CELL from, CELL to) {
    PATH_RESULT r = search(from, to);
    std::vector<int> state = ring();
    state.push_back(r.end_x), state.push_back(r.end_y), state.push_back(r.distance_sq);
    state.push_back(int(r.length * 1000));
    for (int x = 0; x < MAP_SIDE; ++x)
      for (int y = 0; y < MAP_SIDE; ++y)
        if (int v = path_line_mark(x, y) | path_step_mark(x, y) << 8 | path_expand_mark(x, y) << 24)
          state.insert(state.end(), {x, y, v, path_follow_marks(x, y)});
        else if (path_follow_marks(x, y))
          state.insert(state.end(), {x, y, 0, path_follow_marks(x, y)});
    return state;
  };
  snapshot({6, 60}, {160, 60});
  std::vector<int> after_other = snapshot({100, 10}, {30, 100});
  path_search_clear();
  std::vector<int> after_clear = snapshot({100, 10}, {30, 100});
  EXPECT_EQ(after_other, after_clear);
  EXPECT_GT(after_other.size(), 400u);
}

}  // namespace

namespace {

// Back-trace ties: from several cells of this map more than one ray meets a reached cell
// of the same step mark; the first ray in the order (-1, -1), (-1, 0), (-1, +1), (+1, -1),
// (+1, 0), (+1, +1), (0, -1), (0, +1) keeps it, which fixes the ring exactly.
TEST_F(PathSearch, EqualRaysKeepTheFirstInRayOrder) {
  draw({"............#.....",
        "..................",
        "..........#.......",
        "..................",
        "..................",
        "..................",
        "..................",
        ".........#.......G",
        ".........#........",
        ".....#...#........",
        "...S.....#........",
        "..................",
        "..#.....#.........",
        "..#.....#........."});
  PATH_RESULT r = search();
  EXPECT_EQ(path_search_figures().end, PATH_END_GOAL);
  EXPECT_EQ(ring(), (std::vector<int>{7, 6, 0, 7, 0, 7, 0, 0, 1, 0, 1, 7, 0, 0, 0}));
  EXPECT_EQ(walk(start_), goal_);
  EXPECT_NEAR(r.length, ring_length(), 1e-9);
}

// A follower that comes back to the straight line at the very cell where its obstacle was
// met (its own line mark) has not passed the obstacle: it follows on, and the search
// reaches the goal round the walls with this exact ring.
TEST_F(PathSearch, AFollowerBackAtItsOwnLineMarkFollowsOn) {
  draw({".......####.......",
        "..................",
        ".......##.........",
        "..................",
        "..................",
        "..................",
        "#.................",
        "#.S...............",
        "#......#..........",
        "#.#...##..........",
        "..#....#.......#..",
        "..#####.....#..#..",
        "..#.#..........#G.",
        "....#............."});
  PATH_RESULT r = search();
  EXPECT_EQ(path_search_figures().end, PATH_END_GOAL);
  EXPECT_EQ(r.distance_sq, 0);
  EXPECT_EQ(ring(), (std::vector<int>{0, 0, 0, 0, 0, 0, 2, 2, 1, 1, 1, 0, 0, 1, 0, 0, 6}));
  EXPECT_EQ(walk(start_), goal_);
}

}  // namespace
