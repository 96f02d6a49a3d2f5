// The field view's mouse: the band, the clicks handed to the command mode, the hint and
// the cursor at a point.
#include "tests/controls/controls_fixture.h"

namespace controls_test {
namespace {

using FieldInput = ControlsTest;

// Calls the view directly instead of going through the event ring, so no pump is needed and the
// effect can be checked as soon as the call returns.
void mouse(uint32_t code, int32_t x, int32_t y) {
  const INPUT_EVENT e{make_tag("FILD"), code, x, y};
  g_field_view.mouse(&e);
}

TEST_F(FieldInput, ALeftDragSelectsARightClickDuringItCancels) {
  CONTROL_UNIT* t = tank_at(0, 32, 32);
  int32_t x, y;
  view_of(t, &x, &y);
  g_game.command_mode = &g_order_mode;
  mouse(REGION_LEFT_DOWN, x - 20, y - 20);
  EXPECT_EQ(g_field_view.band_x1, x - 20);
  EXPECT_EQ(g_window_manager.clip_nesting, 1);
  mouse(REGION_MOVE, x + 20, y + 20);
  HINT_RECORD hint{};
  g_field_view.hint_at(x, y, &hint);
  EXPECT_STREQ(hint.text, "") << "no hint during a band";
  CURSOR_REQUEST cursor{};
  g_field_view.cursor_at(x, y, &cursor);
  EXPECT_EQ(cursor.kind, CURSOR_FIELD);
  // The right press ends the band at once: the corner goes back to -1, which stands for no band,
  // and both the clip and the focus are released. The left release that follows therefore finds no
  // band to close and selects nothing.
  mouse(REGION_RIGHT_DOWN, x + 20, y + 20);
  EXPECT_EQ(g_field_view.band_x1, -1);
  EXPECT_EQ(g_window_manager.clip_nesting, 0);
  EXPECT_EQ(g_window_manager.focus, nullptr);
  EXPECT_TRUE(queued().empty()) << "the right click gives no order";
  mouse(REGION_LEFT_UP, x + 20, y + 20);
  EXPECT_TRUE(selected().empty());
  // The same drag released selects the tank, corners in any order.
  mouse(REGION_LEFT_DOWN, x + 20, y + 20);
  mouse(REGION_MOVE, x - 20, y - 20);
  mouse(REGION_LEFT_UP, x - 20, y - 20);
  EXPECT_EQ(selected(), std::vector<UNIT*>{t});
  EXPECT_EQ(g_field_view.band_x1, -1);
}

TEST_F(FieldInput, APressTheAviationModeTakesStartsNoBand) {
  // Set directly rather than through set_command_mode, which refuses the aviation mode while no
  // plane is ready.
  g_game.command_mode = &g_avia_mode;
  mouse(REGION_LEFT_DOWN, 100, 100);
  EXPECT_EQ(g_field_view.band_x1, -1);
  EXPECT_EQ(g_window_manager.clip_nesting, 0);
}

TEST_F(FieldInput, ARightClickGivesTheSelectionTheSmartOrderAtTheMapPoint) {
  CONTROL_UNIT* t = tank_at(0, 32, 32);
  selection_set_unit(t, true);
  g_game.command_mode = &g_order_mode;
  // The 32 extra screen rows add 32 to both map coordinates, because a step straight down the
  // screen moves along both map axes alike.
  mouse(REGION_RIGHT_DOWN, 512, 384 + 32);
  ASSERT_EQ(queued(), std::vector<int>{196});
  EXPECT_EQ(g_user_client.entries[0].x, 1024 + 32);
  EXPECT_EQ(g_user_client.entries[0].y, 1024 + 32);
}

TEST_F(FieldInput, TheCursorShowsTheUnitsRelationThenTheSmartOrder) {
  CONTROL_UNIT* own = tank_at(0, 20, 20);
  CONTROL_UNIT* enemy = tank_at(2, 32, 32);
  g_game.command_mode = &g_order_mode;
  int32_t x, y;
  view_of(enemy, &x, &y);
  CURSOR_REQUEST r{};
  g_field_view.cursor_at(x, y, &r);
  EXPECT_EQ(r.kind, CURSOR_FIELD);
  EXPECT_EQ(r.variant, 3) << "an enemy";
  selection_set_unit(own, true);
  own->actions = 4 | 128;   // attack the unit or move
  own->reach[4] = 1;
  // The request record is reused, so this call has to overwrite the relation cursor left by the
  // first one: variant 3 becomes 1.
  g_field_view.cursor_at(x, y, &r);
  EXPECT_EQ(r.kind, CURSOR_ATTACKUNIT);
  EXPECT_EQ(r.variant, 1);
  g_field_view.cursor_at(2, 2, &r);
  EXPECT_EQ(r.kind, CURSOR_ATTACKUNIT) << "the doubles offer it everywhere";
}

}  // namespace
}  // namespace controls_test
