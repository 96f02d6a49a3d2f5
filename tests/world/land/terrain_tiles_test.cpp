// The terrain tiles: only the tiles the map uses are loaded, numbered by first use.
#include <gtest/gtest.h>

#include "tests/world/land_fixture.h"
#include "world/land/terrain_tiles.h"

namespace {

using namespace land_fixture;

// Checks the loading of terrain tiles from words set directly in the map's cells. A test writes a
// patterned tile file, mounts the data folder, fills the cells through set_map and then calls
// load_terrain_tiles, which rewrites those words in place. The tests share the global map and tile
// buffer, so TearDown frees the tiles.
class TerrainTiles : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    g_map.width = g_map.height = MAP_SIDE;
    map_init_cells();
    write_text("data/rhomb.pl", std::string(512, '\0'));
  }
  void TearDown() override {
    free_terrain_tiles();
    ExchangeTest::TearDown();
  }
  // A tile file of n tiles, tile t filled with the byte of pattern (t, i).
  static Bytes tile_file(uint32_t n) {
    Bytes b(size_t(n) * 1024);
    // The remainder runs on across tile borders (1024 % 13 is 10), so tiles 256 apart, whose t * 7
    // is the same byte, still differ.
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t((i / 1024) * 7 + i % 13);
    return b;
  }
  void set_map(int width, int height, const std::vector<uint16_t>& words) {
    g_map.width = width, g_map.height = height;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) g_map.cells[map_cell_index(x, y)].terrain = words[size_t(y) * width + x];
  }
  // index is a slot in the loaded buffer, file_tile a position in the file; the slot must be
  // loaded, as no bounds are checked here.
  static bool tile_is(uint32_t index, uint32_t file_tile) {
    const Bytes file = tile_file(file_tile + 1);
    return memcmp(g_terrain_tiles + index * 1024, file.data() + size_t(file_tile) * 1024, 1024) == 0;
  }
};

TEST_F(TerrainTiles, TilesAreNumberedByFirstUseAndKeepTheirHeights) {
  write_file("data/mappic.rs2", tile_file(8));
  mount_data();
  // The low 11 bits are the tile, the upper 5 the height. Row by row the tiles are 7, 3, 7 and 3,
  // 7, 3, so 7 becomes slot 0 and 3 slot 1.
  const std::vector<uint16_t> words = {7 | 3 << 11, 3 | 31 << 11, 7, 3 | 1 << 11, 7 | 9 << 11, 3};
  set_map(3, 2, words);
  ASSERT_EQ(load_terrain_tiles(), 1) << last_report();
  ASSERT_EQ(g_terrain_tile_count, 2u);
  EXPECT_EQ(g_terrain_used_ids[0], 7);
  EXPECT_EQ(g_terrain_used_ids[1], 3);
  EXPECT_EQ(g_terrain_used_ids[2], TERRAIN_NO_TILE);
  EXPECT_EQ(g_map.cells[map_cell_index(0, 0)].terrain, 0 | 3 << 11);
  EXPECT_EQ(g_map.cells[map_cell_index(1, 0)].terrain, 1 | 31 << 11);
  EXPECT_TRUE(tile_is(0, 7));
  EXPECT_TRUE(tile_is(1, 3));
  EXPECT_EQ(terrain_tile_of_cell(2, 1), g_terrain_tiles + 1024);
  EXPECT_EQ(terrain_tile_of_cell(3, 0), nullptr);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(terrain_file_word(g_map.cells[map_cell_index(x, y)].terrain), words[size_t(y) * 3 + x]);
}

TEST_F(TerrainTiles, HighestTileIsReadToTheFilesEnd) {
  write_file("data/mappic.rs2", tile_file(2048));
  mount_data();
  // 2047 is the largest number 11 bits hold.
  set_map(2, 2, {2047, 2047 | 5 << 11, 2047, 2047});
  ASSERT_EQ(load_terrain_tiles(), 1);
  ASSERT_EQ(g_terrain_tile_count, 1u);
  EXPECT_TRUE(tile_is(0, 2047));
  EXPECT_EQ(g_map.cells[map_cell_index(1, 0)].terrain, 5 << 11);
}

TEST_F(TerrainTiles, ShortFileMissingFileAndEmptyMap) {
  write_file("data/mappic.rs2", tile_file(3));
  mount_data();
  // Tile 5 would start at byte 5120, past the 3072 bytes of the file, yet the load succeeds.
  set_map(2, 1, {1, 5});
  ASSERT_EQ(load_terrain_tiles(), 1);
  EXPECT_TRUE(tile_is(0, 1));
  EXPECT_EQ(Bytes(g_terrain_tiles + 1024, g_terrain_tiles + 2048), Bytes(1024, 0)) << "a tile past the end stays blank";

  set_map(0, 0, {});
  ASSERT_EQ(load_terrain_tiles(), 1) << "a map of no cells uses no tile";
  EXPECT_EQ(g_terrain_tile_count, 0u);
  EXPECT_EQ(g_terrain_tiles, nullptr);

  vfs_reset();
  fs::remove("data/mappic.rs2");
  mount_data();
  // A word of 0 still uses tile 0, so unlike the empty map this one needs the file.
  set_map(1, 1, {0});
  EXPECT_EQ(load_terrain_tiles(), 0);
  EXPECT_EQ(last_report(), "File not found mappic.rs2\n");
}

}  // namespace
