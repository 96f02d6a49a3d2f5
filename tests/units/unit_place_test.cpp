// Placement (operation 89): what a placed unit keeps of its record.
#include <gtest/gtest.h>

#include "units/unit.h"
#include "units/unit_services.h"

namespace {

// Checks how place() splits a map pixel into a 32-pixel cell and a remainder held in 256ths. For x
// 325 the cell is 325 / 32 = 10 and the remainder 5 is stored as 5 << 8 = 1280.
TEST(Placement, APointGivesTheCellAndTheOffsetInsideItInSteps) {
  const struct {
    int32_t x, y;
    int16_t cell_x, cell_y, offset_x, offset_y;   // offsets in 1/256 pixel
  } cases[] = {
      {320, 96, 10, 3, 0, 0},                  // a cell corner, as the houses give
      {325, 127, 10, 3, 5 << 8, 31 << 8},
      {31, 32, 0, 1, 31 << 8, 0},
      {2047 * 32 + 16, 16, 2047, 0, 16 << 8, 16 << 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    UNIT unit{};
    // Group, return count, health, experience and two ammunition counts come before the pixel and
    // the direction, which goes unchecked here.
    const PLACEMENT_RECORD record{3, 2, 150, 40, {7, 9}, c.x, c.y, 0x1205};
    EXPECT_EQ(place(&unit, &record), 1);
    EXPECT_EQ(unit.cell_x, c.cell_x);
    EXPECT_EQ(unit.cell_y, c.cell_y);
    EXPECT_EQ(unit.offset_x, c.offset_x);
    EXPECT_EQ(unit.offset_y, c.offset_y);
    EXPECT_EQ(unit.mis_group, 3);
    EXPECT_EQ(unit.return_count, 2);
    EXPECT_EQ(unit.health, 150);
    EXPECT_EQ(unit.experience, 40);
    EXPECT_EQ(unit.ammunition[0], 7);
    EXPECT_EQ(unit.ammunition[1], 9);
  }
}

}  // namespace
