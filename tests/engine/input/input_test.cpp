// Input events from window messages: hot regions, the event ring, key messages, the
// input mode, and the keyboard device's poll.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/callback_lists.h"
#include "engine/input/input.h"
#include "engine/input/keyboard.h"
#include "platform/display/keyboard.h"
#include "platform/display/virtual_keys.h"
#include "platform/display/display_test_seam.h"

namespace {

constexpr uint32_t A = make_tag("AAAA"), B = make_tag("BBBB");
constexpr uint32_t MOUSE_BITS = 0x1FF;

struct Point {
  int x, y;
};

std::vector<INPUT_EVENT> drain() {
  std::vector<INPUT_EVENT> events;
  INPUT_EVENT e;
  while (input_event_pop(&e, 1)) events.push_back(e);
  return events;
}

std::string describe(const std::vector<INPUT_EVENT>& events) {
  std::string out;
  for (const INPUT_EVENT& e : events) {
    out += e.id == A ? "A" : e.id == B ? "B" : "?";
    out += ":" + std::to_string(e.code) + "@" + std::to_string(e.x) + "," + std::to_string(e.y) + " ";
  }
  return out;
}

void send(uint32_t message, plat_wparam wparam = 0, plat_lparam lparam = 0) {
  EXPECT_EQ(input_window_message(nullptr, message, wparam, lparam, nullptr), 1);
}
void move_to(Point p) { send(MSG_MOUSEMOVE, 0, plat_pack_point(p.x, p.y)); }

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    input_set_mode(INPUT_MODE_MOUSE | INPUT_MODE_KEYBOARD);
    move_to({500, 500});
    drain();
  }
  void TearDown() override {
    hot_region_remove(A);
    hot_region_remove(B);
    drain();
    input_set_mode(0);
  }
};

// A at (0, 0, 100, 100) below B at (50, 50, 100, 100); the pointer starts at `from`.
struct RegionCase {
  const char* name;
  uint32_t a_flags, b_flags;
  Point from;
  uint32_t message;   // a move to `to`, or a button message at `from`
  Point to;
  const char* expected;
};

TEST_F(Input, OverlappingRegionsGetTheirEventsInOrder) {
  const RegionCase cases[] = {
      // Into the overlap: B enters and moves first; A moves too unless B is opaque.
      {"into B", MOUSE_BITS, MOUSE_BITS, {10, 10}, MSG_MOUSEMOVE, {60, 70}, "B:2@10,20 B:1@10,20 A:1@60,70 "},
      {"into opaque B", MOUSE_BITS, MOUSE_BITS | REGION_OPAQUE, {10, 10}, MSG_MOUSEMOVE, {60, 70},
       "B:2@10,20 B:1@10,20 "},
      // Out of A into B only: every leave comes before the enters and moves.
      {"leave A", MOUSE_BITS, MOUSE_BITS, {60, 60}, MSG_MOUSEMOVE, {120, 120}, "A:4@120,120 B:1@70,70 "},
      // An opaque region that does not want moves still stops them.
      {"opaque B without moves", MOUSE_BITS, REGION_ENTER | REGION_OPAQUE, {10, 10}, MSG_MOUSEMOVE, {60, 70},
       "B:2@10,20 "},
      // A disabled region neither receives nor stops.
      {"disabled B", MOUSE_BITS, MOUSE_BITS | REGION_OPAQUE | REGION_DISABLED, {10, 10}, MSG_MOUSEMOVE, {60, 70},
       "A:1@60,70 "},
      // Presses at the last move's position, the higher priority first.
      {"press both", MOUSE_BITS, MOUSE_BITS, {60, 60}, MSG_LBUTTONDOWN, {0, 0}, "B:8@10,10 A:8@60,60 "},
      {"press opaque B", MOUSE_BITS, MOUSE_BITS | REGION_OPAQUE, {60, 60}, MSG_RBUTTONUP, {0, 0}, "B:64@10,10 "},
      // An opaque region that does not want the button lets the press through.
      {"press through B", MOUSE_BITS, REGION_MOVE | REGION_OPAQUE, {60, 60}, MSG_RBUTTONDOWN, {0, 0},
       "A:32@60,60 "},
  };
  for (const RegionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(hot_region_add(0, 0, 100, 100, c.a_flags, A, 1), A);
    ASSERT_EQ(hot_region_add(50, 50, 100, 100, c.b_flags, B, 2), B);
    move_to(c.from);
    drain();
    if (c.message == MSG_MOUSEMOVE) move_to(c.to);
    else send(c.message, 0, plat_pack_point(900, 900));   // buttons ignore their own position
    EXPECT_EQ(describe(drain()), c.expected);
    hot_region_remove(A);
    hot_region_remove(B);
  }
}

TEST_F(Input, ButtonStatesFollowEveryMouseMessage) {
  send(MSG_LBUTTONDOWN, MOUSE_FLAG_LBUTTON | MOUSE_FLAG_RBUTTON);
  EXPECT_EQ(g_left_button, 1);
  EXPECT_EQ(g_right_button, 1);
  send(MSG_MOUSEMOVE, MOUSE_FLAG_RBUTTON, plat_pack_point(7, 8));
  EXPECT_EQ(g_left_button, 0);
  EXPECT_EQ(g_right_button, 1);
  EXPECT_EQ(g_pointer_x, 7);
  EXPECT_EQ(g_pointer_y, 8);
}

TEST_F(Input, FullRingKeepsItsWaitingEvents) {
  for (uint32_t i = 0; i < 300; ++i) input_event_push(A, i, 0, 0);
  std::vector<INPUT_EVENT> events = drain();
  ASSERT_EQ(events.size(), size_t(INPUT_RING_SIZE - 1));
  for (uint32_t i = 0; i < events.size(); ++i) ASSERT_EQ(events[i].code, i);
  // Room again once they are taken.
  input_event_push(B, 1, 2, 3);
  EXPECT_EQ(describe(drain()), "B:1@2,3 ");
}

TEST_F(Input, PeekThenTakeReturnTheSameEventAndSkipIdsAreNeverSeen) {
  input_event_push(INPUT_ID_SKIP_1, 1, 0, 0);
  input_event_push(INPUT_ID_SKIP_2, 2, 0, 0);
  input_event_push(A, 3, 4, 5);
  INPUT_EVENT peeked{}, taken{};
  ASSERT_EQ(input_event_pop(&peeked, 0), 1);
  ASSERT_EQ(input_event_pop(&taken, 1), 1);
  EXPECT_EQ(std::memcmp(&peeked, &taken, sizeof peeked), 0);
  EXPECT_EQ(taken.id, A);
  EXPECT_EQ(taken.code, 3u);
  EXPECT_EQ(input_event_pop(&taken, 1), 0);
}

TEST_F(Input, KeyMessagesBecomeKeyboardEventsAtThePointer) {
  move_to({30, 40});
  send(MSG_KEYDOWN, KEY_A);
  send(MSG_CHAR, 'a');
  send(MSG_SYSKEYUP, KEY_A);
  send(MSG_SYSCHAR, 'b');
  send(MSG_ACTIVATE, 1);   // not a key message
  std::vector<INPUT_EVENT> events = drain();
  ASSERT_EQ(events.size(), 4u);
  const uint32_t codes[] = {0x141, 0x61, 0x241, 0x62};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i].id, INPUT_ID_KEYBOARD);
    EXPECT_EQ(events[i].code, codes[i]);
    EXPECT_EQ(events[i].x, 30);
    EXPECT_EQ(events[i].y, 40);
  }
}

TEST_F(Input, ModeWithoutMouseIgnoresMouseMessages) {
  ASSERT_EQ(hot_region_add(0, 0, 100, 100, MOUSE_BITS, A, 1), A);
  input_set_mode(INPUT_MODE_KEYBOARD);
  move_to({10, 10});
  send(MSG_LBUTTONDOWN, MOUSE_FLAG_LBUTTON);
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(g_pointer_x, 500);
  EXPECT_EQ(g_left_button, 0);
  input_set_mode(INPUT_MODE_MOUSE);
  send(MSG_KEYDOWN, KEY_A);
  EXPECT_TRUE(drain().empty());
}

bool handler_listed() {
  for (PRIORITY_NODE* n = g_priority_lists.heads[LIST_MESSAGE]; n; n = n->next)
    if (n->callback == callback_ptr(input_window_message)) return n->priority == 0x8100;
  return false;
}

TEST_F(Input, TheHandlerIsListedWhileInputIsOn) {
  EXPECT_TRUE(handler_listed());
  input_set_mode(INPUT_MODE_KEYBOARD);   // still on: listed once
  input_set_mode(0);
  EXPECT_FALSE(handler_listed());
  input_set_mode(INPUT_MODE_MOUSE);
  EXPECT_TRUE(handler_listed());
}

TEST_F(Input, RegionIdsAndPriorities) {
  const uint32_t first = hot_region_add(0, 0, 1, 1, 0, 0, 0);
  const uint32_t second = hot_region_add(0, 0, 1, 1, 0, 0, 0);
  EXPECT_EQ(first, 0x4FFFFFFFu);
  EXPECT_EQ(second, 0x50000000u);
  EXPECT_EQ(hot_region_remove(first), 1);
  EXPECT_EQ(hot_region_remove(first), 0);
  EXPECT_EQ(hot_region_add(0, 0, 1, 1, 0, 0, 0), first);
  hot_region_remove(first);
  hot_region_remove(second);

  // An embedded region joins the list by its priority and stays its owner's.
  HOT_REGION embedded{B, 0, 0, 100, 100, MOUSE_BITS | REGION_OPAQUE, 0, nullptr};
  ASSERT_EQ(hot_region_add(0, 0, 100, 100, MOUSE_BITS, A, 5), A);
  hot_region_set_priority(&embedded, 1);
  move_to({10, 10});
  EXPECT_EQ(describe(drain()), "A:2@10,10 A:1@10,10 B:2@10,10 B:1@10,10 ");
  hot_region_set_priority(&embedded, 9);   // relinked above A
  EXPECT_EQ(hot_region_find(B), &embedded);
  move_to({11, 10});
  EXPECT_EQ(describe(drain()), "B:1@11,10 ");
  EXPECT_EQ(hot_region_remove(B), 1);
  EXPECT_EQ(embedded.id, B);   // not freed
  EXPECT_EQ(hot_region_find(B), nullptr);
}

// The keyboard device, driven through the platform's test hooks.
class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_keyboard_test_focus(1);
    ASSERT_EQ(keyboard_init(), 1);
  }
  void TearDown() override {
    keyboard_done();
    plat_keyboard_test_reset();
    keyboard_poll();
  }
};

TEST_F(Keyboard, PollFillsTheStateByScanCode) {
  plat_keyboard_test_key(KEY_LEFT, 1);
  plat_keyboard_test_key(KEY_RIGHT_CONTROL, 1);
  plat_keyboard_test_key(KEY_A, 1);
  EXPECT_EQ(keyboard_poll(), 1);
  EXPECT_EQ(g_key_state[SCAN_LEFT], 0x80);
  EXPECT_EQ(g_key_state[0x9D], 0x80);
  EXPECT_EQ(g_key_state[0x1E], 0x80);
  int held = 0;
  for (uint8_t b : g_key_state) held += b != 0;
  EXPECT_EQ(held, 3);
  plat_keyboard_test_key(KEY_A, 0);
  keyboard_poll();
  EXPECT_EQ(g_key_state[0x1E], 0);
}

TEST_F(Keyboard, StateIsClearedWhileTheWindowLacksTheFocus) {
  plat_keyboard_test_key(KEY_UP, 1);
  keyboard_poll();
  ASSERT_TRUE(key_held(SCAN_UP));
  plat_keyboard_test_focus(0);   // input lost, and acquiring again fails
  keyboard_poll();
  EXPECT_FALSE(key_held(SCAN_UP));
  keyboard_poll();               // not acquired, and still no focus
  EXPECT_FALSE(key_held(SCAN_UP));
  plat_keyboard_test_focus(1);   // acquired again and read in the same poll
  keyboard_poll();
  EXPECT_TRUE(key_held(SCAN_UP));
}

TEST_F(Keyboard, InitFailsWithoutADeviceAndPollThenReadsNothing) {
  plat_keyboard_test_key(KEY_UP, 1);
  keyboard_poll();
  ASSERT_TRUE(key_held(SCAN_UP));
  plat_keyboard_test_fail_create(1);
  EXPECT_EQ(keyboard_init(), 0);
  keyboard_poll();
  EXPECT_FALSE(key_held(SCAN_UP));
}

TEST(KeyTable, VirtualKeysMapToTheScanCodesOfTheKeyMap) {
  const struct {
    int vk, index;
  } cases[] = {
      {KEY_ESCAPE, 0x01}, {KEY_A, 0x1E},       {KEY_P, 0x19},          {KEY_F12, 0x58},
      {KEY_LEFT, 0xCB},   {KEY_RIGHT, 0xCD},   {KEY_UP, 0xC8},         {KEY_DOWN, 0xD0},
      {KEY_PAUSE, 0xC5},  {KEY_NUM_LOCK, 0x45}, {KEY_RIGHT_ALT, 0xB8}, {KEY_NUMPAD_DIVIDE, 0xB5},
      {KEY_PRINT_SCREEN, 0xB7}, {KEY_LEFT_WINDOWS, 0xDB}, {KEY_LEFT_SHIFT, 0x2A}, {KEY_RIGHT_SHIFT, 0x36},
  };
  for (const auto& c : cases) EXPECT_EQ(plat_keyboard_index_of_vk(c.vk), c.index) << "vk " << c.vk;
}

}  // namespace
