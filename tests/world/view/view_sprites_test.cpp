// The view-sprite layers: refused records, pending and merged duplicates, the fill area,
// removal by owner, culling after a scroll, a full array and the order of a layer.
#include "tests/world/view/view_fixture.h"

namespace {

using namespace view_fixture;

class ViewSprites : public ViewTest {
 protected:
  // Walks a layer from its head and returns the record indices in list order. A negative head
  // means an empty layer, while the 16-bit links end in VIEW_SPRITE_NONE, so that value is turned
  // into -1 to stop the loop.
  static std::vector<int32_t> layer(int n) {
    std::vector<int32_t> out;
    for (int32_t i = g_view_sprites.heads[n]; i >= 0;) {
      out.push_back(i);
      const uint16_t next = g_view_sprites.records[i].next;
      i = next == VIEW_SPRITE_NONE ? -1 : next;
    }
    return out;
  }
};

// The accepted pairs are a blended picture in layers 0 and 5, a shadow in 6 and an opaque one in
// 7. Layer 8 is refused because the layers from 8 up are filled by the merge.
TEST_F(ViewSprites, RecordsTheirLayerCannotDrawAreRefused) {
  PICTURE blend(0, 0, 8, 8, RLE_BLEND), shadow(0, 0, 8, 8, RLE_SHADOW), opaque(0, 0, 8, 8, RLE_OPAQUE),
      alpha(0, 0, 8, 8, RLE_ALPHA);
  const struct {
    int layer;
    PICTURE* picture;
    bool accepted;
  } cases[] = {{0, &blend, true},  {5, &blend, true},   {6, &shadow, true}, {7, &opaque, true}, {0, &opaque, false},
               {6, &blend, false}, {7, &blend, false},  {3, &alpha, false}, {8, &blend, false}, {-1, &blend, false},
               {0, nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    reset_view_sprites();
    dirty_grid_clear(&g_window_manager.screen_grid);
    static PICTURE none(0, 0, 1, 1, 0);
    VIEW_SPRITE s = view_sprite(100, 100, 100, c.picture ? *c.picture : none);
    if (!c.picture) s.picture = nullptr;
    EXPECT_EQ(insert_view_sprite(c.layer, &s) >= 0, c.accepted);
    // Without this reset add_view_sprite would meet the record just inserted and refuse it as a
    // pending duplicate.
    reset_view_sprites();
    EXPECT_EQ(add_view_sprite(c.layer, &s) >= 0, c.accepted);
    EXPECT_EQ(grid_count(SCREEN_TERRAIN) > 0, c.accepted);
  }
}

TEST_F(ViewSprites, APendingDuplicateIsRefusedAMergedOneIsAcceptedAndDroppedByTheMerge) {
  PICTURE p(0, 0, 16, 8, RLE_BLEND);
  VIEW_SPRITE s = view_sprite(160, 80, 90, p);
  ASSERT_GE(add_view_sprite(2, &s), 0);
  dirty_grid_clear(&g_window_manager.screen_grid);
  EXPECT_EQ(add_view_sprite(2, &s), -1) << "still pending";
  EXPECT_EQ(grid_count(0xFF), 0);
  merge_view_layers();
  EXPECT_TRUE(layer(2).empty());
  // Merging moves a record from layer n to layer n + 8, here from 2 to 10.
  ASSERT_EQ(layer(10).size(), 1u);
  EXPECT_GE(add_view_sprite(2, &s), 0) << "merged: accepted again";
  EXPECT_EQ(screen_cell(160, 80), SCREEN_TERRAIN);
  merge_view_layers();
  EXPECT_EQ(layer(10).size(), 1u) << "the merge keeps one record";
  EXPECT_TRUE(layer(2).empty());
}

TEST_F(ViewSprites, LayersKeepDepthThenYThenXOrder) {
  PICTURE p(0, 0, 4, 4, RLE_OPAQUE);
  // Each key is depth, y, x. Index 4 (40, 20, 0) comes before index 2 (50, 5, 10) because depth
  // counts before y. Index 3 comes before index 0 because their depth and y are equal and x 3 is
  // less than 10.
  const int keys[][3] = {{50, 10, 10}, {40, 10, 10}, {50, 5, 10}, {50, 10, 3}, {40, 20, 0}};
  std::vector<int32_t> index;
  for (const auto& k : keys) {
    VIEW_SPRITE s = view_sprite(k[2], k[1], k[0], p);
    index.push_back(insert_view_sprite(7, &s));
  }
  EXPECT_EQ(layer(7), (std::vector<int32_t>{index[1], index[4], index[2], index[3], index[0]}));
  merge_view_layers();
  // The same indices appear in layer 15: the merge relinks the records and does not copy them.
  EXPECT_EQ(layer(15), (std::vector<int32_t>{index[1], index[4], index[2], index[3], index[0]}));
}

TEST_F(ViewSprites, APictureOutsideTheFillAreaIsRefused) {
  PICTURE p(-8, -8, 16, 16, RLE_BLEND);
  g_field_view.camera_x = 1000;
  g_field_view.camera_y = 500;
  rect_set(g_map_fill_area, 1000, 500, 1099, 599);   // view (0, 0) to (99, 99)
  // The picture's offset of -8 moves its left edge: 108 gives 100, one past the last column, and
  // 107 gives 99, which still touches.
  VIEW_SPRITE outside = view_sprite(108, 50, 10, p), touching = view_sprite(107, 50, 10, p);
  EXPECT_EQ(add_view_sprite(0, &outside), -1);
  EXPECT_EQ(grid_count(0xFF), 0);
  EXPECT_GE(add_view_sprite(0, &touching), 0);
}

TEST_F(ViewSprites, RemovalByOwnerAndMaskMarksTheWholePicture) {
  PICTURE p(0, 0, 17, 8, RLE_BLEND);
  VIEW_SPRITE a = view_sprite(0, 0, 10, p, 7), b = view_sprite(200, 200, 10, p, 7), c = view_sprite(400, 0, 10, p, 8);
  ASSERT_GE(insert_view_sprite(1, &a), 0);
  ASSERT_GE(insert_view_sprite(3, &b), 0);
  ASSERT_GE(insert_view_sprite(1, &c), 0);
  merge_view_layers();
  ASSERT_GE(insert_view_sprite(1, &b), 0);   // owner 7 again, still pending in layer 1
  // Mask bit 1 covers layer 1 and its merged layer 9. Owner 7 therefore loses a in layer 9 and the
  // pending b in layer 1, but keeps b in layer 11.
  remove_view_sprites(7, 1u << 1);
  EXPECT_TRUE(layer(1).empty());
  EXPECT_EQ(layer(9).size(), 1u) << "owner 8 stays";
  EXPECT_EQ(layer(11).size(), 1u) << "layer 11 is not in the mask";
  EXPECT_EQ(screen_cell(0, 0), SCREEN_TERRAIN);
  EXPECT_EQ(screen_cell(16, 0), SCREEN_TERRAIN) << "the picture's 17th column";
  EXPECT_EQ(screen_cell(200, 200), SCREEN_TERRAIN);
  // Inserting and merging leave the grid alone, so the marks above come from the removal.
  EXPECT_EQ(screen_cell(400, 0), 0);
  remove_view_sprites(7, ALL_VIEW_LAYERS);
  EXPECT_TRUE(layer(11).empty());
  int free_owner_zero = 0;
  // A freed record has owner 0, so only owner 8's record is left out of this count.
  for (const VIEW_SPRITE& s : g_view_sprites.records) free_owner_zero += s.owner == 0;
  EXPECT_EQ(free_owner_zero, VIEW_SPRITE_COUNT - 1);
}

TEST_F(ViewSprites, CullingDropsWhatTheScrollTookOutOfTheViewOrTheDepthRange) {
  PICTURE p(0, 0, 16, 16, RLE_BLEND);
  // Depths from -63 to 959 are kept. A picture 16 wide at x -15 still shows one column, at -16
  // none.
  const struct {
    int x, y, depth, dy;
    bool kept;
  } cases[] = {{100, 100, -63, -100, true}, {100, 100, -64, -100, false}, {100, 100, 959, 50, true},
               {100, 100, 960, 50, false}, {1023, 100, 500, 0, true}, {1024, 100, 500, 0, false},
               {-15, 100, 500, 0, true},  {-16, 100, 500, 0, false}, {100, 767, 500, 0, true},
               {100, -16, 500, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " d" + std::to_string(c.depth));
    reset_view_sprites();
    // The table gives the values after the scroll, so the record starts at y and depth minus dy.
    // In the first row it is inserted at y 200, depth 37 and scrolled by -100 to y 100, depth -63.
    VIEW_SPRITE s = view_sprite(c.x, c.y - c.dy, c.depth - c.dy, p);
    ASSERT_GE(insert_view_sprite(0, &s), 0);
    scroll_view_sprites(0, c.dy);
    cull_view_sprites();
    EXPECT_EQ(layer(0).size(), c.kept ? 1u : 0u);
  }
}

TEST_F(ViewSprites, The8193rdRecordIsRefused) {
  PICTURE p(0, 0, 4, 4, RLE_BLEND);
  for (int i = 0; i < VIEW_SPRITE_COUNT; ++i) {
    // Each record gets its own position, so none is refused as a duplicate of an earlier one.
    VIEW_SPRITE s = view_sprite(i % 1000, i / 1000, 0, p);
    // Layers 6 and 7 do not take a blended picture, so their turns go to layers 0 and 1.
    ASSERT_GE(insert_view_sprite(i % 8 == 6 ? 0 : i % 8 == 7 ? 1 : i % 8, &s), 0) << i;
  }
  VIEW_SPRITE last = view_sprite(500, 500, 0, p);
  EXPECT_EQ(insert_view_sprite(0, &last), -1);
  remove_view_sprites(1, ALL_VIEW_LAYERS);
  EXPECT_GE(insert_view_sprite(0, &last), 0);
}

}  // namespace
