// The minimap as the launcher shows it: a frame captured headless from the demo, checked
// against the demo's own data (the mission's minimap colours, the start units' cells, the
// start camera), never against a stored picture. Kept as screenshots/minimap.png.
#include <string>

#include "engine/pictures/palette_writer.h"
#include "tests/demo/screens/screens_fixture.h"
#include "tools/mkdemo/interface/demo_interface.h"
#include "tools/mkdemo/pictures/demo_pictures.h"
#include "tools/mkdemo/demo_set.h"

namespace {

using namespace screens_fixture;

// The screen pixel of a map cell on the minimap (the 64-cell map is drawn at full scale,
// centred vertically in the panel).
std::pair<int, int> minimap_pixel(int i, int j) {
  const int origin_y = (DEMO_PANEL_H - DEMO_SIZE) / 2;
  return {DEMO_MINIMAP_X + i - j, VIEW_H - DEMO_PANEL_H + origin_y + (i + j) / 2};
}

TEST(MinimapScreenshot, TheMinimapShowsTerrainFogOwnUnitsAndTheView) {
  DemoFolder demo;
  ASSERT_TRUE(demo.ok());
  PngPicture png;
  ASSERT_NO_FATAL_FAILURE(run_and_capture(demo.path(), "TOLVAR_AUTOQUIT_FRAMES=300", "minimap.png", &png));
  ASSERT_EQ(png.width, VIEW_W);
  ASSERT_EQ(png.height, VIEW_H);

  // Terrain: the mission's minimap colour of each cell, in full where the local side has
  // seen it, halved elsewhere; a few cells may carry a dot.
  const std::vector<uint8_t> mini = read_bytes(demo.path() / DEMO_MISSION_64 / "map_mini");
  ASSERT_EQ(mini.size(), size_t(2 * DEMO_SIZE * DEMO_SIZE));
  int checked = 0, matched = 0, seen = 0, unseen = 0;
  for (int j = 8; j < DEMO_SIZE - 8; j += 3)
    for (int i = 8 + (j & 1); i < DEMO_SIZE - 8; i += 2) {
      const size_t at = 2 * size_t(j * DEMO_SIZE + i);
      const uint16_t colour = uint16_t(mini[at] | mini[at + 1] << 8);
      const auto [x, y] = minimap_pixel(i, j);
      const uint16_t shown = pixel_565(png, x, y);
      ++checked;
      if (shown == colour) ++matched, ++seen;
      else if (shown == halved(colour)) ++matched, ++unseen;
    }
  EXPECT_GT(checked, 200);
  EXPECT_GE(matched * 10, checked * 9) << "terrain colours on the diamond";
  EXPECT_GT(unseen, 0) << "the fog: most of the map is not seen yet";
  EXPECT_GT(seen, 0) << "around the units it is";
  const auto [outside_x, outside_y] = minimap_pixel(2, 40);
  EXPECT_EQ(pixel_565(png, outside_x, outside_y), demo_game_palette()[DEMO_STONE + 1]) << "the border ring shows the well";

  // Own units: the first row of the local player's start units, one every three cells
  // from (n / 10, 5n / 8 + 3), each a dot in the colour the mission gives the player.
  const uint16_t own = rgb565(60, 110, 240);
  const int x0 = DEMO_SIZE / 10, y0 = DEMO_SIZE * 5 / 8 + 3;
  int dots = 0;
  for (int k = 0; k < 5; ++k) {
    const auto [x, y] = minimap_pixel(x0 + 3 * k, y0);
    if (pixel_565(png, x, y) == own) ++dots;
  }
  EXPECT_GE(dots, 4) << "the own units' dots";

  // The view's outline: the start camera (the map's centre in the middle of the view)
  // mapped by the plane projection, one pixel wide, white.
  const int camera_x = (-(DEMO_SIZE * 32) / 2 - VIEW_W / 2 + (DEMO_SIZE * 32) / 2) & ~15;
  const int camera_y = ((DEMO_SIZE * 32) / 2 - VIEW_H / 2) & ~7;
  const int top = VIEW_H - DEMO_PANEL_H + (DEMO_PANEL_H - DEMO_SIZE) / 2;
  const int x1 = DEMO_MINIMAP_X + (camera_x >> 5), y1 = top + (camera_y >> 5);
  const int x2 = DEMO_MINIMAP_X + ((camera_x + VIEW_W) >> 5), y2 = top + ((camera_y + VIEW_H) >> 5);
  for (auto [x, y] : {std::pair{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}, {(x1 + x2) / 2, y1}, {x1, (y1 + y2) / 2}})
    EXPECT_EQ(pixel_565(png, x, y), 0xFFFF) << "the outline at " << x << "," << y;
}

}  // namespace
