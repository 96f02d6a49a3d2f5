// The flight every plane shares: turning, the straight run out of a turning circle, the
// fall and crash, coming home to the stock.
#include <cmath>

#include "tests/units/air/air_fixture.h"
#include "controls/modes/command_mode.h"
#include "game/game_state.h"

namespace air_test {
namespace {

constexpr float TWO_PI = 6.28318530717959f;

TEST_F(AirTest, TheHeadingTurnsAtMostTheTurnRateAndStaysInATurn) {
  stock(0, 0, &bomber_, 1, 5);
  WING* w = call(0, 0, 1, 1024, 768);
  ASSERT_NE(w, nullptr);
  PLANE* p = w->planes;
  // Aimed straight behind, just across the wrap at 0: it turns one rate a tick.
  p->heading = 0.02f;
  p->hold = 0;
  plane_set_aim(p, p->x - 500.0f, p->y - 1.0f);
  p->hold = 0;
  float before = p->heading;
  for (int i = 0; i < 200; ++i) {
    plane_measure(p);
    plane_steer(p);
    float step = std::fabs(p->heading - before);
    if (step > TWO_PI / 2) step = TWO_PI - step;
    ASSERT_LE(step, bomber_.turn + 1e-5f) << i;
    ASSERT_GE(p->heading, 0.0f);
    ASSERT_LE(p->heading, TWO_PI);
    before = p->heading;
  }
  // An exact aim ahead stays put.
  plane_set_aim(p, p->x + 300.0f * std::cos(p->heading), p->y + 300.0f * std::sin(p->heading));
  p->hold = 0;
  const float h = p->heading;
  plane_measure(p);
  plane_steer(p);
  EXPECT_NEAR(p->heading, h, 1e-3f);
}

TEST_F(AirTest, APointInsideATurningCircleIsFirstFlownPast) {
  stock(0, 0, &bomber_, 1, 5);
  WING* w = call(0, 0, 1, 1024, 768);
  ASSERT_NE(w, nullptr);
  PLANE* p = w->planes;
  p->x = 1000.0f, p->y = 1000.0f, p->heading = 0.0f;
  // r = 1.05 x 4 / 0.05 = 84; the point 34 below lies in the circle around (1000, 1084):
  // b = 0, sqrt(84^2 - 34^2) / 4 = 19.2, and 5 more.
  EXPECT_EQ(plane_turn_hold(p, 1000.0f, 1050.0f), 24);
  EXPECT_EQ(plane_turn_hold(p, 1000.0f, 950.0f), 24) << "the other circle";
  EXPECT_EQ(plane_turn_hold(p, 1200.0f, 1000.0f), 0) << "ahead";
  plane_set_aim(p, 1000.0f, 1050.0f);
  EXPECT_EQ(p->hold, 24);
  const float h = p->heading;
  plane_steer(p);
  EXPECT_EQ(p->hold, 23);
  EXPECT_EQ(p->heading, h) << "straight while holding";
}

TEST_F(AirTest, AShotDownPlaneSpiralsDownAndCrashesInItsLastFallingTick) {
  stock(0, 1, &spotter_, 1, 5);
  WING* w = call(0, 1, 1, 2048, 768);
  ASSERT_NE(w, nullptr);
  air_wings_tick();
  PLANE* p = w->planes;
  // Over the exit: it still falls and crashes, and nothing comes home.
  p->leg = uint8_t(w->route_count - 1);
  p->health = 0;
  p->flying = 0;
  for (int i = 1; i < 192; ++i) {
    air_wings_tick();
    ASSERT_EQ(w->planes, p) << "tick " << i;
    ASSERT_GE(p->heading, 0.0f);
    ASSERT_LE(p->heading, TWO_PI);
  }
  EXPECT_EQ(p->height, 1.0f);
  air_wings_tick();
  EXPECT_EQ(g_wings, nullptr) << "crashed in its 192nd falling tick, the wing gone with it";
  EXPECT_EQ(count_slot_planes(&g_players[0].planes[1]), 0) << "a crashed plane returns nothing";
}

struct COUNTING_MODE : COMMAND_MODE {
  int changes = 0;
  void planes_changed() override { ++changes; }
};

TEST_F(AirTest, AReturnedPlaneIsReadyTheReadyTimeAfterItCameHome) {
  COUNTING_MODE mode;
  g_game.command_mode = &mode;
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    TEST_PLANE* type = kind == 0 ? &bomber_ : kind == 1 ? &spotter_ : &transport_;
    PLANE_SLOT& slot = stock(2, kind, type, 1, 5, 30);
    WING* w = call(2, kind, 1, 2048, 768);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(count_ready_planes(&slot), 0);
    mode.changes = 0;
    // Home through the exit: the tick that takes it out counts the first tick down.
    w->planes->leg = uint8_t(w->route_count - 1);
    w->planes->x = float(w->route[0].x);
    w->planes->y = float(w->route[0].y);
    plane_set_aim(w->planes, w->planes->x, w->planes->y);
    air_wings_tick();
    EXPECT_EQ(g_wings, nullptr);
    ASSERT_EQ(count_slot_planes(&slot), 1);
    EXPECT_EQ(slot.planes->countdown, 29);
    EXPECT_EQ(mode.changes, 1) << "told of the return";
    for (int i = 1; i < 29; ++i) air_wings_tick();
    EXPECT_EQ(count_ready_planes(&slot), 0);
    air_wings_tick();
    EXPECT_EQ(count_ready_planes(&slot), 1) << "ready after 30 ticks";
    EXPECT_EQ(mode.changes, 2) << "told when it is ready";
    free_player_planes();
  }
  g_game.command_mode = nullptr;
}

}  // namespace
}  // namespace air_test
