// The demo mission's scripted air raid in a running session: the enemy's bombers come
// over our start, and a transport follows.
#include <gtest/gtest.h>

#include "controls/field/field_view.h"
#include "game/game_state.h"
#include "tests/demo/session_fixture.h"
#include "units/air/air.h"

namespace {

using namespace session_fixture;

class AirRaid : public SessionTest {};

// Whether a plane of the wing is on the field's view (its ground point).
bool over_view(const WING* w) {
  const FIELD_VIEW& v = g_field_view;
  for (const PLANE* p = w->planes; p; p = p->next) {
    const int32_t sx = int32_t(p->x) - int32_t(p->y) - v.camera_x;
    const int32_t sy = ((int32_t(p->x) + int32_t(p->y)) >> 1) - v.camera_y;
    if (sx >= 0 && sy >= 0 && sx < v.view_width && sy < v.view_height) return true;
  }
  return false;
}

TEST_F(AirRaid, TheEnemysBombersComeOverOurStartAndATransportFollows) {
  ASSERT_EQ(KorModule_Init(&profile_), 1);
  ASSERT_TRUE(play_until_running());
  uint32_t called = 0, over = 0, transport = 0;
  for (int frame = 0; frame < 4000 && g_game.game_tick < 2500; ++frame) {
    g_now += 40;
    ASSERT_EQ(KorModule_Play(), 1);
    for (const WING* w = g_wings; w; w = w->next) {
      if (w->owner != 1) continue;
      if (w->kind == 0 && !called) called = g_game.game_tick;
      if (w->kind == 0 && !over && over_view(w)) over = g_game.game_tick;
      if (w->kind == 2 && !transport) transport = g_game.game_tick;
    }
  }
  EXPECT_GT(called, 450u);
  EXPECT_LT(called, 650u) << "about 20 seconds in";
  EXPECT_LT(over, 900u) << "over the start view within the first 900 ticks";
  EXPECT_GT(over, called);
  EXPECT_GT(transport, over);
  KorModule_Done();
}

}  // namespace
