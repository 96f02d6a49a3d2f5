// The interface input step and the global hotkeys: key events through the ring, the
// modifier keys from the key state, the camera keys and the exit box's answers.
#include "engine/net/net_driver.h"
#include "tests/controls/controls_fixture.h"

namespace controls_test {
namespace {

// The time that test_clock hands to the network code. It moves only when a test changes it, so the
// double-press interval can be tested to the exact tick.
uint32_t g_clock = 0;
uint32_t test_clock() { return g_clock; }

// A mode that counts the keys and commands that reach it.
struct COUNTING_MODE : COMMAND_MODE {
  // Answers 0, as the order mode does for a key it does not take, so the global hotkeys still get
  // their turn after the count.
  int key(const INPUT_EVENT*) override { return ++keys, 0; }
  int command(uint32_t, int32_t, int32_t, int32_t) override { return ++commands, 1; }
  int keys = 0, commands = 0;
};

class Hotkeys : public ControlsTest {
 protected:
  // Leaves the local player as the only active one, with no drop countdown running. The active
  // mask belongs to the shared network machine, so it is saved here and put back in TearDown.
  void SetUp() override {
    ControlsTest::SetUp();
    g_clock = 500000;
    net_set_clock(test_clock);
    NET_DRV& d = net_machine().drv;
    saved_active_ = d.active;
    d.active = 1u << d.local;
    d.players[d.local].drop_countdown = -1;
    g_game.command_mode = &mode_;
  }
  void TearDown() override {
    net_machine().drv.active = saved_active_;
    net_set_clock(nullptr);
    ControlsTest::TearDown();
  }
  // Both events are in the ring before the single pump, so one press brings the mode two keys.
  // Modifiers must be set with hold() beforehand and stay down until they are released the same
  // way.
  static void press(int vk) {
    key_down(vk);
    key_up(vk);
    interface_input_pump();
  }
  COUNTING_MODE mode_;
  uint32_t saved_active_ = 0;
};

TEST_F(Hotkeys, ShiftAndCtrlGiveFiveAndStoreAGroupKeepingItsMembers) {
  bind(KEYMAP_G5, KEY_5);
  CONTROL_UNIT* old_member = tank_at(0, 30, 30);
  // Group keys are stored one above the digit: G5 stores 6 and G1 stores 2, which leaves 0 for a
  // unit in no group.
  old_member->group_key = 6;
  CONTROL_UNIT* chosen = tank_at(0, 32, 32);
  selection_set_unit(chosen, true);
  hold(SCAN_LEFT_SHIFT, true);
  hold(SCAN_LEFT_CONTROL, true);
  press(KEY_5);
  // Shift counts 1 and Ctrl counts 4.
  EXPECT_EQ(g_game.modifier_keys, 5);
  EXPECT_EQ(chosen->group_key, 6);
  EXPECT_EQ(old_member->group_key, 6) << "Shift keeps the old members";
  // Ctrl alone stores the group anew; with nothing selected it is left alone.
  hold(SCAN_LEFT_SHIFT, false);
  // The selection is swapped, so storing the group anew has to clear the key of the deselected
  // tank as well as set this one's.
  selection_set_unit(old_member, true);
  selection_set_unit(chosen, false);
  press(KEY_5);
  EXPECT_EQ(chosen->group_key, 0);
  selection_set_unit(old_member, false);
  press(KEY_5);
  EXPECT_EQ(old_member->group_key, 6);
}

TEST_F(Hotkeys, AGroupKeyTwiceWithinTheDoubleClickTimeCentresOnTheGroup) {
  bind(KEYMAP_G1, KEY_1);
  CONTROL_UNIT* a = tank_at(0, 30, 30);
  CONTROL_UNIT* b = tank_at(0, 34, 31);
  CONTROL_UNIT* stranger = tank_at(0, 40, 40);
  a->group_key = b->group_key = 2;
  selection_set_unit(stranger, true);
  press(KEY_1);
  // The group replaces the selection, so the stranger is no longer in it.
  EXPECT_EQ(selected(), (std::vector<UNIT*>{b, a}));
  EXPECT_EQ(g_field_view.target_x, CAMERA_X) << "one press selects only";
  g_clock += 499;
  press(KEY_1);
  // The mean cell (32, 30) x 32, less half the view.
  const int32_t mx = 32 * (30 + 34) / 2, my = 32 * (30 + 31) / 2;
  // The product is taken before the halving, so my = 32 * 61 / 2 = 976, and mx = 32 * 64 / 2 =
  // 1024. On the plane that is 1024 - 976 = 48 across and (1024 + 976) >> 1 = 1000 down, each then
  // less half the view.
  EXPECT_EQ(g_field_view.target_x, mx - VIEW_W / 2 - my);
  EXPECT_EQ(g_field_view.target_y, ((mx + my) >> 1) - VIEW_H / 2);
  // Moves the camera off the group again. Without this a third press that centred would give the
  // same target and go unnoticed.
  field_set_camera(CAMERA_X, CAMERA_Y);
  g_clock += 500;
  press(KEY_1);
  EXPECT_EQ(g_field_view.target_x, CAMERA_X) << "too late for a double press";
}

TEST_F(Hotkeys, BookmarksStoreTheViewCentreAndComeBackClamped) {
  bind(KEYMAP_L3, KEY_F4);
  bind(KEYMAP_LA, KEY_L);
  hold(SCAN_LEFT_CONTROL, true);
  press(KEY_F4);
  EXPECT_EQ(g_field_view.bookmarks[3][0], CAMERA_X + VIEW_W / 2);
  EXPECT_EQ(g_field_view.bookmarks[3][1], CAMERA_Y + VIEW_H / 2);
  hold(SCAN_LEFT_CONTROL, false);
  field_set_camera(0, 0);
  // The stored centre less half the view gives a left edge of CAMERA_X, 100 short of this bound,
  // so only x is clamped and y comes back unchanged.
  g_field_view.bound_left = CAMERA_X + 100;   // the bookmark now lies past the left bound
  press(KEY_F4);
  EXPECT_EQ(g_field_view.target_x, CAMERA_X + 100);
  EXPECT_EQ(g_field_view.target_y, CAMERA_Y);
  // No alert yet: the key does nothing; then it centres on the alert's plane point.
  press(KEY_L);
  EXPECT_EQ(g_field_view.target_y, CAMERA_Y);
  g_field_view.last_alert_x = 200, g_field_view.last_alert_y = 900;
  press(KEY_L);
  EXPECT_EQ(g_field_view.target_x, 200 - VIEW_W / 2);
  EXPECT_EQ(g_field_view.target_y, 900 - VIEW_H / 2);
}

// With px = camera_x + sx and py = camera_y + sy, the expected points are py + (px >> 1) and py -
// (px >> 1). In the second case px = -511, whose half is -256 and not -255, giving 640 - 256 = 384
// and 640 + 256 = 896.
TEST_F(Hotkeys, ScreenPointsBecomeMapPointsWithAnArithmeticHalf) {
  const struct {
    int32_t camera_x, camera_y, sx, sy, map_x, map_y;
  } cases[] = {
      {-512, 640, 512, 384, 1024, 1024},
      {-512, 640, 1, 0, 384, 896},    // an odd negative sum rounds down
      {0, 0, 3, 0, 1, -1},            // an odd positive one too
      {-16, 8, 5, 2, 4, 16},
  };
  for (const auto& c : cases) {
    g_field_view.camera_x = c.camera_x, g_field_view.camera_y = c.camera_y;
    int32_t x, y;
    field_screen_to_map(c.sx, c.sy, &x, &y);
    EXPECT_EQ(x, c.map_x) << c.camera_x << " " << c.sx;
    EXPECT_EQ(y, c.map_y) << c.camera_x << " " << c.sx;
  }
}

TEST_F(Hotkeys, UnderAModalWindowOnlyTheModeSeesTheKeys) {
  bind(KEYMAP_G1, KEY_1);
  tank_at(0, 30, 30)->group_key = 2;
  WINDOW box;
  box.modal = 1;
  window_show(&box, 400);
  ASSERT_TRUE(window_is_shown(&box));
  press(KEY_1);
  EXPECT_TRUE(selected().empty()) << "the group key does nothing";
  EXPECT_EQ(mode_.keys, 2) << "the mode sees the press and the release";
  // Once the box is hidden the same binding selects the tank, which shows that only the modal
  // window held it back.
  window_hide(&box);
  press(KEY_1);
  EXPECT_EQ(selected().size(), 1u);
}

TEST_F(Hotkeys, ThePauseBindingRunsOnTheKeyDownOfItsKeyAndOnlyForAPlayer) {
  g_key_bindings[KEYMAP_PAUSE].key = 0x19;   // key_pause 19 in key.map: P's scan code
  // The plain characters 'p' and 'P' travel through the same ring as the key codes, but carry
  // neither the key-down nor the key-up offset, so they must not match the binding.
  const struct {
    uint32_t code;
    uint8_t state;
    size_t queued;
  } cases[] = {
      {INPUT_KEY_UP + KEY_P, PLAYER_HUMAN, 0},
      {'p', PLAYER_HUMAN, 0},
      {'P', PLAYER_HUMAN, 0},
      {INPUT_KEY_DOWN + KEY_P, PLAYER_PRESENT, 0},   // retired
      {INPUT_KEY_DOWN + KEY_P, PLAYER_HUMAN, 1},
  };
  for (const auto& c : cases) {
    cmd_queue_clear();
    g_players[0].state = c.state;
    input_event_push(INPUT_ID_KEYBOARD, c.code, 0, 0);
    interface_input_pump();
    EXPECT_EQ(queued().size(), c.queued) << c.code;
  }
  // The queue is cleared at the start of a case and not at its end, so the last case's command is
  // still there to be read.
  EXPECT_EQ(queued(), std::vector<int>{'"'});
}

TEST_F(Hotkeys, TheExitBoxsFirstAnswerLeavesAndItsSecondStays) {
  g_game.network_play = 1;
  const uint32_t box = make_tag("mbCE");
  // The second answer is tried first because it queues nothing, so the queue is still empty when
  // the leaving answer is pushed.
  input_event_push(INPUT_ID_CONTROL, box, 2, 0);
  interface_input_pump();
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(mode_.commands, 0) << "the box's answer never reaches the panel";
  input_event_push(INPUT_ID_CONTROL, box, 1, 0);
  interface_input_pump();
  ASSERT_EQ(queued(), std::vector<int>{'#'});
  EXPECT_EQ(g_user_client.entries[0].x, SESSION_LEAVE);
  // Another panel's notification goes to the mode.
  input_event_push(INPUT_ID_CONTROL, make_tag("PANL"), 10, 0);
  interface_input_pump();
  EXPECT_EQ(mode_.commands, 1);
}

}  // namespace
}  // namespace controls_test
