// The command modes: the pending orders of the unit-order mode as commands in the queue,
// and the aviation call as support commands and stream bytes.
#include "controls/commands/command_stream.h"
#include "engine/files/vfs.h"
#include "engine/input/interface_texts.h"
#include "engine/input/interface_texts_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/controls/controls_fixture.h"

namespace controls_test {
namespace {

using OrderMode = ControlsTest;
using AviaMode = ControlsTest;

constexpr int32_t POINT = 32 * 32 + 16;   // a map pixel inside cell 32

// Runs one order per case and checks the command code, its target and whether the order stays
// pending. Shift, modifier 1, keeps the shell, serve and build orders for another click but not
// the turn. The salvo depends on the number of rocket trucks instead: one truck releases it, two
// keep it without Shift.
TEST_F(OrderMode, PendingOrdersQueueTheirCommandAndAreReleasedOrKept) {
  const struct {
    int32_t pending;
    uint8_t modifiers;
    int rocket_trucks;   // selected in place of the tank
    bool on_unit;        // the point holds an allied unit
    int code;
    bool kept;
  } cases[] = {
      {BUTTON_MOVE, 0, 0, false, 73, false},
      {BUTTON_SHELL, 1, 0, false, 77, true},
      {BUTTON_SHELL, 0, 0, false, 77, false},
      {BUTTON_SALVO, 0, 1, false, 76, false},   // one rocket truck
      {BUTTON_SALVO, 0, 2, false, 76, true},    // two: each click fires one salvo, the order waits
      {BUTTON_SERVE, 1, 0, true, 142, true},
      {BUTTON_SERVE, 0, 0, true, 142, false},
      {BUTTON_TURN, 1, 0, false, 83, false},
      {BUTTON_BUILD_2, 1, 0, false, 88, true},
      {BUTTON_GIVE, 0, 0, true, 156, false},
      {0, 0, 0, false, 196, false},             // no pending order: the smart order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.pending) + " modifiers " + std::to_string(c.modifiers));
    // Units, table and queue start afresh for each case, so no selection carries over and
    // entries[0] is this case's own command.
    free_units();
    g_unit_table = UNIT_TABLE{};
    cmd_queue_clear();
    CONTROL_UNIT* t = tank_at(0, 20, 20);
    // In the rocket truck cases the tank stays on the map unselected, so the trucks alone decide
    // the outcome.
    if (c.rocket_trucks == 0) selection_set_unit(t, true);
    for (int k = 0; k < c.rocket_trucks; ++k) selection_set_unit(place(&ckatya_, 0, 22 + k, 20), true);
    CONTROL_UNIT* ally = c.on_unit ? tank_at(1, 32, 32) : nullptr;
    selection_update_summary();
    g_game.modifier_keys = c.modifiers;
    g_order_mode.pending_order = c.pending;
    EXPECT_EQ(order_mode_order(&g_order_mode, POINT, POINT, ally ? ally->id : 0), 1);
    ASSERT_EQ(queued(), std::vector<int>{c.code});
    const USER_COMMAND& e = g_user_client.entries[0];
    // An order on a unit carries the unit's id in param; an order on the ground carries the map
    // point.
    if (c.on_unit) EXPECT_EQ(e.param, ally->id);
    else EXPECT_EQ(e.x, POINT);
    EXPECT_EQ(g_order_mode.pending_order, c.kept ? c.pending : 0);
  }
}

TEST_F(OrderMode, AnOrderNoSelectedUnitCanTakeQueuesNothingAndStaysPending) {
  CONTROL_UNIT* t = tank_at(0, 20, 20);
  selection_set_unit(t, true);
  selection_update_summary();
  // The answer is what the selected tank says when asked about the order, 0 being a refusal. The
  // first and last cases answer 2, so there the refusal must come from the point itself: x = 64 is
  // too near the map edge, and the give order gets unit id 0.
  const struct {
    int32_t pending;
    int32_t x;
    int answer;
  } cases[] = {
      {BUTTON_MOVE, 2 * 32, 2},    // inside the border strip
      {BUTTON_MOVE, POINT, 0},     // nobody can move there
      {BUTTON_SALVO, POINT, 0},    // kept whatever the count
      {BUTTON_GIVE, POINT, 2},     // no unit to give to
  };
  for (const auto& c : cases) {
    t->answer = c.answer;
    g_order_mode.pending_order = c.pending;
    EXPECT_EQ(order_mode_order(&g_order_mode, c.x, POINT, 0), 0) << c.pending;
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(g_order_mode.pending_order, c.pending);
  }
  // A pending order outside the buttons' range answers nothing.
  g_order_mode.pending_order = 40;
  EXPECT_EQ(order_mode_order(&g_order_mode, POINT, POINT, 0), 0);
}

TEST_F(OrderMode, PanelCommandsComeOnlyFromThePanelAndToggleThePendingOrder) {
  CONTROL_UNIT* t = tank_at(0, 20, 20);
  selection_set_unit(t, true);
  t->flags |= UF_HOLD_FIRE;
  t->commands = 3;
  selection_update_summary();
  const uint32_t panel = make_tag("PANL"), box = make_tag("mbCE");
  EXPECT_EQ(g_order_mode.command(box, 2, 0, 0), 0) << "another window's answer reaches no button";
  EXPECT_EQ(g_order_mode.command(panel, PANEL_HOLD_FIRE, 0, 0), 1);
  EXPECT_EQ(g_order_mode.command(panel, PANEL_HOLD_POSITION, 0, 0), 1);
  EXPECT_EQ(g_order_mode.command(panel, PANEL_STOP, 0, 0), 1);
  // Three clicks, three commands, in the order of the clicks. The buttons below only change the
  // pending order.
  ASSERT_EQ(queued(), (std::vector<int>{84, 85, 15}));
  EXPECT_EQ(g_user_client.entries[0].x, 0) << "every one holds fire: switched off";
  EXPECT_EQ(g_user_client.entries[1].x, 1) << "nobody holds position: switched on";
  EXPECT_EQ(g_order_mode.command(panel, BUTTON_BUILD_2, 0, 0), 1);
  EXPECT_EQ(g_order_mode.pending_order, BUTTON_BUILD_2);
  EXPECT_EQ(g_field_view.crossing_display, 1) << "the pontoon order shows the crossing sites";
  // Choosing another order replaces the pending one directly, and the crossing sites shown for the
  // pontoon have to go with it.
  EXPECT_EQ(g_order_mode.command(panel, BUTTON_MOVE, 0, 0), 1);
  EXPECT_EQ(g_order_mode.pending_order, BUTTON_MOVE);
  EXPECT_EQ(g_field_view.crossing_display, 0);
  EXPECT_EQ(g_order_mode.command(panel, BUTTON_MOVE, 0, 0), 1);
  EXPECT_EQ(g_order_mode.pending_order, 0) << "the pending one clicked again is released";
}

TEST_F(OrderMode, TheGiveKeyMakesGivingPendingInNetworkPlayOnly) {
  bind(KEYMAP_GIVE, KEY_G);
  const INPUT_EVENT down{INPUT_ID_KEYBOARD, INPUT_KEY_DOWN + KEY_G, 0, 0};
  const INPUT_EVENT up{INPUT_ID_KEYBOARD, INPUT_KEY_UP + KEY_G, 0, 0};
  // An answer of 0 means the key was not taken. Outside network play even the key down is refused;
  // in network play the key up still is, so one press acts once.
  EXPECT_EQ(g_order_mode.key(&down), 0);
  g_game.network_play = 1;
  EXPECT_EQ(g_order_mode.key(&up), 0);
  EXPECT_EQ(g_order_mode.key(&down), 1);
  EXPECT_EQ(g_order_mode.pending_order, BUTTON_GIVE);
  // The grid rebuilt in network play lets a pending give go.
  selection_set_unit(tank_at(0, 20, 20), true);
  selection_update_summary();
  order_mode_build_grid(&g_order_mode);
  EXPECT_EQ(g_order_mode.pending_order, 0);
}

// Move and attack pass the unit's answer on as the cursor variant, while build has its own pair: 3
// when the unit can build and 2 when it cannot. For an attack, the object under the point chooses
// between the unit cursor and the point cursor.
TEST_F(OrderMode, ThePendingOrdersCursorFollowsItsQuery) {
  CONTROL_UNIT* t = tank_at(0, 20, 20);
  selection_set_unit(t, true);
  CONTROL_UNIT* enemy = tank_at(2, 32, 32);
  selection_update_summary();
  const struct {
    int32_t pending;
    int answer;
    UNIT* object;
    CURSOR_REQUEST cursor;
  } cases[] = {
      {BUTTON_MOVE, 1, nullptr, {CURSOR_MOVE, 1, 0}},
      {BUTTON_ATTACK, 2, enemy, {CURSOR_ATTACKUNIT, 2, 0}},
      {BUTTON_ATTACK, 2, nullptr, {CURSOR_ATTACKPOINT, 2, 0}},
      {BUTTON_BUILD_1, 2, nullptr, {CURSOR_BUILD, 3, 0}},
      {BUTTON_BUILD_1, 0, nullptr, {CURSOR_BUILD, 2, 0}},
  };
  for (const auto& c : cases) {
    t->answer = c.answer;
    g_order_mode.pending_order = c.pending;
    CURSOR_REQUEST r{};
    ASSERT_EQ(g_order_mode.cursor_at(POINT, POINT, c.object ? c.object->id : 0, &r), 1);
    EXPECT_EQ(r.kind, c.cursor.kind) << c.pending;
    EXPECT_EQ(r.variant, c.cursor.variant) << c.pending;
  }
  g_order_mode.pending_order = 0;
  CURSOR_REQUEST r{};
  EXPECT_EQ(g_order_mode.cursor_at(POINT, POINT, 0, &r), 0) << "no pending order: the field decides";
}

class AviaModeTest : public ControlsTest {
 protected:
  // Only plane kinds 0 and 1 are given a limit here. The planes themselves are added by each test
  // that needs them.
  void SetUp() override {
    ControlsTest::SetUp();
    g_players[0].planes[0].limit = 10;
    g_players[0].planes[1].limit = 10;
  }
  // The aviation mode is left while its planes still exist; only then are they freed, ahead of the
  // base fixture's own cleanup.
  void TearDown() override {
    set_command_mode(nullptr);
    free_player_planes();
    ControlsTest::TearDown();
  }
};

TEST_F(AviaModeTest, WithoutReadyPlanesTheOrderModeComesBack) {
  g_game.command_mode = &g_order_mode;
  g_avia_mode.plane_kind = 0;
  // The refused switch must leave no trace: the order mode is current again and no call has been
  // begun in the queue.
  EXPECT_EQ(set_command_mode(&g_avia_mode), 0);
  EXPECT_EQ(g_game.command_mode, &g_order_mode);
  EXPECT_TRUE(queued().empty());
}

// Follows one call from the plane button to the bytes sent. Entering the mode begins the call,
// each point is queued as it is set, and sending adds the plane count and the launch, then returns
// to the order mode.
TEST_F(AviaModeTest, AWholeCallTravelsAsSupportCommands) {
  add_planes(&g_players[0].planes[0], 3);
  g_game.command_mode = &g_order_mode;
  ASSERT_EQ(panel_command(3), 1) << "the first plane button";
  ASSERT_EQ(g_game.command_mode, &g_avia_mode);
  const uint32_t panel = make_tag("PANL");
  // The count is chosen before any point but travels after them, just ahead of the launch.
  g_avia_mode.command(panel, 11, 0, 0);              // two planes
  // Modifier 4 is Ctrl, which turns the next point into a way point; without it the point is a
  // target.
  g_game.modifier_keys = 4;
  g_avia_mode.order_at(0x0120, 0x0340);               // a way point
  g_game.modifier_keys = 0;
  g_avia_mode.order_at(0x0456, 0x0789);               // a target point
  g_avia_mode.command(panel, 16, 0, 0);              // send
  EXPECT_EQ(g_game.command_mode, &g_order_mode);
  uint8_t block[COMMAND_STREAM_MAX];
  const uint32_t n = cmd_stream_build(block);
  // The byte after 0xC2 is 0 for a way point and 1 for a target. Coordinates go low byte first, so
  // 0x0120 becomes 0x20, 0x01. The commands take 22 bytes, and two more stand before them in the
  // block, 24 in all.
  const std::vector<uint8_t> expected = {
      '!', 0x80, 0,                                    // begin the call for plane kind 0
      '!', 0xC2, 0, 0x20, 0x01, 0x40, 0x03,            // a way point
      '!', 0xC2, 1, 0x56, 0x04, 0x89, 0x07,            // a target point
      '!', 0x81, 2,                                    // two planes
      '!', 0x04,                                       // launch
  };
  ASSERT_EQ(n, 2 + expected.size());
  EXPECT_EQ(std::vector<uint8_t>(block + 2, block + n), expected);
}

TEST_F(AviaModeTest, PointsStopAtTwelveAndAtThePlaneKindsTargetLimit) {
  add_planes(&g_players[0].planes[0], 2);
  g_avia_mode.plane_kind = 0;
  ASSERT_EQ(set_command_mode(&g_avia_mode), 1);
  const uint32_t panel = make_tag("PANL");
  // The button is taken, so the answer is 1, but the count must stop at 0 and not go below it.
  EXPECT_EQ(g_avia_mode.command(panel, 15, 0, 0), 1);   // remove with none stored
  EXPECT_EQ(g_avia_mode.point_count, 0);
  // Entering the mode has already queued the start of the call. Clearing it lets the size checked
  // below count points only.
  cmd_queue_clear();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g_avia_mode.order_at(100 * i, 100), 1);
  // Kind 0 takes three targets, so this one is refused although only three of the twelve places
  // are used.
  EXPECT_EQ(g_avia_mode.order_at(400, 100), 0) << "a fourth target point for kind 0";
  g_game.modifier_keys = 4;
  // Nine way points on top of the three targets fill all twelve places; way points do not count
  // against the target limit.
  for (int i = 3; i < 12; ++i) EXPECT_EQ(g_avia_mode.order_at(100 * i, 200), 1) << i;
  EXPECT_EQ(g_avia_mode.order_at(1300, 200), 0) << "the thirteenth point";
  EXPECT_EQ(g_avia_mode.point_count, 12);
  // The two refused points queued nothing.
  EXPECT_EQ(queued().size(), 12u);
  CURSOR_REQUEST r{};
  g_avia_mode.cursor_at(0, 0, 0, &r);
  EXPECT_EQ(r.kind, CURSOR_AVIA);
  EXPECT_EQ(r.variant, 0) << "Ctrl sets a way point";
  // Losing the last ready plane gives the grid back.
  lower_plane_limit(&g_players[0].planes[0], 10);
  // A limit of 10 lowered by 10 leaves room for no plane, and the mode gives way by itself,
  // without a call to set_command_mode here.
  EXPECT_EQ(g_game.command_mode, &g_order_mode);
}

}  // namespace
}  // namespace controls_test

namespace controls_test {
namespace {

// The plane buttons' hints: the interface text used as a format only when it takes the
// three numbers.
TEST_F(AviaModeTest, APlaneButtonsHintTakesItsTextOnlyWhenItFitsThreeNumbers) {
  // Button ids 3 to 6 use texts 26 to 29. With 30 texts the last index is 29, so button 7 has none
  // and must give an empty hint.
  std::vector<std::string> texts(30);
  texts[26] = "%i of %i ready, %i more";
  texts[27] = "%s planes";
  texts[28] = "%i and %i";   // fewer conversions than numbers are harmless
  // The hint's arguments are numbers, so %s would read one as a pointer and the %n below would
  // write through one. Both texts have to be rejected before they are used as a format.
  texts[29] = "%i %i %i %n";
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(interface_texts_encode(texts, bytes, error)) << error;
  TempDir dir;
  dir.write("intrtext.dat", std::string(bytes.begin(), bytes.end()));
  // Starts from an empty file system, so that the texts can only come from the folder mounted
  // next.
  vfs_reset();
  ASSERT_EQ(vfs_mount_dir(dir.path().string().c_str()), 1);
  ASSERT_EQ(interface_texts_load(), 1);
  add_planes(&g_players[0].planes[0], 2);
  add_planes(&g_players[0].planes[1], 1);
  g_players[0].planes[0].planes->countdown = 30;   // one on its way back
  g_game.command_mode = &g_order_mode;
  const struct {
    // Button 3 has two planes of which one is still counting down, so one of two is ready, and the
    // third number is the limit of 10. Button 5 belongs to a kind without planes and shows two
    // zeros.
    int32_t id;
    const char* hint;
  } cases[] = {{3, "1 of 2 ready, 10 more"}, {4, ""}, {5, "0 and 0"}, {6, ""}, {7, ""}};
  for (const auto& c : cases) {
    // The buffer starts with old text, so a rejected hint has to come back empty and not as
    // whatever the buffer held.
    char buffer[256] = "stale";
    EXPECT_STREQ(panel_hint_text(0, -1, make_tag("PANL"), c.id, buffer), c.hint) << c.id;
  }
  char buffer[256] = "stale";
  EXPECT_STREQ(panel_hint_text(0, 5, make_tag("PANL"), 3, buffer), "") << "only the panel's callback hints";
  EXPECT_STREQ(panel_hint_text(0, -1, make_tag("MENU"), 3, buffer), "");
  // The texts and the mount are global and would outlast the temporary folder, so both are dropped
  // before the test ends.
  interface_texts_free();
  vfs_reset();
}

}  // namespace
}  // namespace controls_test
