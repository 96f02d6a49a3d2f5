// The local selection: clicks, double clicks and boxes, the summary and the queries the
// modes ask, on unit doubles in the small command world.
#include "tests/controls/controls_fixture.h"

namespace controls_test {
namespace {

using Selection = ControlsTest;

// Band corners are inclusive, so -11 to -4 is 8 pixels and -12 to -4 is 9. Up to 8 by 8 the band
// is a click, which may pick a unit near it: the first row leaves out the tank's point at 0 yet
// selects it. One pixel more in either direction makes it a box, which takes the tank only when it
// holds that point, as the last row does.
TEST_F(Selection, AnEightByEightDragIsAClickANineByEightOneABox) {
  const struct {
    int dx1, dy1, dx2, dy2;   // the band around the tank's view point
    bool selected;
  } cases[] = {
      {-11, -4, -4, 3, true},    // 8 x 8: a click at its centre, 8 pixels off the tank
      {-12, -4, -4, 3, false},   // 9 x 8: a box that does not hold the tank's point
      {-11, -4, -4, 4, false},   // 8 x 9
      {-4, -4, 4, 3, true},      // 9 x 8 around the point
  };
  CONTROL_UNIT* t = tank_at(0, 32, 32);
  for (const auto& c : cases) {
    // Each row starts from nothing selected, so its result cannot be left over from the row
    // before.
    selection_clear();
    int32_t x, y;
    view_of(t, &x, &y);
    selection_apply_box(x + c.dx1, y + c.dy1, x + c.dx2, y + c.dy2, 0);
    EXPECT_EQ(t->is_selected() != 0, c.selected) << c.dx1 << "," << c.dy1 << " .. " << c.dx2 << "," << c.dy2;
    EXPECT_EQ(g_selection.kind, c.selected ? SELECTION_OWN : SELECTION_NONE);
  }
}

// The table pairs a modifier with a gap: 300 ms still counts as a double click and 500 ms does
// not. Modifier 4 is Ctrl, which lifts the on-screen limit and so adds the far tank.
TEST_F(Selection, ADoubleClickSelectsTheTypeOnScreenAndWithCtrlEverywhere) {
  CONTROL_UNIT* a = tank_at(0, 32, 32);
  CONTROL_UNIT* near = tank_at(0, 34, 32);
  CONTROL_UNIT* far = tank_at(0, 2, 60);       // off the screen
  CONTROL_UNIT* other = place(&csoldier_, 0, 33, 33);
  CONTROL_UNIT* enemy = tank_at(2, 31, 33);
  const struct {
    uint8_t modifiers;
    uint32_t gap;   // ms between the clicks
    std::vector<UNIT*> expected;
  } cases[] = {
      {0, 300, {a, near}},
      {4, 300, {a, near, far}},
      {0, 500, {a}},   // too slow: a second single click
  };
  for (const auto& c : cases) {
    selection_clear();
    click_on(a);
    g_game.frame_time += c.gap;
    click_on(a, c.modifiers);
    std::vector<UNIT*> got = selected();
    // Size and membership are compared separately, so the order in which units were selected does
    // not matter.
    EXPECT_EQ(got.size(), c.expected.size()) << int(c.modifiers) << " after " << c.gap;
    for (UNIT* u : c.expected) EXPECT_TRUE(u->is_selected()) << u->id;
    EXPECT_FALSE(other->is_selected());
    EXPECT_FALSE(enemy->is_selected());
    // Moves the clock well past the double-click gap, so the next row's first click cannot pair
    // with this row's last one.
    g_game.frame_time += 1000;
  }
}

TEST_F(Selection, ABoxTakesOwnUnitsOverEnemiesAndEnemiesAloneAsKindTwo) {
  CONTROL_UNIT* own = tank_at(0, 32, 32);
  CONTROL_UNIT* enemy = tank_at(2, 33, 32);
  CONTROL_UNIT* lone_enemy = tank_at(2, 40, 40);
  int32_t ox, oy, ex, ey, lx, ly;
  view_of(own, &ox, &oy);
  view_of(enemy, &ex, &ey);
  view_of(lone_enemy, &lx, &ly);
  // The box spans both view points with 20 pixels to spare, so the enemy is left out because an
  // own unit is present, not because the box missed it.
  selection_apply_box(std::min(ox, ex) - 20, std::min(oy, ey) - 20, std::max(ox, ex) + 20, std::max(oy, ey) + 20, 0);
  EXPECT_EQ(selected(), std::vector<UNIT*>{own});
  EXPECT_EQ(g_selection.kind, SELECTION_OWN);
  // Over enemies only, after the own selection: they are selected, as foreign units.
  selection_apply_box(lx - 20, ly - 20, lx + 20, ly + 20, 0);
  EXPECT_EQ(selected(), std::vector<UNIT*>{lone_enemy});
  EXPECT_EQ(g_selection.kind, SELECTION_FOREIGN);
  EXPECT_EQ(g_selection.count, 1);
}

// Modifier 1 is Shift. The clock moves on 1000 ms before each click so that none of them is taken
// as the second half of a double click.
TEST_F(Selection, ShiftClicksToggleOwnUnitsAndLeaveForeignOnesOut) {
  CONTROL_UNIT* a = tank_at(0, 32, 32);
  CONTROL_UNIT* b = tank_at(0, 36, 32);
  CONTROL_UNIT* enemy = tank_at(2, 32, 36);
  click_on(a);
  g_game.frame_time += 1000;
  click_on(b, 1);
  EXPECT_EQ(selected().size(), 2u);
  g_game.frame_time += 1000;
  click_on(enemy, 1);
  EXPECT_FALSE(enemy->is_selected()) << "an enemy never joins own units";
  EXPECT_EQ(g_selection.kind, SELECTION_OWN);
  g_game.frame_time += 1000;
  click_on(a, 1);
  EXPECT_EQ(selected(), std::vector<UNIT*>{b});
  // A click on open ground without Shift lets everything go.
  g_game.frame_time += 1000;
  // A band of a single pixel falls under the click size, so this goes the way of a click and not
  // of a box.
  selection_apply_box(2, 2, 2, 2, 0);
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(g_selection.kind, SELECTION_NONE);
}

TEST_F(Selection, ATowedGunSelectsItsTractorAndHousesAreNeverBoxed) {
  CONTROL_UNIT* tractor = tank_at(0, 30, 30);
  CONTROL_UNIT* gun = place(&cgun_, 0, 32, 32);
  // The controller link is what leads from the gun to the tractor; the tractor itself stands two
  // cells away and is not clicked.
  gun->controller = tractor;
  CONTROL_UNIT* house = place(&chouse_, 0, 33, 32);
  click_on(gun);
  EXPECT_EQ(selected(), std::vector<UNIT*>{tractor});
  // A box over the house alone selects nothing; one over the gun too brings the tractor.
  int32_t x, y;
  view_of(house, &x, &y);
  selection_apply_box(x - 20, y - 20, x + 20, y + 20, 0);
  EXPECT_TRUE(selected().empty());
  // The gun stands one cell lower in x than the house, which is further left on the view, so the
  // box is widened to 60 pixels on that side and to 30 above and below.
  selection_apply_box(x - 60, y - 30, x + 20, y + 30, 0);
  EXPECT_EQ(selected(), std::vector<UNIT*>{tractor}) << "the box holds the gun, which brings its tractor";
}

TEST_F(Selection, ADeletedUnitIsForgottenByTheNextUnitKey) {
  CONTROL_UNIT* a = tank_at(0, 32, 32);
  CONTROL_UNIT* b = tank_at(0, 40, 40);
  selection_set_unit(a, true);
  selection_set_unit(b, true);
  select_next_unit();
  // The id is copied because deleting the unit sets cycle_unit back to 0. Either tank may come
  // first, so the test deletes whichever was visited.
  const UNIT_ID first = g_selection.cycle_unit;
  ASSERT_NE(first, 0);
  delete_unit(unit_by_id(first));
  EXPECT_EQ(g_selection.cycle_unit, 0);
  select_next_unit();
  ASSERT_NE(unit_by_id(g_selection.cycle_unit), nullptr);
  int32_t x, y;
  unit_plane_position(unit_by_id(g_selection.cycle_unit), &x, &y);
  // The view's target is its top left corner, so half the view's size is taken off the unit's
  // position to bring the unit to the middle.
  EXPECT_EQ(g_field_view.target_x, x - VIEW_W / 2);
  EXPECT_EQ(g_field_view.target_y, y - VIEW_H / 2);
}

// Two of three tanks are selected, so four steps must read first, second, first, second. A visit
// to the unselected middle tank would make the round three long and break the match of visits 0
// and 2.
TEST_F(Selection, TheNextUnitKeyCyclesThroughTheSelectedAndStopsAfterOneRound) {
  CONTROL_UNIT* a = tank_at(0, 32, 32);
  tank_at(0, 34, 32);
  CONTROL_UNIT* c = tank_at(0, 36, 32);
  selection_set_unit(a, true);
  selection_set_unit(c, true);
  std::vector<UNIT_ID> visits;
  for (int i = 0; i < 4; ++i) {
    select_next_unit();
    visits.push_back(g_selection.cycle_unit);
  }
  EXPECT_EQ(visits[0], visits[2]);
  EXPECT_EQ(visits[1], visits[3]);
  EXPECT_NE(visits[0], visits[1]);
  selection_clear();
  const int32_t tx = g_field_view.target_x;
  select_next_unit();   // nothing selected: one round, no move
  EXPECT_EQ(g_field_view.target_x, tx);
}

// The summary joins the commands of the selected units, here 1 and 8, with bits that depend on the
// situation: hook-up appears only while the gun is selected beside the tractor, and single play
// only while network_play is 0.
TEST_F(Selection, TheSummaryAddsHookUpAndSinglePlayBits) {
  CONTROL_UNIT* tractor = tank_at(0, 30, 30);
  CONTROL_UNIT* gun = place(&cgun_, 0, 32, 32, 0);
  tractor->hooks = 1;
  tractor->commands = 1 | 8;
  selection_set_unit(tractor, true);
  tractor->flags |= UF_HOLD_POSITION;
  selection_set_unit(gun, true);
  const struct {
    int network;
    bool with_gun;
    uint32_t bits;
  } cases[] = {
      {0, true, 1 | 8 | CAPABILITY_HOOK_UP | CAPABILITY_SINGLE_PLAY},
      {1, true, 1 | 8 | CAPABILITY_HOOK_UP},
      {0, false, 1 | 8 | CAPABILITY_SINGLE_PLAY},
  };
  for (const auto& c : cases) {
    g_game.network_play = c.network;
    if (c.with_gun) selection_set_unit(gun, true);
    else selection_set_unit(gun, false);
    // The summary is refreshed by hand after network_play and the selection change, so the checks
    // below read this row's state.
    selection_update_summary();
    EXPECT_EQ(g_selection.capabilities, c.bits) << c.network << c.with_gun;
    EXPECT_EQ(g_selection.hold_position_all, 1);
    EXPECT_EQ(g_selection.hold_fire_all, 1) << "nobody offers hold fire";
    // With no unit offering hold fire, "all" holds for want of a counterexample while "any" stays
    // 0, so the two must be read together.
    EXPECT_EQ(g_selection.hold_fire_any, 0);
  }
  // network_play is still 0 from the last row, so the missing single-play bit comes from the empty
  // selection alone.
  selection_clear();
  selection_update_summary();
  EXPECT_EQ(g_selection.capabilities, 0u) << "nothing selected adds no single-play bit";
}

// On a side of 64 cells the border leaves cells 4 to 59 open to a move. Points are given in units
// of 32 to a cell, with 16 added for its middle: cell 4 is asked at 144 and answers 2, cell 60 at
// 1936 and answers 0.
TEST_F(Selection, PointQueriesStopAtTheFourCellBorder) {
  CONTROL_UNIT* t = tank_at(0, 32, 32);
  selection_set_unit(t, true);
  const struct {
    int cell;
    int answer;
  } cases[] = {{3, 0}, {4, 2}, {64 - 5, 2}, {64 - 4, 0}};
  for (const auto& c : cases) {
    // One coordinate varies while the other stays at 1024, in the middle of the map, so each axis
    // is tested by itself.
    EXPECT_EQ(selection_query(QUERY_MOVE, c.cell * 32 + 16, 32 * 32, nullptr), c.answer) << "x " << c.cell;
    EXPECT_EQ(selection_query(QUERY_MOVE, 32 * 32, c.cell * 32 + 16, nullptr), c.answer) << "y " << c.cell;
    EXPECT_EQ(selection_query(QUERY_TURN, c.cell * 32 + 16, 32 * 32, nullptr), 2) << "turning has no border";
  }
  // Inside the border the query passes on the unit's own answer, so changing the double's answer
  // from 2 to 1 changes the result.
  t->answer = 1;
  EXPECT_EQ(selection_query(QUERY_MOVE, 32 * 32, 32 * 32, nullptr), 1);
  t->is_selected();
  selection_set_unit(t, false);
  EXPECT_EQ(selection_query(QUERY_MOVE, 32 * 32, 32 * 32, nullptr), 0) << "only selected units answer";
}

// The test selects nothing and passes the point 0, 0, so the answers differ only through the
// target unit; no target at all also gives 0.
TEST_F(Selection, UnitsAreGivenOnlyToALivingAlly) {
  CONTROL_UNIT* ally = tank_at(1, 32, 32);
  CONTROL_UNIT* enemy = tank_at(2, 33, 32);
  CONTROL_UNIT* dead = tank_at(3, 34, 32);
  dead->flags |= UF_DEAD;
  EXPECT_EQ(selection_query(QUERY_GIVE, 0, 0, ally), 1);
  EXPECT_EQ(selection_query(QUERY_GIVE, 0, 0, enemy), 0);
  EXPECT_EQ(selection_query(QUERY_GIVE, 0, 0, dead), 0);
  EXPECT_EQ(selection_query(QUERY_GIVE, 0, 0, nullptr), 0);
}

}  // namespace
}  // namespace controls_test
