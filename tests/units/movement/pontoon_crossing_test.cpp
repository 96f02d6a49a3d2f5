// A vehicle ordered across a river at a pontoon of the map file: the map file's cell flags
// say whether the pontoon bridges its cell, and the planner and the mover follow them.
#include "movement_fixture.h"

#include "units/pathfind/path_requests.h"
#include "world/land/land_registry.h"

namespace movement_test {
namespace {

constexpr int kRiverX = 12, kPontoonY = 10;

class PontoonCrossing : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    ASSERT_EQ(alloc_map_objects(16), 1);
  }
  void TearDown() override {
    free_map_objects();
    MovementTest::TearDown();
  }
  // A river one cell wide down the whole map, every cell a crossing site, and the map
  // file's pontoon record at (kRiverX, kPontoonY) with the flags the file gives its cell.
  void lay_river(uint32_t pontoon_cell_flags) {
    const uint32_t crossing = 1u << CELL_CROSSING_SHIFT;
    for (int y = 0; y < g_map.height; ++y) flags(kRiverX, y) |= crossing | CELL_BLOCKED_QUARTERS;
    flags(kRiverX, kPontoonY) = crossing | pontoon_cell_flags;
    const int px = kRiverX * 32, py = kPontoonY * 32;
    const uint8_t record[8] = {uint8_t(px), uint8_t(px >> 8), uint8_t(py), uint8_t(py >> 8), LAND_KIND_PONTON, 0, 0, 0};
    ASSERT_NE(g_land_registry[LAND_KIND_PONTON]->place_file_record(record, 0xF), MAP_NO_RECORD);
    ASSERT_EQ(flags(kRiverX, kPontoonY), crossing | pontoon_cell_flags) << "placing keeps the file's flags";
  }
  MOVING_UNIT* ordered_across() {
    MOVING_UNIT* u = vehicle(&truck_, 0, kRiverX - 2, kPontoonY);
    unit_set_destination_point(u, DESTINATION_CELL, int16_t(kRiverX + 2), int16_t(kPontoonY));
    u->path.status = PATH_REQUESTED;
    serve_path_requests();
    return u;
  }
};

TEST_F(PontoonCrossing, AVehicleCrossesWhereTheMapFileBridgesThePontoonsCell) {
  lay_river(CELL_PONTOON);
  MOVING_UNIT* u = ordered_across();
  ASSERT_EQ(u->path.status, PATH_NEW);
  bool on_pontoon = false;
  int x = u->cell_x, y = u->cell_y;
  for (int i = u->path.ring_head; i != u->path.ring_tail; i = (i + 1) & 63) {
    const int d = path_ring_get(&u->path, i);
    x += MOVE_DX[d], y += MOVE_DY[d];
    on_pontoon |= x == kRiverX && y == kPontoonY;
    EXPECT_TRUE(x != kRiverX || y == kPontoonY) << "into the river at " << y;
  }
  EXPECT_TRUE(on_pontoon);
  EXPECT_EQ(drive(u), MOVE_ARRIVED);
  EXPECT_EQ(u->cell_x, kRiverX + 2);
  EXPECT_EQ(u->cell_y, kPontoonY);
}

TEST_F(PontoonCrossing, APontoonOverWaterInTheMapFileCarriesNobody) {
  lay_river(CELL_BLOCKED_QUARTERS);
  MOVING_UNIT* u = ordered_across();
  // Whatever the planner offers, the unit stays on its bank.
  drive(u);
  EXPECT_LT(u->cell_x, kRiverX);
}

}  // namespace
}  // namespace movement_test
