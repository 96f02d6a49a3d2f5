// Sight and fog of war: rays over small maps, disc marking, the circle file, aging and the
// reveal, the notices the map gets, and the line-of-fire test.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/binary_writer.h"
#include "engine/files/vfs.h"
#include "game/game_state.h"
#include "world/players/fog.h"
#include "world/map/land_base.h"
#include "world/players/line_of_fire.h"
#include "world/players/sight.h"
#include "tests/world/world_fixture.h"

namespace {

using Cell = std::pair<int, int>;

uint8_t& fog(int x, int y) { return g_map.fog[map_cell_index(x, y)]; }

// Every cell of the whole layer whose fog byte is not 0.
std::set<Cell> fogged_cells() {
  std::set<Cell> out;
  for (int y = 0; y < MAP_SIDE; ++y)
    for (int x = 0; x < MAP_SIDE; ++x)
      if (fog(x, y)) out.insert({x, y});
  return out;
}

// A land-object kind that only records the sight notices its records get.
class WatchingKind : public LAND_BASE {
 public:
  static constexpr uint32_t kIndex = LAND_KIND_COUNT - 1;
  WatchingKind() : LAND_BASE("watch", kIndex) {}
  int load_graphics() override { return 1; }
  void unload() override {}
  uint16_t make_code(int, int, int) override { return 0; }
  int describe_record(int, int, MAP_OBJECT_RECORD*, uint8_t[8]) override { return 0; }
  uint16_t put_record(int, int, uint16_t, uint32_t) override { return MAP_NO_RECORD; }
  uint16_t place_file_record(const uint8_t[8], uint32_t) override { return MAP_NO_RECORD; }
  int impact_ground(int, int, MAP_OBJECT_RECORD*, SHOT_RECORD*) override { return -1; }
  void cell_wiped(int, int, MAP_OBJECT_RECORD*, int) override {}
  void cell_entered(int, int, MAP_OBJECT_RECORD*, UNIT*) override {}
  void record_event(int x, int y, MAP_OBJECT_RECORD*, uint32_t sides) override { events.push_back({x, y, sides}); }
  int type_of(int) override { return 0; }
  void index_range(int* low, int* high) override { *low = *high = 0; }
  void draw_record(int, int, MAP_OBJECT_RECORD*) override {}

  struct Event {
    int x, y;
    uint32_t sides;
    bool operator==(const Event&) const = default;
  };
  std::vector<Event> events;
};

// circ.dat from the points of each radius 1..31 (missing radii empty).
std::vector<uint8_t> circle_file(const std::vector<std::vector<SIGHT_POINT>>& radii) {
  BinaryWriter out;
  for (int r = 1; r < SIGHT_RADII; ++r) {
    const std::vector<SIGHT_POINT> none;
    const std::vector<SIGHT_POINT>& points = r - 1 < (int)radii.size() ? radii[r - 1] : none;
    out.u16((uint32_t)points.size());
    for (SIGHT_POINT p : points) {
      out.u8((uint8_t)p.dx);
      out.u8((uint8_t)p.dy);
    }
  }
  return out.take();
}

// The plus of radius 1 and the diamond of radius 2; the first half of each runs across
// the circle with decreasing dx, as the disc marking expects.
const std::vector<SIGHT_POINT> kPlus = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
const std::vector<SIGHT_POINT> kDiamond = {{2, 0}, {1, 1}, {0, 2}, {-1, 1}, {-2, 0}, {-1, -1}, {0, -2}, {1, -1}};

class SightTest : public world_fixture::MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    vfs_reset();
    saved_game_ = g_game;
    g_game = {};
    g_fog_aging_stopped = 0;
    make_map(32, 32, 64);
  }
  void TearDown() override {
    free_vis_circles();
    vfs_shutdown();
    g_game = saved_game_;
    g_fog_aging_stopped = 0;
    MapTest::TearDown();
  }
  void write_data(const std::string& name, const std::vector<uint8_t>& bytes) {
    data_.write(name, std::string(bytes.begin(), bytes.end()));
  }
  void mount() {
    vfs_reset();
    ASSERT_EQ(vfs_mount_dir(data_.path().string().c_str()), 1);
  }
  void load_circles(const std::vector<std::vector<SIGHT_POINT>>& radii) {
    write_data("circ.dat", circle_file(radii));
    write_data("plane.vis", {1, 2, 3});
    mount();
    ASSERT_EQ(load_vis_circles(), 1);
  }
  static void clear_fog() {
    for (uint8_t& f : g_map.fog) f = 0;
  }
  uint32_t reports() const { return error_report_trace().count; }

  world_fixture::TempDir data_;
  GAME_STATE saved_game_{};
};

TEST_F(SightTest, RaysStopAtTheFirstCellThatBlocksThem) {
  // Along one row from its first cell: '.' open, 'w' bit 12, '#' bit 11, 'r' raised,
  // 'X' bits 11 and 13. 'm' in the answer: marked by side 2.
  struct Case {
    const char* cells;
    const char* marked;
  };
  const Case cases[] = {
      {".......", "mmmmmmm"},
      {"...w...", "mmmm---"},   // the blocking cell is marked
      {"r..w...", "mmmmmmm"},   // seen from raised ground, bit 12 is passed
      {"r..#...", "mmmm---"},   // but never bit 11
      {".r.w...", "mmmmmmm"},   // a ray that crossed raised ground passes bit 12
      {".w.r...", "mm-----"},   // unless bit 12 comes first
      {".r.#.w.", "mmmm---"},
      {"..X....", "mmm----"},   // raised and blocking: marked, then the ray stops
      {"#..w...", "mmmm---"},   // the start cell itself never blocks
      {"w......", "mmmmmmm"},
  };
  constexpr int kRow = 10, kStart = 6;
  for (const Case& c : cases) {
    clear_fog();
    const int n = (int)std::string(c.cells).size();
    for (int i = 0; i < n; ++i) {
      const char k = c.cells[i];
      flags(kStart + i, kRow) = k == 'w' ? CELL_BLOCKS_SIGHT : k == '#' ? CELL_BLOCKS_FIRE
                              : k == 'r' ? CELL_RAISED : k == 'X' ? CELL_BLOCKS_FIRE | CELL_RAISED : 0;
    }
    cast_sight_ray(kStart, kRow, n - 1, 0, 17u << 2);
    std::string got;
    for (int i = 0; i < n; ++i) got += fog(kStart + i, kRow) == 0x44 ? 'm' : fog(kStart + i, kRow) ? '?' : '-';
    EXPECT_EQ(got, c.marked) << c.cells;
    EXPECT_EQ(fogged_cells().size(), (size_t)std::count(got.begin(), got.end(), 'm')) << c.cells;
    for (int i = 0; i < n; ++i) flags(kStart + i, kRow) = 0;
  }
}

TEST_F(SightTest, RaysStepAlongTheMajorAxisWithFixedPointMinorSteps) {
  struct Case {
    int dx, dy;
    std::set<Cell> cells;   // besides the start (10, 10)
  };
  const Case cases[] = {
      {4, 1, {{11, 10}, {12, 10}, {13, 11}, {14, 11}}},
      {1, -4, {{10, 9}, {10, 8}, {11, 7}, {11, 6}}},
      {-3, -3, {{9, 9}, {8, 8}, {7, 7}}},
      {-2, 3, {{9, 11}, {9, 12}, {8, 13}}},
      {0, 0, {}},   // a point on the start cell marks that cell alone
  };
  for (const Case& c : cases) {
    clear_fog();
    cast_sight_ray(10, 10, c.dx, c.dy, 0x11);
    std::set<Cell> expected = c.cells;
    expected.insert({10, 10});
    EXPECT_EQ(fogged_cells(), expected) << c.dx << "," << c.dy;
  }
}

TEST_F(SightTest, TheMapHearsOfEveryBitAMarkAddsButNotOfTheStartCell) {
  LAND_BASE* previous = g_land_registry[WatchingKind::kIndex];
  {
    WatchingKind watch;
    const uint16_t code = (uint16_t)(WatchingKind::kIndex << 11);
    for (int x = 6; x <= 9; ++x) ASSERT_NE(add_map_object(x * 32 + 4, 10 * 32 + 4, code, 0), MAP_NO_RECORD);
    fog(8, 10) = 0x11;   // side 0 saw it already
    cast_sight_ray(6, 10, 3, 0, 0x11);
    EXPECT_EQ(watch.events, (std::vector<WatchingKind::Event>{{7, 10, 0x11}, {9, 10, 0x11}}));
    watch.events.clear();
    cast_sight_ray(6, 10, 3, 0, 0x44);
    EXPECT_EQ(watch.events, (std::vector<WatchingKind::Event>{{7, 10, 0x55}, {8, 10, 0x55}, {9, 10, 0x55}}));
  }
  g_land_registry[WatchingKind::kIndex] = previous;
}

TEST_F(SightTest, TheCircleFileIsReadRadiusByRadius) {
  load_circles({kPlus, kDiamond});
  EXPECT_EQ(reports(), 0u);
  EXPECT_EQ(g_sight_circles[0].count, 0);
  ASSERT_EQ(g_sight_circles[1].count, 4);
  EXPECT_EQ(g_sight_circles[1].points[2].dx, -1);
  ASSERT_EQ(g_sight_circles[2].count, 8);
  EXPECT_EQ(g_sight_circles[2].points[6].dy, -2);
  EXPECT_EQ(g_sight_circles[3].count, 0);
  EXPECT_NE(g_plane_vis, nullptr);
  free_vis_circles();
  EXPECT_EQ(g_sight_circles[2].points, nullptr);
  EXPECT_EQ(g_plane_vis, nullptr);
}

TEST_F(SightTest, AShortOrMissingCircleFileLeavesEmptyCircles) {
  // Radius 2 promises 8 points and the file ends after 3 of them; no plane.vis.
  std::vector<uint8_t> bytes = circle_file({kPlus, kDiamond});
  bytes.resize(2 + 4 * 2 + 2 + 3 * 2);
  write_data("circ.dat", bytes);
  mount();
  EXPECT_EQ(load_vis_circles(), 1);
  EXPECT_EQ(g_sight_circles[1].count, 4);
  for (int r = 2; r < SIGHT_RADII; ++r) {
    EXPECT_EQ(g_sight_circles[r].count, 0) << r;
    EXPECT_EQ(g_sight_circles[r].points, nullptr) << r;
  }
  EXPECT_EQ(g_plane_vis, nullptr);
  EXPECT_EQ(reports(), 1u);   // the missing plane.vis
  cast_sight_rays(10, 10, 2, 0);
  EXPECT_TRUE(fogged_cells().empty());

  vfs_reset();
  error_report_trace_reset();
  EXPECT_EQ(load_vis_circles(), 0);
  EXPECT_EQ(reports(), 1u);
  EXPECT_EQ(std::string(error_report_trace().last_tag), "ZRFILE");
  EXPECT_EQ(g_sight_circles[1].count, 0);
}

TEST_F(SightTest, CastingRaysUsesTheClampedRadiusAndOnlyRealSides) {
  std::vector<std::vector<SIGHT_POINT>> radii(31);
  radii[0] = kPlus;
  radii[30] = {{5, 0}};
  load_circles(radii);
  struct Case {
    int x, y, radius, side;
    std::set<Cell> cells;
  };
  const Case cases[] = {
      {10, 10, 1, 3, {{10, 10}, {11, 10}, {10, 11}, {9, 10}, {10, 9}}},
      {10, 10, 40, 0, {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}, {15, 10}}},   // as 31
      {10, 10, 0, 0, {}},
      {10, 10, -3, 0, {}},
      {10, 10, 1, 4, {}},
      {40, 10, 1, 0, {}},   // off the map
  };
  for (const Case& c : cases) {
    clear_fog();
    cast_sight_rays(c.x, c.y, c.radius, c.side);
    EXPECT_EQ(fogged_cells(), c.cells) << c.radius << " side " << c.side;
    for (const Cell& cell : c.cells) EXPECT_EQ(fog(cell.first, cell.second), 17u << c.side);
  }
}

TEST_F(SightTest, DiscsMarkWholeColumnsAndNeverTheBorder) {
  load_circles({kPlus, kDiamond});
  struct Column {
    int x, top, bottom;
  };
  struct Case {
    int x, y;
    std::vector<Column> columns;
  };
  const Case cases[] = {
      {10, 10, {{12, 10, 10}, {11, 9, 11}, {10, 8, 12}, {9, 9, 11}, {8, 10, 10}}},
      {5, 10, {{7, 10, 10}, {6, 9, 11}, {5, 8, 12}, {4, 9, 11}}},     // stops left of the interior
      {26, 10, {{27, 9, 11}, {26, 8, 12}, {25, 9, 11}, {24, 10, 10}}},  // skips columns 28 and right
      {10, 5, {{12, 5, 5}, {11, 4, 6}, {10, 4, 7}, {9, 4, 6}, {8, 5, 5}}},  // rows from 4
      {10, 26, {{12, 26, 26}, {11, 25, 27}, {10, 24, 27}, {9, 25, 27}, {8, 26, 26}}},  // to height - 5
  };
  for (const Case& c : cases) {
    clear_fog();
    mark_sight_circle(c.x, c.y, 2, 1);
    std::set<Cell> expected;
    for (const Column& col : c.columns)
      for (int y = col.top; y <= col.bottom; ++y) expected.insert({col.x, y});
    EXPECT_EQ(fogged_cells(), expected) << c.x << "," << c.y;
    EXPECT_EQ(fog(c.columns[0].x, c.columns[0].top), 0x22);
  }
  // Radius 0 has no circle; other radii are clamped to 0..31 (31 is empty here).
  clear_fog();
  for (int radius : {0, -4, 40}) mark_sight_circle(10, 10, radius, 1);
  EXPECT_TRUE(fogged_cells().empty());
  // A disc ignores what blocks rays.
  clear_fog();
  flags(11, 10) = CELL_BLOCKS_FIRE;
  mark_sight_circle(10, 10, 2, 0);
  EXPECT_EQ(fog(12, 10), 0x11);
}

TEST_F(SightTest, MarksAgeIntoTheFogAfterTwoAgings) {
  cast_sight_ray(10, 10, 1, 0, 0x11);   // (10, 10) and (11, 10) at tick 0
  g_game.game_tick = 59;
  age_fog();                             // not due
  EXPECT_EQ(fog(10, 10), 0x11);
  g_game.game_tick = 60;
  age_fog();
  EXPECT_EQ(fog(10, 10), 0x01);          // still seen, no longer marked
  g_game.game_tick = 70;
  cast_sight_ray(11, 10, 0, 0, 0x11);    // marked again before the second aging
  EXPECT_EQ(fog(11, 10), 0x11);
  g_game.game_tick = 124;
  age_fog();
  EXPECT_EQ(fog(10, 10), 0x00);
  EXPECT_EQ(fog(11, 10), 0x01);

  // With the aging stopped a revealed map stays revealed.
  g_game.local_side_bit = 1u << 2;
  reveal_map();
  g_fog_aging_stopped = 1;
  for (uint32_t tick : {188u, 252u, 316u}) {
    g_game.game_tick = tick;
    age_fog();
  }
  EXPECT_EQ(fog(0, 0), 0x44);
  EXPECT_EQ(fog(11, 10), 0x45);
  EXPECT_EQ(fog(31, 31), 0x44);
  EXPECT_EQ(fog(32, 0), 0);              // off the map
  EXPECT_EQ(fog(0, 32), 0);
}

TEST_F(SightTest, AgingCoversEveryCellOfEachRowWhateverTheWidth) {
  for (int width : {1, 7, 8, 33, 256}) {
    g_map.width = width;
    g_map.height = 3;
    for (uint8_t& f : g_map.fog) f = 0xA5;
    g_game.game_tick = 60;
    age_fog();
    for (int x = 0; x < width; ++x) EXPECT_EQ(fog(x, 2), 0x0A) << width << " x " << x;
    if (width < MAP_SIDE) {
      EXPECT_EQ(fog(width, 0), 0xA5) << width;
    }
    EXPECT_EQ(fog(0, 3), 0xA5) << width;
  }
}

TEST_F(SightTest, LinesOfFireTestOnlyTheCellsBetweenTheEnds) {
  flags(5, 5) = CELL_BLOCKS_FIRE;
  flags(9, 9) = CELL_BLOCKS_SIGHT;   // blocks sight, not fire
  auto mid = [](int cell) { return cell * 32 + 16; };
  struct Case {
    const char* what;
    int x0, y0, x1, y1;
    int clear;
  };
  const Case cases[] = {
      {"within the blocking cell", 5 * 32 + 1, 5 * 32 + 1, 5 * 32 + 30, 5 * 32 + 30, 1},
      {"31 pixels across a cell edge", mid(5) - 16, mid(4), mid(5) + 15, mid(4), 1},
      {"31 pixels into the blocking cell", mid(4), mid(5), mid(4) + 31, mid(5), 1},
      {"through the blocking cell", mid(4), mid(5), mid(6), mid(5), 0},
      {"diagonally through it", mid(4), mid(4), mid(6), mid(6), 0},
      {"from the blocking cell", mid(5), mid(5), mid(7), mid(5), 1},
      {"to the blocking cell", mid(3), mid(5), mid(5), mid(5), 1},
      {"beside it", mid(4), mid(6), mid(6), mid(6), 1},
      {"over a sight-only block", mid(8), mid(9), mid(10), mid(9), 1},
      {"long and open", mid(6), mid(20), mid(25), mid(2), 1},
      {"through a cell off the map", -100, 16, 20, 16, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(line_of_fire_clear(c.x0, c.y0, c.x1, c.y1), c.clear) << c.what;
}

}  // namespace
