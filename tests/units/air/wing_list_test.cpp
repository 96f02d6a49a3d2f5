// Calling a wing: what the call takes from the stock, its route and start point, and
// where its planes form up.
#include <cmath>

#include "tests/units/air/air_fixture.h"
#include "engine/module/error_report.h"
#include "world/map/map_state.h"

namespace air_test {
namespace {

TEST_F(AirTest, ALaunchSendsWhatIsReadyWithinTheLimitOrNothing) {
  TEST_PLANE no_pictures("nopics");
  // Pictures marked as not loaded, plus a file name that does not exist, make the launch try to
  // load them and fail.
  no_pictures.graphics_loaded = 0;
  std::snprintf(no_pictures.file_name, sizeof no_pictures.file_name, "%s", "nowhere");
  // The number sent is the smallest of wanted, ready and limit: 3, 2 and 5 send 2. The limit and
  // the stock both fall by that number, so 5 becomes 3 and 2 becomes 0. A refused call leaves both
  // as they were.
  const struct {
    const char* what;
    int player, kind, wanted, ready, limit, points;
    bool typed;
    int sent, limit_after, stock_after;
  } cases[] = {
      {"3 asked, 2 ready, limit 5", 1, 0, 3, 2, 5, 1, true, 2, 3, 0},
      {"none ready", 1, 0, 3, 0, 5, 1, true, 0, 5, 0},
      {"the limit spent", 1, 0, 3, 2, 0, 1, true, 0, 0, 2},
      {"no points", 1, 0, 3, 2, 5, 0, true, 0, 5, 2},
      {"no plane type", 1, 0, 3, 2, 5, 1, false, 0, 5, 2},
      {"the limit below the ready planes", 1, 1, 4, 4, 2, 1, true, 2, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PLANE_SLOT& slot = stock(c.player, c.kind, c.typed ? &bomber_ : nullptr, c.ready, c.limit);
    const SUPPORT_POINT point = {ROUTE_TARGET, 600, 500};
    WING* w = air_wing_launch(c.player, c.kind, c.wanted, c.points, &point);
    EXPECT_EQ(w != nullptr, c.sent > 0);
    EXPECT_EQ(air_count_planes(c.player, c.kind), c.sent);
    EXPECT_EQ(slot.limit, c.limit_after);
    EXPECT_EQ(count_slot_planes(&slot), c.stock_after);
    if (w) {
      EXPECT_EQ(w->owner, c.player);
    }
    // Wings and stock are both emptied, so the plane counts of the next case start from zero.
    free_air_wings();
    free_player_planes();
  }
  // Scripts and commands carry any byte: a player or a kind out of range changes nothing.
  PLANE_SLOT& slot = stock(11, 3, &transport_, 2, 5);
  EXPECT_EQ(call(12, 3, 2, 600, 500), nullptr);
  EXPECT_EQ(call(-1, 3, 2, 600, 500), nullptr);
  EXPECT_EQ(call(11, 4, 2, 600, 500), nullptr);
  EXPECT_EQ(wing_create(4), nullptr);
  EXPECT_EQ(g_wings, nullptr);
  EXPECT_EQ(slot.limit, 5);
  // A type whose pictures fail costs nothing: the stock and the limit stay, and the empty
  // wing goes at the next tick.
  PLANE_SLOT& broken = stock(2, 0, &no_pictures, 2, 5);
  error_report_trace_reset();
  WING* w = call(2, 0, 2, 600, 500);
  // The wing is still created and returned, so a non-null result does not prove that a plane took
  // off.
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->planes, nullptr);
  EXPECT_EQ(broken.limit, 5);
  EXPECT_EQ(count_ready_planes(&broken), 2);
  air_wings_tick();
  EXPECT_EQ(g_wings, nullptr);
}

TEST_F(AirTest, TheRouteRunsFromBeyondTheEdgeOverThePointsAndBack) {
  stock(0, 1, &spotter_, 1, 5);
  SUPPORT_POINT points[16];
  // Each point gets its own coordinates and alternating types, so a route entry shows which point
  // it came from.
  for (int i = 0; i < 16; ++i) points[i] = {uint8_t(i & 1), uint16_t(100 + i), uint16_t(200 + i)};
  WING* w = air_wing_launch(0, 1, 1, 16, points);
  ASSERT_NE(w, nullptr);
  // The start and the exit take two of the 16 entries. Points 0 to 13 fill entries 1 to 14, so
  // entry 14 is point 13: x = 113, type 13 & 1 = 1.
  EXPECT_EQ(w->route_count, 16) << "16 script points keep 14";
  EXPECT_EQ(w->route[0].type, ROUTE_START);
  EXPECT_EQ(w->route[14].x, 113);
  EXPECT_EQ(w->route[14].type, 1);
  EXPECT_EQ(w->route[15].type, ROUTE_WAYPOINT);
  // The exit is the start point again, but typed as a plain waypoint.
  EXPECT_EQ(w->route[15].x, w->route[0].x);
  EXPECT_EQ(w->route[15].y, w->route[0].y);
  free_air_wings();
  stock(0, 0, &bomber_, 1, 5);
  w = call(0, 0, 1, 640, 320);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->route_count, 3) << "start, the point, exit";
  EXPECT_EQ(w->route[1].x, 640);
  EXPECT_EQ(w->route[1].type, ROUTE_TARGET);
}

TEST_F(AirTest, TheStartLiesOneMapSizeBeyondTheCentreTowardsTheApproach) {
  // 64 x 48 cells: centre (1024, 768), one map size 32 x 64 = 2048 pixels.
  const int32_t expected[9][2] = {{3072, 768},   {3072, 2816},  {1024, 2816}, {-1024, 2816}, {-1024, 768},
                                  {-1024, -1280}, {1024, -1280}, {3072, -1280}, {1024, 768}};
  // Directions 0 to 7 go round in eighths starting at +x, and 8 gives the centre itself. A
  // diagonal moves the full 2048 on both axes: direction 3 is (1024 - 2048, 768 + 2048) = (-1024,
  // 2816).
  for (int d = 0; d < 9; ++d) {
    SCOPED_TRACE(d);
    int32_t x = 0, y = 0;
    wing_start_point(d, &x, &y);
    EXPECT_EQ(x, expected[d][0]);
    EXPECT_EQ(y, expected[d][1]);
  }
  // Set before the call, because the launch takes the start from the player's home direction; 5
  // gives the sixth row of the table above.
  g_players[3].home_direction = 5;
  stock(3, 0, &bomber_, 1, 5);
  WING* w = call(3, 0, 1, 640, 320);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->route[0].x, -1024);
  EXPECT_EQ(w->route[0].y, -1280);
}

TEST_F(AirTest, BombersFormACircleAndTransportsAColumn) {
  g_players[1].home_direction = 0;   // start (3072, 768)
  stock(1, 0, &bomber_, 7, 9);
  WING* w = call(1, 0, 7, 1024, 768);   // straight west: a = pi
  ASSERT_NE(w, nullptr);
  // Sorted by slot, so that index i is slot i whatever order the wing's list has.
  const std::vector<PLANE*> p = by_slot(w);
  ASSERT_EQ(p.size(), 7u);
  // The circle has a radius of 180 around the start, and ahead means towards the target: 3072 -
  // 180 = 2892.
  EXPECT_NEAR(p[0]->x, 3072.0f - 180.0f, 0.01f) << "slot 0 straight ahead";
  EXPECT_NEAR(p[0]->y, 768.0f, 0.01f);
  EXPECT_NEAR(p[5]->x, p[6]->x, 0.01f) << "slots 5 and 6 at one point, pi behind";
  EXPECT_NEAR(p[5]->y, p[6]->y, 0.01f);
  EXPECT_NEAR(p[5]->x, 3072.0f + 180.0f, 0.01f);
  // 180 x sin 60 = 155.9 to each side of the line of flight, so slots 1 and 2 are 311.8 apart in
  // y.
  EXPECT_NEAR(p[1]->y, p[2]->y + 2 * 180.0f * std::sin(3.14159265f / 3), 0.05f) << "60 degrees right and left";
  for (const PLANE* q : p) {
    EXPECT_EQ(q->height, 192.0f);
    // Each plane aims from its own place at the first point, so the headings in the circle differ
    // slightly instead of being parallel.
    EXPECT_EQ(q->leg, 0);
    EXPECT_EQ(q->speed, bomber_.speed);
    EXPECT_NEAR(q->heading, std::atan2(768.0f - q->y, 1024.0f - q->x), 1e-5);
  }
  stock(1, 2, &transport_, 3, 9);
  w = call(1, 2, 3, 1024, 768);
  ASSERT_NE(w, nullptr);
  const std::vector<PLANE*> t = by_slot(w);
  for (int i = 0; i < 3; ++i) {
    // The flight goes west, so further back means a larger x: 3072, 3372 and 3672, all on the line
    // of flight.
    EXPECT_NEAR(t[i]->x, 3072.0f + 300.0f * i, 0.01f) << "slot " << i << " 300 pixels further back";
    EXPECT_NEAR(t[i]->y, 768.0f, 0.01f);
  }
}

}  // namespace
}  // namespace air_test
