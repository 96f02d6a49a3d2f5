// The fog shade: the map border and unseen cells, edges, the means between the centres for
// both camera row parities, and a second frame that changes nothing.
#include <algorithm>

#include "tests/world/view/view_fixture.h"

namespace {

using namespace view_fixture;

class FogShade : public ViewTest {
 protected:
  // The grid point of cell (x, y)'s centre under the current camera.
  static std::pair<int, int> centre(int x, int y) {
    return {2 * (x + y) + 10 - (g_field_view.camera_y >> 3), 2 * (x - y) + 8 - (g_field_view.camera_x >> 4)};
  }
  static uint8_t shade_at(std::pair<int, int> p) { return g_fog_shade[p.first][p.second]; }
  static void unsee(int x, int y) { g_map.fog[map_cell_index(x, y)] = 0x02; }   // another side sees it
};

TEST_F(FogShade, TheMapBorderIsUnseenEvenWhereTheSideSees) {
  const struct {
    int camera_x, camera_y, x, y;
    uint8_t shade;
  } cases[] = {{-1024, 0, 3, 20, 0}, {-1024, 0, 4, 20, 0x80}, {-1536, 1024, 20, 60, 0}, {-1536, 1024, 20, 59, 0x80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    g_field_view.camera_x = c.camera_x;
    g_field_view.camera_y = c.camera_y;
    update_fog_shade();
    EXPECT_EQ(shade_at(centre(c.x, c.y)), c.shade);
  }
}

TEST_F(FogShade, ASeenCellBesideAnUnseenOneIsAnEdgeAndThePointsBetweenAreMeans) {
  for (int camera_y : {0, 8}) {
    SCOPED_TRACE(camera_y);
    g_field_view.camera_x = -512;
    g_field_view.camera_y = camera_y;
    unsee(20, 20);
    update_fog_shade();
    const auto [r, c] = centre(20, 20);
    EXPECT_EQ(shade_at({r, c}), 0);
    EXPECT_EQ(shade_at(centre(21, 20)), 0x40);
    EXPECT_EQ(shade_at(centre(20, 19)), 0x40);
    EXPECT_EQ(shade_at(centre(21, 21)), 0x80);
    // The corner right of the unseen centre: (0 + 0x80 + 0x40 + 0x40) / 4.
    EXPECT_EQ(g_fog_shade[r][c + 2], 0x40);
    EXPECT_EQ(g_fog_shade[r + 2][c], 0x40) << "the corner below";
    EXPECT_EQ(g_fog_shade[r][c + 1], 0x20) << "between the centre and the corner";
    EXPECT_EQ(g_fog_shade[r + 1][c], 0x20) << "between the rows";
    EXPECT_EQ(g_fog_shade[r + 1][c + 1], 0x30) << "(0x20 + 0x40) / 2";
    EXPECT_EQ(g_draw_interface->fog_map[r][c], 0) << "copied where it differs";
    EXPECT_EQ(g_draw_interface->fog_map[r][c + 8], 0x80);
    g_map.fog[map_cell_index(20, 20)] = 0x01;
  }
}

// Over ground nobody sees, the view's first and last fog rows are as dark as the rest,
// whatever the camera's column parity, with the cell rows just outside the view between.
TEST_F(FogShade, UnseenGroundIsDarkUpToTheViewsEdgeRows) {
  std::memset(g_map.fog, 0x02, sizeof g_map.fog);
  const int W = std::min(g_field_view.view_width >> 4, FOG_SHADE_COLUMNS - 12);
  const int H = std::min(g_field_view.view_height >> 3, FOG_SHADE_ROWS - 12);
  for (int camera_x : {-512, -496}) {
    SCOPED_TRACE(camera_x);
    g_field_view.camera_x = camera_x;
    g_field_view.camera_y = 1032;
    update_fog_shade();
    int lit = 0;
    for (int r = 8; r <= H + 8; ++r)
      for (int c = 8; c <= W + 8; ++c) lit += g_fog_shade[r][c] != 0;
    EXPECT_EQ(lit, 0);
  }
}

TEST_F(FogShade, ASecondIdenticalFrameWritesNothingAndMarksNothing) {
  g_field_view.camera_x = -512;
  unsee(20, 20);
  update_fog_shade();
  EXPECT_GT(grid_count(SCREEN_FOGGED | SCREEN_RESTORE), 0);
  const auto [r, c] = centre(20, 20);
  const int x = 16 * (c - 8), y = 8 * (r - 8);   // the corner's view pixel
  EXPECT_EQ(screen_cell(x - 16, y - 8) & 0x18, 0x18);
  EXPECT_EQ(screen_cell(x, y) & 0x18, 0x18);
  dirty_grid_clear(&g_window_manager.screen_grid);
  uint8_t before[FOG_ROWS][FOG_COLUMNS];
  std::memcpy(before, g_draw_interface->fog_map, sizeof before);
  update_fog_shade();
  EXPECT_EQ(grid_count(0xFF), 0);
  EXPECT_EQ(std::memcmp(before, g_draw_interface->fog_map, sizeof before), 0);
}

}  // namespace
