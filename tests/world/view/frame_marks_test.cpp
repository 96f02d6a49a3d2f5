// The frame checks' count of marked cells: a bridge re-adds its pictures in every terrain
// pass, and the cells it marks so are left out; every other mark is counted.
#include <gtest/gtest.h>

#include "engine/files/rs2_writer.h"
#include "interface/windows/compositor.h"
#include "controls/field/field_view.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"
#include "tests/world/land_fixture.h"
#include "tools/rle/rle_codec.h"
#include "world/land/buildings/bridges_writer.h"
#include "world/land/buildings/building_sites.h"
#include "world/land/clipped_records.h"
#include "world/land/land_registry.h"
#include "world/map/land_base.h"
#include "world/view/frame_marks.h"
#include "world/view/view_sprites.h"

namespace {

using namespace land_fixture;

constexpr int kSiteX = 10 * 32, kSiteY = 10 * 32;

// One bridge of a 16 x 12 picture at cell (10, 10) of a 32 x 32 map, the view centred
// on it, an empty screen grid and empty sprite layers.
class FrameMarks : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    g_map.width = g_map.height = MAP_SIDE;
    map_init_cells();
    g_map.width = g_map.height = 32;
    memset(g_map.buildings, 0, sizeof g_map.buildings);
    ASSERT_EQ(alloc_map_objects(100), 1);
    std::vector<uint8_t> grid(484, 0);
    grid[10 * 22 + 10] = 0x01 | 0x04;
    RleImage image;
    image.width = 16;
    image.height = 12;
    image.index.assign(size_t(image.width * image.height), 3);
    image.mask.assign(image.index.size(), 0);
    std::vector<std::vector<uint8_t>> pictures(10);
    pictures[0] = rle_encode(image, RLE_TAG_BLEND);
    std::string error;
    Bytes file;
    ASSERT_TRUE(rs2_encode({bridge_record_encode(Bytes(512, 0), 0, grid, pictures)}, file, error)) << error;
    write_file("data/most.rs2", file);
    mount_data();
    ASSERT_EQ(open_clipped_records(), 1);
    const uint8_t f[8] = {uint8_t(kSiteX), uint8_t(kSiteX >> 8), uint8_t(kSiteY), uint8_t(kSiteY >> 8),
                          LAND_KIND_MOST, 0, 0, 0};
    most()->place_file_record(f, 0xF);
    ASSERT_EQ(most()->load_graphics(), 1) << last_report();
    place_bridges_and_houses();

    FIELD_VIEW& v = g_field_view;
    v.camera_x = kSiteX - kSiteY - 512;
    v.camera_y = (kSiteX + kSiteY) / 2 - 384;
    v.view_width = 1024;
    v.view_height = 768;
    rect_set(g_map_fill_area, v.camera_x, v.camera_y, v.camera_x + 1023, v.camera_y + 767);
    reset_view_sprites();
    grid_ = &g_window_manager.screen_grid;
    grid_->columns = 64;
    grid_->rows = 96;
    dirty_grid_clear(grid_);
  }
  void TearDown() override {
    reset_view_sprites();
    most()->unload();
    remove_clipped_records();
    memset(g_map.buildings, 0, sizeof g_map.buildings);
    ExchangeTest::TearDown();
  }
  LAND_BASE* most() { return g_land_registry[LAND_KIND_MOST]; }
  // The bridge's part of one terrain pass: its pictures again, merged into the layers.
  static void terrain_pass() {
    draw_bridges();
    merge_view_layers();
  }
  int all_marked() const {
    int n = 0;
    for (int r = 0; r < grid_->rows; ++r)
      for (int c = 0; c < grid_->columns; ++c) n += (grid_->cells[r][c] & SCREEN_TERRAIN) != 0;
    return n;
  }
  DIRTY_GRID* grid_ = nullptr;
};

TEST_F(FrameMarks, ABridgeInViewAndNothingElseChangedMarksOnlyItsOwnCells) {
  terrain_pass();
  dirty_grid_clear(grid_);
  terrain_pass();   // the second frame: nothing changed
  // The picture at the view's centre, 16 x 12 from its hot spot: two columns of cells,
  // two or three rows.
  EXPECT_GE(all_marked(), 2) << "the bridge marks its cells in every pass";
  EXPECT_EQ(marked_cells_beside_bridges(grid_, SCREEN_TERRAIN), 0);

  // Anything else that marks is counted: a cell far from the bridge, and a picture of
  // another owner there.
  dirty_grid_mark(grid_, 0, 0, 15, 7, SCREEN_TERRAIN);
  EXPECT_EQ(marked_cells_beside_bridges(grid_, SCREEN_TERRAIN), 1);
  const RLE_SPRITE* picture = nullptr;
  for (int layer = 0; layer < VIEW_LAYERS && !picture; ++layer)
    if (g_view_sprites.heads[layer] >= 0) picture = g_view_sprites.records[g_view_sprites.heads[layer]].picture;
  ASSERT_NE(picture, nullptr);
  VIEW_SPRITE other{};
  other.x = 100 + int16_t(-picture->dx), other.y = int16_t(200 - picture->dy);
  other.depth = other.y;
  other.owner = 7;
  other.picture = picture;
  ASSERT_GE(add_view_sprite(2, &other), 0);
  merge_view_layers();
  EXPECT_GE(marked_cells_beside_bridges(grid_, SCREEN_TERRAIN), 3);
  EXPECT_EQ(marked_cells_beside_bridges(grid_, 0x80), 0) << "only the bits asked for";
}

}  // namespace
