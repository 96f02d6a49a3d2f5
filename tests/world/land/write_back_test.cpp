// The write-back of a map holding records of every kind that the map file may carry: the
// clipped records first, then each kind's bytes cell by cell, the bridges last.
#include <gtest/gtest.h>

#include "tests/world/land_fixture.h"
#include "world/land/clipped_records.h"
#include "world/land/land_kinds.h"
#include "world/map/map_files.h"
#include "world/players/sides.h"

namespace {

using namespace land_fixture;

class WriteBack : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    saved_sides_ = g_sides_in_play;
  }
  void TearDown() override {
    for (int k : {LAND_KIND_DOM, LAND_KIND_MOST}) g_land_registry[k]->unload();
    remove_clipped_records();
    free_map();
    g_sides_in_play = saved_sides_;
    ExchangeTest::TearDown();
  }
  static Bytes bytes_of(const std::vector<MAP_FILE_RECORD>& records) {
    Bytes out;
    for (const MAP_FILE_RECORD& r : records) {
      const Bytes b = record_bytes(r);
      out.insert(out.end(), b.begin(), b.end());
    }
    return out;
  }
  uint32_t saved_sides_ = 0;
};

TEST_F(WriteBack, AMixedMapComesBackInItsOrderWithoutWhatIsGone) {
  const std::vector<std::string> names(LAND_KIND_NAMES, LAND_KIND_NAMES + LAND_KIND_COUNT);
  // One record per cell, so that the chain order plays no part; the cells of the wiped
  // records are in row 20.
  const MAP_FILE_RECORD clipped_tree = record(2 * 32 + 8, 9 * 32 + 8, LAND_KIND_TREE, 1),
                        clipped_house = record(29 * 32, 12 * 32, LAND_KIND_DOM, 0, 0),
                        fre = record(5 * 32 + 20, 6 * 32 + 4, LAND_KIND_FRE, 3),
                        house = record(12 * 32, 8 * 32, LAND_KIND_DOM, 2, 1),
                        fence = record(14 * 32 + 16, 8 * 32 + 16, LAND_KIND_ZABOR, 32, 0, 9),
                        tree = record(10 * 32 + 24, 10 * 32 + 8, LAND_KIND_TREE, 2, 1),
                        lay = record(11 * 32 + 8, 10 * 32 + 24, LAND_KIND_LAY, 1, 1),
                        knocked = record(12 * 32 + 8, 10 * 32 + 8, LAND_KIND_STAND, 3, 1),
                        obstacle = record(5 * 32 + 8, 20 * 32 + 8, LAND_KIND_STAND, 0),
                        crater = record(6 * 32 + 12, 20 * 32 + 12, LAND_KIND_VOR, 1),
                        pontoon = record(7 * 32, 20 * 32, LAND_KIND_PONTON, 8),
                        cliff = record(8 * 32, 20 * 32, LAND_KIND_CLIFF, 65),
                        bridge = record(16 * 32, 24 * 32, LAND_KIND_MOST, 0, 2);
  write_mission(plain_map(32, 32), names,
                {bridge, pontoon, clipped_tree, fre, crater, house, cliff, fence, clipped_house, tree, lay, obstacle,
                 knocked});
  ASSERT_EQ(load_map(), 1) << last_report();
  g_sides_in_play = 0x3;
  // Nobody sees row 20 wiped: the obstacle is removed, the crater destroyed and the
  // pontoon sunk, each still remembered by both sides in play; the cliff stays.
  for (int x = 5; x <= 8; ++x) land_cell_wiped(x, 20, 0);
  for (int x = 5; x <= 7; ++x) EXPECT_NE(g_map.cells[map_cell_index(x, 20)].objects, MAP_NO_RECORD) << x;
  ASSERT_EQ(save_map(), 1) << last_report();
  EXPECT_EQ(fromgame("map_objects"), bytes_of({clipped_tree, clipped_house, fre, house, fence, tree, lay, knocked, cliff, bridge}));
}

}  // namespace
