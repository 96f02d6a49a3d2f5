// The planes on screen through a recording renderer: plane and shadow points, the bars,
// the picture direction and the marked screen cells.
#include "tests/units/air/air_fixture.h"
#include "tests/units/display/display_fixture.h"
#include "units/air/wing_display.h"

namespace air_test {
namespace {

using display_fixture::calls;
using display_fixture::calls_of;

// One spotter at a fixed place, with the camera at 0 so that expected screen points can be worked
// out by hand. Drawing goes to a recorder, and the tests compare the recorded calls.
class AirDisplay : public AirTest {
 protected:
  void SetUp() override {
    AirTest::SetUp();
    g_draw_interface = display_fixture::recording_renderer();
    calls().clear();
    g_field_view.camera_x = g_field_view.camera_y = 0;
    // Cells are 16 x 8 pixels, so 64 x 96 of them cover 1024 x 768.
    g_window_manager.screen_grid.columns = 64;
    g_window_manager.screen_grid.rows = 96;
    dirty_grid_clear(&g_window_manager.screen_grid);
    // Each colour is 1000 plus its index, so a recorded fill colour tells which palette entry was
    // used: 1002 is entry 2.
    for (int i = 0; i < USER_PALETTE_COLOURS; ++i) g_user_palette[i] = uint16_t(1000 + i);
    // Two sets of 64 directions: the plane pictures start at 0 and their shadows at 64.
    for (int i = 0; i < 128; ++i) {
      pictures_[i].set(0, 0, 16, 8);
      spotter_.sprites[i] = pictures_[i].sprite();
    }
    g_game.game_tick = 1000;
    stock(0, 1, &spotter_, 1, 5);
    w_ = call(0, 1, 1, 1024, 768);
    ASSERT_NE(w_, nullptr);
    p_ = w_->planes;
    p_->x = 600.0f, p_->y = 400.0f, p_->heading = 0.0f;
    // Counter 0 keeps the spotter's fuel bar away, so tests that count fills see the health bar
    // alone.
    p_->counter = 0;
  }
  void TearDown() override {
    g_draw_interface = nullptr;
    AirTest::TearDown();
  }
  display_fixture::PICTURE pictures_[128];
  WING* w_ = nullptr;
  PLANE* p_ = nullptr;
};

TEST_F(AirDisplay, ThePlaneIsDrawnItsHeightAboveItsShadow) {
  // Screen column 600 - 400, ground row (600 + 400) / 2, 192 high.
  air_wings_draw_marks();
  air_wings_draw();
  const auto shadows = calls_of("shadow");
  ASSERT_EQ(shadows.size(), 1u);
  // The shadow lies right of the plane's column by the full height and below the ground row by
  // half of it: (392, 596) for a height of 192.
  EXPECT_EQ(shadows[0].args, (std::vector<int>{200 + 192, 500 + 96, 4}));
  EXPECT_EQ(shadows[0].picture, spotter_.sprites[64]);
  const auto pictures = calls_of("picture");
  ASSERT_EQ(pictures.size(), 1u);
  // The third value is the ground row 500, not the row 308 where the picture is drawn.
  EXPECT_EQ(pictures[0].args, (std::vector<int>{200, 500 - 192, 500}));
  EXPECT_EQ(pictures[0].picture, spotter_.sprites[0]);
  EXPECT_EQ(pictures[0].palette, spotter_.colours);
  EXPECT_TRUE(calls_of("fill").empty()) << "whole and not hit lately: no bar";
  // The camera moves everything; the refresh marks both pictures for repainting.
  g_field_view.camera_x = 16;
  g_field_view.camera_y = 8;
  air_wings_refresh();
  const auto& cells = g_window_manager.screen_grid.cells;
  // Plane: (308 - 8) / 8 = row 37, (200 - 16) / 16 = column 11. Shadow: row 73, column 23.
  EXPECT_EQ(cells[(308 - 8) >> 3][(200 - 16) >> 4], 0x58);
  EXPECT_EQ(cells[(596 - 8) >> 3][(392 - 16) >> 4], 0x58);
}

TEST_F(AirDisplay, TheHealthBarShowsBelow50OrAfterARecentHit) {
  // The tick is 1000, so a hit at 851 is 149 ticks old. The fill is 48 x health / 100 rounded
  // down, but at least 1: 49 gives 23, and 1 gives 1 instead of 0. At health 0 even a hit one tick
  // ago shows no bar.
  const struct {
    const char* what;
    int health;
    uint32_t hit;
    int fill;   // -1: no bar
  } cases[] = {
      {"whole, hit long ago", 100, 800, -1},
      {"whole, hit 149 ticks ago", 100, 851, 48},
      {"whole, hit 150 ticks ago", 100, 850, -1},
      {"below 50", 49, 0, 23},
      {"almost gone", 1, 0, 1},
      {"shot down", 0, 999, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls().clear();
    p_->health = int16_t(c.health);
    p_->last_hit_tick = c.hit;
    air_wings_draw();
    const auto fills = calls_of("fill");
    if (c.fill < 0) {
      EXPECT_TRUE(fills.empty());
      continue;
    }
    ASSERT_EQ(fills.size(), 2u);
    // The full 48-pixel back is filled first and the health over it, both from the same left end,
    // so the order of the calls matters.
    EXPECT_EQ(fills[0].args, (std::vector<int>{200 - 24, 308 + 15, 48, 2, 1001}));
    EXPECT_EQ(fills[1].args, (std::vector<int>{200 - 24, 308 + 15, c.fill, 2, 1002}));
  }
}

TEST_F(AirDisplay, TheSpottersFuelBarShrinksTowardsItsRightEnd) {
  p_->counter = 10;
  p_->point_fuel = 5;
  air_wings_draw();
  const auto fills = calls_of("fill");
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].args, (std::vector<int>{176, 308 + 11, 48, 2, 1003}));
  // 48 x 5 / 10 = 24 pixels. The left end moves to 200 while the right end stays at 224, the
  // reverse of the health bar.
  EXPECT_EQ(fills[1].args, (std::vector<int>{200 + 24 - 24, 308 + 11, 24, 2, 1001}));
  calls().clear();
  p_->point_fuel = 0;
  air_wings_draw();
  ASSERT_EQ(calls_of("fill").size(), 2u);
  EXPECT_EQ(calls_of("fill")[1].args[2], 1) << "never narrower than a pixel";
}

TEST_F(AirDisplay, ThePictureDirectionUsesItsOwnFactor) {
  // The 6.2 row tells the factors apart: 64 even parts of a full turn would give 6.2 x 64 / 6.2832
  // = 63.2, so 63, but 62 is expected.
  const struct {
    float heading;
    int dir;
  } cases[] = {{0.0f, 0}, {1.0f, 10}, {3.1f, 31}, {6.2f, 62}, {6.28f, 63}};
  for (const auto& c : cases) EXPECT_EQ(plane_picture_direction(c.heading), c.dir) << c.heading;
}

}  // namespace
}  // namespace air_test
