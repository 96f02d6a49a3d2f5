// The map view as the launcher shows it: a frame captured headless from the demo, checked
// against the demo's own constants (the landmark's colour, the water tile's colours),
// never against a stored picture. The frame is kept as screenshots/map_view.png.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "tests/demo/screens/screens_fixture.h"
#include "tools/mkdemo/units/demo_armour_pictures.h"
#include "tools/mkdemo/interface/demo_interface.h"
#include "tools/mkdemo/missions/demo_mission.h"
#include "tools/mkdemo/pictures/demo_pictures.h"
#include "tools/mkdemo/demo_set.h"

namespace {

// Whether a map-file record of a bridge or a pontoon lies within 6 cells of the cell.
bool near_bridge_or_pontoon(const std::vector<uint8_t>& objects, int x, int y) {
  for (size_t at = 0; at + 8 <= objects.size(); at += 8) {
    const std::string name = DEMO_LAND_NAMES[objects[at + 4] % DEMO_LAND_NAME_COUNT];
    if (name != "most" && name != "ponton") continue;
    const int ox = int16_t(objects[at] | objects[at + 1] << 8) >> 5, oy = int16_t(objects[at + 2] | objects[at + 3] << 8) >> 5;
    if (std::abs(x - ox) <= 6 && std::abs(y - oy) <= 6) return true;
  }
  return false;
}

using namespace screens_fixture;

constexpr int GROUND_WATER = 2;   // the demo's groundtypes list: grass, road, water, ...

// The view pixel of a cell's centre under the camera.
std::pair<int, int> cell_centre(int x, int y, int camera_x, int camera_y) {
  return {32 * (x - y) - camera_x, 16 * (x + y) + 16 - camera_y};
}

TEST(MapViewScreenshot, TheDemoShowsTheLandmarkAndTheRiverUnderTheFog) {
  DemoFolder demo;
  ASSERT_TRUE(demo.ok());
  // Edge scrolling is on at a high speed: the pointer of a headless run rests at (0, 0),
  // yet without a pointer in the window the camera stays where the mission puts it.
  set_setting(demo.path() / "PolTest.ini", "EdgeScrollSpeed", "100");
  PngPicture png;
  ASSERT_NO_FATAL_FAILURE(run_and_capture(demo.path(), "TOLVAR_AUTOQUIT_FRAMES=20", "map_view.png", &png));
  ASSERT_EQ(png.width, VIEW_W);
  ASSERT_EQ(png.height, VIEW_H);

  int camera_x, camera_y;
  start_camera(DEMO_SIZE, &camera_x, &camera_y);
  // The landmark shows its own colour over each whole cell: at half brightness where no
  // unit sees it yet, in full where the squads beside it already do.
  const int first = DEMO_SIZE / 2 - DEMO_LANDMARK_OFFSET;
  for (int dy = 0; dy < DEMO_LANDMARK_CELLS; ++dy)
    for (int dx = 0; dx < DEMO_LANDMARK_CELLS; ++dx) {
      const auto [x, y] = cell_centre(first + dx, first + dy, camera_x, camera_y);
      ASSERT_TRUE(x >= 0 && x < VIEW_W && y >= 0 && y < VIEW_H) << "the landmark lies in the start view";
      const uint16_t centre = pixel_565(png, x, y);
      EXPECT_TRUE(centre == DEMO_LANDMARK_565 || centre == halved(DEMO_LANDMARK_565)) << "landmark at " << x << "," << y;
      for (auto [ox, oy] : {std::pair{-12, 0}, {12, 0}, {0, -6}, {0, 6}})
        EXPECT_EQ(pixel_565(png, x + ox, y + oy), centre) << "landmark at " << x + ox << "," << y + oy;
    }

  // Every pixel at a water cell's centre is a colour the water tile takes at some light,
  // halved where nothing sees the river yet, in full where the start view's units do, and
  // between the two on the edge of their sight (where the fog shades it in part).
  const std::vector<uint16_t> palette = demo_terrain_palette();
  const std::vector<uint8_t> tiles = demo_terrain_tiles();
  std::set<uint16_t> water_colours;
  for (int row = 0; row < 64; ++row)
    for (size_t i = 0; i < 1024; ++i) water_colours.insert(palette[size_t(row) * 256 + tiles[DEMO_TILE_WATER * 1024 + i]]);
  const auto watery = [&](uint16_t p) {
    for (uint16_t c : water_colours) {
      const uint16_t h = halved(c);
      bool in = true;
      for (const auto& [shift, mask] : {std::pair{11, 31}, {5, 63}, {0, 31}})
        in = in && (p >> shift & mask) >= (h >> shift & mask) && (p >> shift & mask) <= (c >> shift & mask);
      if (in) return true;
    }
    return false;
  };
  const std::vector<uint8_t> flags = read_bytes(demo.path() / DEMO_MISSION_64 / "map_flags");
  ASSERT_EQ(flags.size(), size_t(4 * DEMO_SIZE * DEMO_SIZE));
  const std::vector<uint8_t> objects = read_bytes(demo.path() / DEMO_MISSION_64 / "map_objects");
  int checked = 0;
  for (int y = 4; y < DEMO_SIZE - 4; ++y)
    for (int x = 4; x < DEMO_SIZE - 4; ++x) {
      if (((u32_at(flags, 4 * size_t(y * DEMO_SIZE + x)) >> 8) & 7) != GROUND_WATER) continue;
      if (near_bridge_or_pontoon(objects, x, y)) continue;   // their decks cover the water
      const auto [px, py] = cell_centre(x, y, camera_x, camera_y);
      if (px < 0 || px >= VIEW_W || py < 0 || py >= VIEW_H) continue;
      if (px < DEMO_PANEL_W && py >= VIEW_H - DEMO_PANEL_H) continue;   // under the bottom panel
      ++checked;
      EXPECT_TRUE(watery(pixel_565(png, px, py))) << "water cell " << x << "," << y;
    }
  EXPECT_GT(checked, 20) << "the river crosses the start view";

  // The bottom panel lies at the foot of the screen in its picture's size: its plain
  // background between the plane buttons and the order grid, in the interface palette.
  const uint16_t fill = demo_game_palette()[DEMO_PANEL_FILL];
  EXPECT_EQ(pixel_565(png, 380, VIEW_H - DEMO_PANEL_H / 2), fill);
  EXPECT_NE(pixel_565(png, 380, VIEW_H - DEMO_PANEL_H - 8), fill) << "the field above the panel";
}

// A few turns on, the units see: the demo's tanks stand in the start view with their hulls
// and turrets in the colours of their tables, and the turrets sit on the hulls. Colours the
// terrain or the land objects can show are left out of the count.
TEST(MapViewScreenshot, TheDemoTanksShowHullsAndTurretsInTheirColours) {
  DemoFolder demo;
  ASSERT_TRUE(demo.ok());
  set_setting(demo.path() / "PolTest.ini", "EdgeScrollSpeed", "0");
  PngPicture png;
  ASSERT_NO_FATAL_FAILURE(run_and_capture(demo.path(), "TOLVAR_AUTOQUIT_TURNS=25", "map_view_tanks.png", &png));

  std::set<uint16_t> other;   // what the field shows besides the units
  for (uint16_t c : demo_terrain_palette()) other.insert({c, halved(c)});
  for (uint16_t c : demo_game_palette()) other.insert({c, halved(c)});
  // The units stand on seen cells: their pictures show at full brightness.
  const auto ramp = [&](const std::vector<uint16_t>& table, int first) {
    std::set<uint16_t> out;
    for (int i = 0; i < 16; ++i)
      if (!other.count(table[size_t(first + i)])) out.insert(table[size_t(first + i)]);
    return out;
  };
  const std::set<uint16_t> hull = ramp(demo_armour_colours(false), DEMO_ARMOUR_HULL);
  const std::set<uint16_t> turret = ramp(demo_armour_colours(false), DEMO_ARMOUR_TURRET);
  ASSERT_GT(hull.size(), 8u);
  ASSERT_GT(turret.size(), 8u);
  std::vector<std::pair<int, int>> hull_pixels, turret_pixels;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) {
      const uint16_t c = pixel_565(png, x, y);
      if (hull.count(c)) hull_pixels.push_back({x, y});
      if (turret.count(c)) turret_pixels.push_back({x, y});
    }
  EXPECT_GT(hull_pixels.size(), 300u) << "several hulls in the start view";
  EXPECT_GT(turret_pixels.size(), 60u) << "with their turrets";
  size_t far = 0;
  for (const auto& [tx, ty] : turret_pixels)
    far += std::none_of(hull_pixels.begin(), hull_pixels.end(), [&](const std::pair<int, int>& h) {
      return std::abs(h.first - tx) <= 24 && std::abs(h.second - ty) <= 16;
    });
  EXPECT_LT(far * 20, turret_pixels.size()) << far << " turret pixels far from every hull";
}

}  // namespace
