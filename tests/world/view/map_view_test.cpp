// The map view's passes with a recording renderer, and the field camera.
#include "tests/world/view/view_fixture.h"
#include "world/view/map_view.h"

namespace {

using namespace view_fixture;

// Runs the terrain pass, the object pass and the camera step against a renderer that records its
// calls, then checks those calls and the bits left in the screen grid. A grid cell covers 16 x 8
// view pixels and carries state between passes: a terrain mark asks for ground, a restore mark
// tells the object pass to put back what was drawn over. An inserted sprite stays pending until a
// merge moves it on, as from layer 0 to layer 8. Most object pass tests settle the fog first,
// because fog changes mark cells of their own.
class MapView : public ViewTest {
 protected:
  void TearDown() override {
    // A test may point this global at a vector of its own, which is gone by now, so the pointer
    // and its count are dropped together.
    g_terrain_tiles = nullptr;
    g_terrain_tile_count = 0;
    ViewTest::TearDown();
  }
  // The height sits in the top five bits of the terrain word, so h must be 0 to 31; the mask keeps
  // the low 11 bits. Height 3 is stored as 3 << 11 = 0x1800.
  static void set_height(int x, int y, int h) {
    uint16_t& t = g_map.cells[map_cell_index(x, y)].terrain;
    t = uint16_t((t & 0x7FF) | h << 11);
  }
  // Settles the fog map so that the object pass's own fog marks stay out of the way.
  static void settle_fog() {
    update_fog_shade();
    // Must follow the update, which marks the cells it changes. With the shade already current, a
    // later update adds no marks.
    dirty_grid_clear(&g_window_manager.screen_grid);
    calls().clear();
  }
  // Returns a static copy, so the result survives a change to the call list but is overwritten by
  // the next successful search. Check one result fully before asking for another.
  static const CALL* rhomb_at(int x, int y) {
    static CALL found;
    for (const CALL& c : calls())
      if (c.op == "rhomb" && c.args[0] == x && c.args[1] == y) return &(found = c);
    return nullptr;
  }
};

TEST_F(MapView, ATerrainPassWithoutMarkedCellsDrawsAndMergesNothing) {
  PICTURE p(0, 0, 8, 8, RLE_BLEND);
  VIEW_SPRITE s = view_sprite(100, 100, 50, p);
  ASSERT_GE(insert_view_sprite(0, &s), 0);
  // Drawn is not a terrain mark, so the pass still has no cell to work on.
  screen_cell(300, 300) = SCREEN_DRAWN;
  draw_terrain_pass();
  // Each recorded call is a failure of its own, named by its operation.
  for (const CALL& c : calls()) ADD_FAILURE() << c.op;
  EXPECT_GE(g_view_sprites.heads[0], 0) << "still pending";
  // Layer 8 is where a merge would have put the sprite of layer 0; -1 is an empty list.
  EXPECT_EQ(g_view_sprites.heads[8], -1);
}

// A cell's four corner heights come from itself and its neighbours: (10, 5) gives the top, (10, 6)
// the left, (11, 5) the right and (11, 6) the bottom.
TEST_F(MapView, InteriorCellsGetTheirTileAndCornerHeightsBorderCellsTheBlankTile) {
  std::vector<uint8_t> tiles(1024, 9);
  g_terrain_tiles = tiles.data();
  g_terrain_tile_count = 1;
  set_height(10, 5, 1);
  set_height(10, 6, 2);
  set_height(11, 5, 3);
  set_height(11, 6, 4);
  // A height on the border cell itself, which must still be drawn flat: the expected corners are
  // all 0.
  set_height(2, 2, 7);
  // Cell (10, 5) has its top corner at (160, 240), cell (2, 2) at (0, 64).
  dirty_grid_mark(&g_window_manager.screen_grid, 160, 250, 160, 250, SCREEN_TERRAIN);
  dirty_grid_mark(&g_window_manager.screen_grid, 0, 80, 0, 80, SCREEN_TERRAIN);
  // The sprite lies far from both marked cells, so its merge depends on the pass having some
  // marked cell, not on one beneath it.
  PICTURE p(0, 0, 8, 8, RLE_BLEND);
  VIEW_SPRITE s = view_sprite(600, 600, 50, p);
  ASSERT_GE(insert_view_sprite(0, &s), 0);
  draw_terrain_pass();
  const CALL* interior = rhomb_at(160, 240);
  ASSERT_NE(interior, nullptr);
  EXPECT_EQ(interior->args, (std::vector<int>{160, 240, 2, 3, 1, 4})) << "left, right, top, bottom";
  EXPECT_EQ(interior->p1, tiles.data());
  const CALL* border = rhomb_at(0, 64);
  // From here the interior pointer shows this call too, as both point at the same static copy.
  ASSERT_NE(border, nullptr);
  EXPECT_EQ(border->args, (std::vector<int>{0, 64, 0, 0, 0, 0}));
  EXPECT_NE(border->p1, tiles.data());
  EXPECT_EQ(static_cast<const uint8_t*>(border->p1)[512], 0);
  EXPECT_EQ(g_view_sprites.heads[0], -1) << "merged by a pass with marked cells";
  EXPECT_GE(g_view_sprites.heads[8], 0);
  EXPECT_EQ(calls_of("reset_depth").size(), 2u) << "one per rectangle";
  // The pass uses up the terrain mark and leaves the bits that make the object pass treat the cell
  // as freshly painted.
  EXPECT_EQ(screen_cell(160, 250), SCREEN_DRAWN | SCREEN_RESTORE | SCREEN_FOGGED);
  EXPECT_EQ(g_draw_interface->shadow_tint[0], g_draw_interface->shadow_tint[1]);
}

TEST_F(MapView, TheLayersAreDrawnWithTheirOwnOperations) {
  PICTURE blend(0, 0, 8, 8, RLE_BLEND), shadow(0, 0, 8, 8, RLE_SHADOW), object(0, 0, 8, 8, RLE_OPAQUE);
  VIEW_SPRITE a = view_sprite(100, 100, 50, blend), b = view_sprite(100, 100, 50, shadow),
              c = view_sprite(100, 100, 77, object);
  // For a shadow the palette field carries a small number instead of an address; it comes out as
  // the third argument of shadow_back.
  b.palette = reinterpret_cast<const uint16_t*>(intptr_t(4));   // the shadow flag
  ASSERT_GE(add_view_sprite(3, &a), 0);
  ASSERT_GE(add_view_sprite(6, &b), 0);
  ASSERT_GE(add_view_sprite(7, &c), 0);
  draw_terrain_pass();
  std::vector<std::string> sprites;
  // The added sprites mark cells, so ground is painted as well; those calls are left out to
  // compare only the sprite operations, in layer order 3, 6, 7.
  for (const CALL& call : calls())
    if (call.op != "rhomb" && call.op != "reset_depth") sprites.push_back(call.op);
  EXPECT_EQ(sprites, (std::vector<std::string>{"blend_back", "shadow_back", "object_back"}));
  EXPECT_EQ(calls_of("shadow_back")[0].args[2], 4);
  EXPECT_EQ(calls_of("object_back")[0].args[2], 77);
}

// Four cells cover the combinations: shadow or drawn with the restore bit is restored, the restore
// bit alone is just cleared, and drawn without it stays as it was. Only the shadow cell also has
// its depth flag cleared.
TEST_F(MapView, TheObjectPassRestoresWhatWasDrawnOverAndClearsTheRestoreBit) {
  settle_fog();
  screen_cell(0, 0) = SCREEN_SHADOW | SCREEN_RESTORE;
  screen_cell(80, 40) = SCREEN_DRAWN | SCREEN_RESTORE;
  screen_cell(160, 80) = SCREEN_RESTORE;
  screen_cell(320, 160) = SCREEN_DRAWN;
  draw_object_pass();
  ASSERT_EQ(calls_of("clear_depth_flag").size(), 1u);
  EXPECT_EQ(calls_of("clear_depth_flag")[0].args, (std::vector<int>{0, 0, 16, 8}));
  const std::vector<CALL> restores = calls_of("restore");
  ASSERT_EQ(restores.size(), 2u);
  EXPECT_EQ(restores[0].args, (std::vector<int>{0, 0, 16, 8}));
  EXPECT_EQ(restores[1].args, (std::vector<int>{80, 40, 16, 8}));
  EXPECT_EQ(screen_cell(0, 0), 0);
  EXPECT_EQ(screen_cell(80, 40), 0);
  EXPECT_EQ(screen_cell(160, 80), 0);
  EXPECT_EQ(screen_cell(320, 160), SCREEN_DRAWN) << "drawn over but not to be restored";
  EXPECT_EQ(grid_count(SCREEN_RESTORE), 0);
}

TEST_F(MapView, ABandWithReversedCornersIsDrawnAndErasedOrdered) {
  settle_fog();
  g_field_view.band_x1 = 100, g_field_view.band_y1 = 80;
  g_field_view.band_x2 = 20, g_field_view.band_y2 = 10;
  draw_object_pass();
  const std::vector<CALL> rects = calls_of("rect");
  ASSERT_EQ(rects.size(), 1u);
  // Both corner pixels belong to the band: 100 - 20 + 1 = 81 wide and 80 - 10 + 1 = 71 high.
  // Arguments after the fourth are not compared.
  EXPECT_EQ(std::vector<int>(rects[0].args.begin(), rects[0].args.begin() + 4), (std::vector<int>{20, 10, 81, 71}));
  EXPECT_EQ(screen_cell(20, 10), SCREEN_AGAIN | SCREEN_FOGGED | SCREEN_DRAWN);
  EXPECT_EQ(screen_cell(100, 80), SCREEN_AGAIN | SCREEN_FOGGED | SCREEN_DRAWN);
  EXPECT_EQ(screen_cell(60, 40), 0) << "inside the band";
  // The next frame erases the outline: its cells are restored, the inside is not.
  calls().clear();
  // Nothing sets a restore bit between the two passes, so the restores must follow from the marks
  // the first pass left.
  draw_object_pass();
  const std::vector<CALL> restores = calls_of("restore");
  EXPECT_FALSE(restores.empty());
  for (const CALL& r : restores) {
    // A restore may span several cells, so it is tested as a rectangle, with its right and bottom
    // ends exclusive.
    const bool covers_inside = r.args[0] <= 60 && 60 < r.args[0] + r.args[2] && r.args[1] <= 40 && 40 < r.args[1] + r.args[3];
    EXPECT_FALSE(covers_inside) << r.args[0] << "," << r.args[1];
    // The rectangle must contain one of the outline's lines x = 20, x = 100, y = 10 or y = 80.
    // Whole cells are restored, so x = 20 is covered by the column from 16 to 31.
    const bool on_edge = (r.args[0] <= 20 && 20 < r.args[0] + r.args[2]) || (r.args[0] <= 100 && 100 < r.args[0] + r.args[2]) ||
                         (r.args[1] <= 10 && 10 < r.args[1] + r.args[3]) || (r.args[1] <= 80 && 80 < r.args[1] + r.args[3]);
    EXPECT_TRUE(on_edge) << r.args[0] << "," << r.args[1];
  }
}

TEST_F(MapView, CrossingSitesAreBlendedBlueWhileTheirDisplayIsOn) {
  settle_fog();
  g_map.flags[map_cell_index(10, 5)] |= 1u << CELL_CROSSING_SHIFT;
  g_field_view.crossing_display = 1;
  draw_object_pass();
  const std::vector<CALL> blends = calls_of("blend_rhomb");
  ASSERT_EQ(blends.size(), 1u);
  // The rhomb starts at the cell's top corner, and the blue 127 is cut to five bits: 127 >> 3 =
  // 15.
  EXPECT_EQ(blends[0].args, (std::vector<int>{160, 240, 127 >> 3}));
  // The rhomb's left corner is (128, 256), so this pixel lies just inside it.
  EXPECT_EQ(screen_cell(140, 260), SCREEN_AGAIN | SCREEN_FOGGED | SCREEN_DRAWN);
}

// The move is exactly one grid column and one grid row. The strips share the corner cell, hence
// the - 1 in the count.
TEST_F(MapView, ASmallCameraMoveScrollsAndFillsOnlyTheUncoveredStrips) {
  g_field_view.target_x = 16;
  g_field_view.target_y = 8;
  field_apply_camera();
  EXPECT_EQ(g_field_view.camera_x, 16);
  EXPECT_EQ(g_field_view.camera_y, 8);
  const std::vector<CALL> scrolls = calls_of("scroll");
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0].args, (std::vector<int>{16, 8}));
  EXPECT_EQ(grid_count(SCREEN_TERRAIN), 64 + 96 - 1) << "the bottom row and the right column of cells";
  EXPECT_EQ(screen_cell(500, 765) & SCREEN_TERRAIN, SCREEN_TERRAIN);
  EXPECT_EQ(screen_cell(1010, 300) & SCREEN_TERRAIN, SCREEN_TERRAIN);
  // A cell whose picture was scrolled needs no new ground, but its fog and objects must be
  // renewed.
  EXPECT_EQ(screen_cell(500, 300), SCREEN_FOGGED | SCREEN_RESTORE);
  EXPECT_EQ(g_map_fill_area[0], 1008 + 16) << "the last strip, in absolute pixels";
  EXPECT_EQ(g_map_fill_area[3], 767 + 8);
}

// At a move of 1024, the view's full width, no old column stays visible, so there is nothing to
// scroll; even pending sprites are dropped.
TEST_F(MapView, AMoveOfAViewWidthResetsTheSpritesAndRepaintsAll) {
  PICTURE p(0, 0, 8, 8, RLE_BLEND);
  VIEW_SPRITE s = view_sprite(100, 100, 50, p);
  ASSERT_GE(insert_view_sprite(0, &s), 0);
  g_field_view.target_x = 1024;
  field_apply_camera();
  EXPECT_EQ(g_view_sprites.heads[0], -1);
  EXPECT_TRUE(calls_of("scroll").empty());
  EXPECT_EQ(grid_count(SCREEN_TERRAIN), 64 * 96);
  EXPECT_EQ(g_map_fill_area[0], 1024);
  EXPECT_EQ(g_map_fill_area[2], 2047);
}

// The camera is rounded down to whole grid cells: 1001 becomes 62 * 16 = 992 and 13 becomes 8. The
// target is held so that the view's far edge, not its origin, stops at 2048.
TEST_F(MapView, TheCameraIsAlignedAndTheTargetStaysInTheBounds) {
  field_set_camera(1001, 13);
  field_apply_camera();
  EXPECT_EQ(g_field_view.camera_x, 992);
  EXPECT_EQ(g_field_view.camera_y, 8);
  field_set_camera(-100000, -100000);
  EXPECT_EQ(g_field_view.target_x, -2048);
  EXPECT_EQ(g_field_view.target_y, 0);
  field_set_camera(100000, 100000);
  EXPECT_EQ(g_field_view.target_x, 2048 - 1024);
  EXPECT_EQ(g_field_view.target_y, 2048 - 768);
  // From 1024 this would reach -3976, so the result shows the clamp and not the sum.
  field_scroll_by(-5000, 0);
  EXPECT_EQ(g_field_view.target_x, -2048) << "scrolling stops at the bounds too";
  calls().clear();
  field_apply_camera();
  // The first call jumps 3040 pixels, more than a view width; the second finds the camera already
  // at its target.
  field_apply_camera();
  EXPECT_TRUE(calls_of("scroll").empty()) << "a jump, then no move";
}

TEST_F(MapView, TheFieldRedrawMarksTheWholeView) {
  field_redraw();
  // 64 columns of 16 pixels by 96 rows of 8 pixels make up the 1024 x 768 view.
  EXPECT_EQ(grid_count(SCREEN_TERRAIN), 64 * 96);
}

}  // namespace
