// Windows and the message queue: order, peeking, quitting, characters, input packing and window lifetimes.
#include "platform/display/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/virtual_keys.h"
#include "platform/display/window_internal.h"

namespace {

struct sent_message {
  plat_hwnd window;
  uint32_t message;
  plat_wparam wparam;
  plat_lparam lparam;
};

// Calls to the test procedures, in the order they arrived. The list outlives a test, so a test
// clears it before the steps it wants to check.
std::vector<sent_message> g_sent;
bool g_queue_empty_at_setcursor = false;

// The default procedure answers 0 to this message, so a result of 1234 can only come from
// recording_proc.
constexpr uint32_t MSG_ANSWER_1234 = MSG_USER + 50;

// It notes each call and passes nearly everything on to the default procedure, which is why a
// window using it is created normally and is destroyed by MSG_CLOSE.
plat_lresult recording_proc(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam) {
  g_sent.push_back({window, message, wparam, lparam});
  if (message == MSG_SETCURSOR) {
    // The peek runs while MSG_SETCURSOR is still being handled and removes nothing, so it tells
    // whether the mouse move was queued before or after this call.
    plat_msg waiting;
    g_queue_empty_at_setcursor = !plat_peek_message(&waiting, 0);
  }
  if (message == MSG_ANSWER_1234) return 1234;
  return plat_def_window_proc(window, message, wparam, lparam);
}

// Answering -1 to MSG_CREATE refuses the creation, so make_window returns null for this procedure.
plat_lresult refusing_proc(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam) {
  g_sent.push_back({window, message, wparam, lparam});
  return message == MSG_CREATE ? -1 : 0;
}

// A window of a class registered for it alone.
plat_hwnd make_window(plat_wndproc procedure = recording_proc) {
  // A class name can be registered only once, so the counter gives each call a new one:
  // TestClass0, TestClass1 and so on.
  static int classes = 0;
  const std::string name = "TestClass" + std::to_string(classes++);
  plat_window_class wc{};
  wc.procedure = procedure;
  wc.class_name = name.c_str();
  wc.cursor = plat_arrow_cursor();
  if (!plat_register_class(&wc)) return nullptr;
  return plat_create_window(name.c_str(), "test", WINDOW_STYLE_POPUP, 0, 0, 200, 200, nullptr, nullptr);
}

// It empties the calling thread's queue without waiting and without dispatching, so no window
// procedure runs for the messages it returns.
std::vector<plat_msg> take_all() {
  std::vector<plat_msg> out;
  plat_msg msg;
  while (plat_peek_message(&msg, 1)) out.push_back(msg);
  return out;
}

bool has_sent(uint32_t message) {
  for (const sent_message& s : g_sent)
    if (s.message == message) return true;
  return false;
}

// Runs a body on a thread of its own: its queue and key state start empty.
template <typename Body>
void on_fresh_thread(Body body) {
  std::thread thread(body);
  // Joining before the return lets a body refer to the caller's local variables.
  thread.join();
}

TEST(MessageQueue, KeepsOrderPeekLeavesAndQuitEndsGet) {
  on_fresh_thread([] {
    // Messages without a window go to the thread's own queue. The negative lparam shows that the
    // sign survives: the second message carries 20 and -2.
    for (uint32_t i = 1; i <= 3; ++i) ASSERT_EQ(plat_post_message(nullptr, MSG_USER + i, 10 * i, -(plat_lparam)i), 1);
    plat_msg msg{};
    ASSERT_EQ(plat_peek_message(&msg, 0), 1);
    EXPECT_EQ(msg.message, MSG_USER + 1);
    ASSERT_EQ(plat_peek_message(&msg, 0), 1);   // still the first: peeking left it there
    EXPECT_EQ(msg.message, MSG_USER + 1);
    for (uint32_t i = 1; i <= 3; ++i) {
      ASSERT_EQ(plat_get_message(&msg), 1);
      EXPECT_EQ(msg.message, MSG_USER + i);
      EXPECT_EQ(msg.wparam, 10 * i);
      EXPECT_EQ(msg.lparam, -(plat_lparam)i);
    }
    plat_post_quit_message(7);
    // The quit message ends a message loop through the 0 returned here, with the exit code in
    // wparam. It is handed out once, so the queue is empty afterwards.
    EXPECT_EQ(plat_get_message(&msg), 0);
    EXPECT_EQ(msg.message, MSG_QUIT);
    EXPECT_EQ(msg.wparam, 7u);
    EXPECT_EQ(plat_peek_message(&msg, 0), 0);
  });
}

TEST(MessageQueue, EachThreadHasItsOwnQueue) {
  on_fresh_thread([] {
    plat_post_message(nullptr, MSG_USER, 0, 0);
    on_fresh_thread([] {
      plat_msg msg;
      EXPECT_EQ(plat_peek_message(&msg, 0), 0);
    });
    // The message was still waiting while the inner thread looked, so its empty queue was not a
    // matter of timing.
    plat_msg msg;
    EXPECT_EQ(plat_peek_message(&msg, 1), 1);
  });
}

// Keys pressed before the key-down that is translated.
struct key_step {
  uint32_t message;
  int vk;
};

// One row of the table: the keys taken first, the message given to translation, and the character
// it should queue.
struct translate_case {
  const char* what;
  std::vector<key_step> before;
  uint32_t message;
  int vk;
  uint32_t expected_message;   // MSG_NULL: no character
  int expected_char;
};

// Each row runs on a new thread, so shift or caps lock from one row cannot affect the next. Caps
// lock toggles on each press and reverses shift for letters only, and control turns a letter into
// its place in the alphabet, as C gives 3.
TEST(MessageQueue, TranslateQueuesTheCharacterRightAfterItsKey) {
  const std::vector<translate_case> cases = {
    {"letter", {}, MSG_KEYDOWN, KEY_A, MSG_CHAR, 'a'},
    {"shifted letter", {{MSG_KEYDOWN, KEY_SHIFT}}, MSG_KEYDOWN, KEY_A, MSG_CHAR, 'A'},
    {"shift released", {{MSG_KEYDOWN, KEY_SHIFT}, {MSG_KEYUP, KEY_SHIFT}}, MSG_KEYDOWN, KEY_A, MSG_CHAR, 'a'},
    {"caps lock", {{MSG_KEYDOWN, KEY_CAPS_LOCK}, {MSG_KEYUP, KEY_CAPS_LOCK}}, MSG_KEYDOWN, KEY_Q, MSG_CHAR, 'Q'},
    {"caps lock and shift", {{MSG_KEYDOWN, KEY_CAPS_LOCK}, {MSG_KEYUP, KEY_CAPS_LOCK}, {MSG_KEYDOWN, KEY_SHIFT}},
     MSG_KEYDOWN, KEY_Q, MSG_CHAR, 'q'},
    {"caps lock twice", {{MSG_KEYDOWN, KEY_CAPS_LOCK}, {MSG_KEYUP, KEY_CAPS_LOCK}, {MSG_KEYDOWN, KEY_CAPS_LOCK},
                         {MSG_KEYUP, KEY_CAPS_LOCK}}, MSG_KEYDOWN, KEY_Q, MSG_CHAR, 'q'},
    {"caps lock leaves digits", {{MSG_KEYDOWN, KEY_CAPS_LOCK}}, MSG_KEYDOWN, KEY_1, MSG_CHAR, '1'},
    {"shifted digit", {{MSG_KEYDOWN, KEY_SHIFT}}, MSG_KEYDOWN, KEY_1, MSG_CHAR, '!'},
    {"shifted punctuation", {{MSG_KEYDOWN, KEY_SHIFT}}, MSG_KEYDOWN, KEY_SLASH, MSG_CHAR, '?'},
    {"punctuation", {}, MSG_KEYDOWN, KEY_APOSTROPHE, MSG_CHAR, '\''},
    {"enter", {}, MSG_KEYDOWN, KEY_RETURN, MSG_CHAR, '\r'},
    {"backspace", {}, MSG_KEYDOWN, KEY_BACK, MSG_CHAR, 0x08},
    {"numpad digit", {}, MSG_KEYDOWN, KEY_NUMPAD_7, MSG_CHAR, '7'},
    {"control letter", {{MSG_KEYDOWN, KEY_CONTROL}}, MSG_KEYDOWN, KEY_C, MSG_CHAR, 3},
    {"control digit", {{MSG_KEYDOWN, KEY_CONTROL}}, MSG_KEYDOWN, KEY_1, MSG_NULL, 0},
    {"alt letter", {}, MSG_SYSKEYDOWN, KEY_X, MSG_SYSCHAR, 'x'},
    {"function key", {}, MSG_KEYDOWN, KEY_F1, MSG_NULL, 0},
    {"arrow", {}, MSG_KEYDOWN, KEY_LEFT, MSG_NULL, 0},
    {"key up", {}, MSG_KEYUP, KEY_A, MSG_NULL, 0},
  };
  for (const translate_case& c : cases) {
    on_fresh_thread([&c] {
      plat_msg msg;
      for (const key_step& step : c.before) {
        // Each step is posted and taken out again, but not translated, so it changes the key state
        // and leaves no character in the queue.
        plat_post_message(nullptr, step.message, (plat_wparam)step.vk, 0);
        plat_get_message(&msg);   // key state follows the messages taken out of the queue
      }
      // Scan code 0x1E and a repeat count of 1. The character must carry the same value as its
      // key, whatever key the row uses.
      const plat_lparam lparam = 0x001E0001;
      plat_post_message(nullptr, c.message, (plat_wparam)c.vk, lparam);
      // The key-up is already queued when the key-down is translated. A character simply added at
      // the end would come after it and fail the checks below.
      plat_post_message(nullptr, MSG_KEYUP, (plat_wparam)c.vk, 0);
      ASSERT_EQ(plat_get_message(&msg), 1);
      EXPECT_EQ(plat_translate_message(&msg), c.expected_message != MSG_NULL ? 1 : 0) << c.what;
      ASSERT_EQ(plat_get_message(&msg), 1);
      // With a character, one more message has to be taken to reach the key-up; without one, msg
      // already holds it.
      if (c.expected_message != MSG_NULL) {
        EXPECT_EQ(msg.message, c.expected_message) << c.what;
        EXPECT_EQ(msg.wparam, (plat_wparam)c.expected_char) << c.what;
        EXPECT_EQ(msg.lparam, lparam) << c.what;
        ASSERT_EQ(plat_get_message(&msg), 1);
      }
      EXPECT_EQ(msg.message, (uint32_t)MSG_KEYUP) << c.what << ": the key-up follows";
    });
  }
}

// Input on a window, drained of what the window system itself queued.
class WindowMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = make_window();
    ASSERT_NE(window_, nullptr);
    // Creating the window may queue messages and does call the procedure, so both the queue and
    // the record are emptied to let each test start from nothing.
    take_all();
    g_sent.clear();
  }
  void TearDown() override {
    plat_destroy_window(window_);
    // These tests share one thread and so one queue; anything left here would turn up in the next
    // test.
    take_all();
  }
  plat_hwnd window_ = nullptr;
};

// The window is not part of the expectation, as every message is compared with the fixture's
// window separately.
struct expected_message {
  uint32_t message;
  plat_wparam wparam;
  plat_lparam lparam;
};

struct input_case {
  const char* what;
  plat_input_event input;
  std::vector<expected_message> expected;
};

// SDL scancodes (USB usage numbers) of the keys below.
constexpr int SC_A = 4, SC_F4 = 61, SC_PAUSE = 72, SC_NUMLOCK = 83, SC_KP_ENTER = 88, SC_MUTE = 127,
              SC_RCTRL = 228, SC_RSHIFT = 229, SC_RALT = 230;

// The window is left unset by this and the next two helpers; the test fills it in before passing
// the event on.
plat_input_event key(int scancode, int pressed, int repeat = 0, uint32_t modifiers = 0) {
  plat_input_event e{};
  e.kind = INPUT_KEY;
  e.scancode = scancode;
  e.pressed = pressed;
  e.repeat = repeat;
  e.modifiers = modifiers;
  return e;
}

// buttons is what is held after the event, not the button that changed: a right release with the
// left still down passes only MOUSE_FLAG_LBUTTON.
plat_input_event mouse(plat_input_kind kind, int button, int pressed, int x, int y, uint32_t buttons,
                       uint32_t modifiers, int wheel = 0) {
  plat_input_event e{};
  e.kind = kind;
  e.button = button;
  e.pressed = pressed;
  e.x = x;
  e.y = y;
  e.buttons = buttons;
  e.modifiers = modifiers;
  e.wheel = wheel;
  return e;
}

// For a focus event, pressed is 1 when focus is gained and 0 when it is lost.
plat_input_event simple(plat_input_kind kind, int pressed = 0) {
  plat_input_event e{};
  e.kind = kind;
  e.pressed = pressed;
  return e;
}

// A key's lparam holds the count in its low word and the scan code in bits 16 to 23. Above them,
// 0x01000000 marks an extended key, 0x20000000 alt held, 0x40000000 a key that was already down
// and 0x80000000 a release. Releasing A gives 0x80000000 + 0x40000000 + 0x001E0000 + 1 =
// 0xC01E0001.
TEST_F(WindowMessages, InputIsPackedLikeTheSystemsMessages) {
  // Mouse messages carry x in the low word of lparam and y in the high word. The wheel puts 120
  // for each step in the high word of wparam: -2 steps are -240, which as 16 bits is 0xFF10, and
  // the cast to uint16_t keeps the sign from spreading into higher bits. The low word keeps the
  // button and modifier flags.
  const std::vector<input_case> cases = {
    {"key down", key(SC_A, 1), {{MSG_KEYDOWN, KEY_A, 0x001E0001}}},
    {"key repeat", key(SC_A, 1, 1), {{MSG_KEYDOWN, KEY_A, 0x401E0001}}},
    {"key up", key(SC_A, 0), {{MSG_KEYUP, KEY_A, 0xC01E0001}}},
    {"extended key", key(SC_RCTRL, 1), {{MSG_KEYDOWN, KEY_CONTROL, 0x011D0001}}},
    {"right shift", key(SC_RSHIFT, 1), {{MSG_KEYDOWN, KEY_SHIFT, 0x00360001}}},
    {"keypad enter", key(SC_KP_ENTER, 1), {{MSG_KEYDOWN, KEY_RETURN, 0x011C0001}}},
    {"num lock", key(SC_NUMLOCK, 1), {{MSG_KEYDOWN, KEY_NUM_LOCK, 0x00450001}}},
    {"pause", key(SC_PAUSE, 1), {{MSG_KEYDOWN, KEY_PAUSE, 0x01450001}}},
    {"alt held", key(SC_F4, 1, 0, INPUT_MOD_ALT), {{MSG_SYSKEYDOWN, KEY_F4, 0x203E0001}}},
    {"alt held, up", key(SC_F4, 0, 0, INPUT_MOD_ALT), {{MSG_SYSKEYUP, KEY_F4, 0xE03E0001}}},
    {"right alt itself", key(SC_RALT, 1, 0, INPUT_MOD_ALT), {{MSG_SYSKEYDOWN, KEY_ALT, 0x21380001}}},
    {"key outside the table", key(SC_MUTE, 1), {}},
    {"left press with shift", mouse(INPUT_BUTTON, INPUT_BUTTON_LEFT, 1, 10, 20, MOUSE_FLAG_LBUTTON, INPUT_MOD_SHIFT),
     {{MSG_LBUTTONDOWN, MOUSE_FLAG_LBUTTON | MOUSE_FLAG_SHIFT, 10 | 20 << 16}}},
    {"right release, left held", mouse(INPUT_BUTTON, INPUT_BUTTON_RIGHT, 0, 5, 6, MOUSE_FLAG_LBUTTON, 0),
     {{MSG_RBUTTONUP, MOUSE_FLAG_LBUTTON, 5 | 6 << 16}}},
    {"right press", mouse(INPUT_BUTTON, INPUT_BUTTON_RIGHT, 1, 1023, 767, MOUSE_FLAG_RBUTTON, 0),
     {{MSG_RBUTTONDOWN, MOUSE_FLAG_RBUTTON, 1023 | 767 << 16}}},
    {"middle press with control",
     mouse(INPUT_BUTTON, INPUT_BUTTON_MIDDLE, 1, 0, 0, MOUSE_FLAG_MBUTTON, INPUT_MOD_CONTROL),
     {{MSG_MBUTTONDOWN, MOUSE_FLAG_MBUTTON | MOUSE_FLAG_CONTROL, 0}}},
    {"left release", mouse(INPUT_BUTTON, INPUT_BUTTON_LEFT, 0, 7, 8, 0, 0), {{MSG_LBUTTONUP, 0, 7 | 8 << 16}}},
    {"wheel away", mouse(INPUT_WHEEL, 0, 0, 3, 4, 0, 0, 1), {{MSG_MOUSEWHEEL, 120u << 16, 3 | 4 << 16}}},
    {"wheel toward, shift", mouse(INPUT_WHEEL, 0, 0, 3, 4, 0, INPUT_MOD_SHIFT, -2),
     {{MSG_MOUSEWHEEL, (plat_wparam)(uint16_t)-240 << 16 | MOUSE_FLAG_SHIFT, 3 | 4 << 16}}},
    {"focus gained", simple(INPUT_FOCUS, 1), {{MSG_ACTIVATEAPP, 1, 0}, {MSG_SETFOCUS, 0, 0}}},
    {"focus lost", simple(INPUT_FOCUS, 0), {{MSG_ACTIVATEAPP, 0, 0}, {MSG_KILLFOCUS, 0, 0}}},
    {"close request", simple(INPUT_CLOSE), {{MSG_CLOSE, 0, 0}}},
  };
  for (const input_case& c : cases) {
    plat_input_event input = c.input;
    input.window = window_;
    plat_input_to_messages(&input);
    const std::vector<plat_msg> got = take_all();
    // The size is asserted first so that the loop below cannot read past the expected list. A key
    // outside the table must queue nothing at all.
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].window, window_) << c.what;
      EXPECT_EQ(got[i].message, c.expected[i].message) << c.what;
      EXPECT_EQ(got[i].wparam, c.expected[i].wparam) << c.what;
      EXPECT_EQ(got[i].lparam, c.expected[i].lparam) << c.what;
    }
  }
  // take_all does not dispatch, so the record could only hold messages sent straight to the
  // procedure.
  EXPECT_TRUE(g_sent.empty()) << "only mouse moves send anything";
}

TEST_F(WindowMessages, MouseMoveSendsSetCursorBeforeQueuingTheMove) {
  // Reset first, so a value left by an earlier mouse move cannot make the later check pass.
  g_queue_empty_at_setcursor = false;
  plat_input_event move = mouse(INPUT_MOTION, 0, 0, 30, 40, MOUSE_FLAG_RBUTTON, INPUT_MOD_CONTROL);
  move.window = window_;
  plat_input_to_messages(&move);

  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].message, (uint32_t)MSG_SETCURSOR);
  EXPECT_EQ(g_sent[0].wparam, (plat_wparam)window_);
  // The low word is the hit code, 1 for the client area, and the high word names the mouse message
  // that caused the call.
  EXPECT_EQ(g_sent[0].lparam, 1 | (plat_lparam)MSG_MOUSEMOVE << 16);
  // The queue was empty during MSG_SETCURSOR, so the move is queued only after the procedure has
  // returned.
  EXPECT_TRUE(g_queue_empty_at_setcursor);

  const std::vector<plat_msg> got = take_all();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, (uint32_t)MSG_MOUSEMOVE);
  EXPECT_EQ(got[0].wparam, (plat_wparam)(MOUSE_FLAG_RBUTTON | MOUSE_FLAG_CONTROL));
  EXPECT_EQ(plat_point_x(got[0].lparam), 30);
  EXPECT_EQ(plat_point_y(got[0].lparam), 40);
  int x = 0, y = 0;
  // The cursor position comes from the last input event, even though the move was never
  // dispatched.
  plat_get_cursor_pos(&x, &y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
}

TEST_F(WindowMessages, DispatchAndSendReachTheProcedure) {
  ASSERT_EQ(plat_post_message(window_, MSG_ANSWER_1234, 5, 6), 1);
  plat_msg msg;
  ASSERT_EQ(plat_peek_message(&msg, 1), 1);
  EXPECT_EQ(plat_dispatch_message(&msg), 1234);
  EXPECT_EQ(plat_send_message(window_, MSG_ANSWER_1234, 0, 0), 1234);
  // One call came from the dispatch and one from the send, in that order, so the first holds the
  // posted 5 and 6.
  ASSERT_EQ(g_sent.size(), 2u);
  EXPECT_EQ(g_sent[0].wparam, 5u);
  EXPECT_EQ(g_sent[0].lparam, 6);
  EXPECT_EQ(plat_def_window_proc(window_, MSG_ANSWER_1234, 0, 0), 0);
}

TEST_F(WindowMessages, AnotherThreadsPostWakesAWaitingGet) {
  std::thread poster([this] {
    // The pause gives the main thread time to start waiting, so that the post has to wake it. If
    // the post comes first, the get returns at once and the checks still hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    plat_post_message(window_, MSG_USER + 7, 1, 2);
  });
  plat_msg msg;
  const int result = plat_get_message(&msg);
  // The join comes before the checks because destroying a thread that is still joinable ends the
  // program.
  poster.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(msg.window, window_);
  EXPECT_EQ(msg.message, MSG_USER + 7);
}

// The loop's idle wait: it ends at once for a waiting message, when another thread posts
// one, or at its timeout, and leaves the message queued.
TEST_F(WindowMessages, WaitEndsForAMessageOrAtItsTimeout) {
  using ms = std::chrono::milliseconds;
  auto elapsed = [](auto since) { return std::chrono::duration_cast<ms>(std::chrono::steady_clock::now() - since); };
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(plat_wait_message(30), 0);
  // The cast drops fractions of a millisecond, so a wait of 29.9 ms counts as 29; the limit is one
  // below the timeout for that reason.
  EXPECT_GE(elapsed(start), ms(29)) << "it sleeps for its timeout";

  std::thread poster([this] {
    std::this_thread::sleep_for(ms(20));
    plat_post_message(window_, MSG_USER + 8, 0, 0);
  });
  start = std::chrono::steady_clock::now();
  // The post comes after about 20 ms. A wait that missed it would run for the full 60 seconds, so
  // the limit of 30 seconds tells the two apart even on a slow machine.
  EXPECT_EQ(plat_wait_message(60000), 1);
  poster.join();
  EXPECT_LT(elapsed(start), ms(30000)) << "the post ends the wait";
  EXPECT_EQ(plat_wait_message(60000), 1) << "a waiting message ends it at once";
  plat_msg msg;
  // The message is still there after two waits: waiting reports it but does not take it.
  ASSERT_EQ(plat_peek_message(&msg, 1), 1);
  EXPECT_EQ(msg.message, MSG_USER + 8);
}

// Without a display no pointer exists: no window has the mouse, whatever input said.
TEST_F(WindowMessages, WithoutADisplayNoWindowHasTheMouse) {
  ASSERT_EQ(plat_headless(), 1) << "tests run with the dummy video driver";
  // The position 30, 40 lies inside the 200 by 200 window, so the answer below is 0 because there
  // is no display, not because the pointer is outside.
  plat_input_event move = mouse(INPUT_MOTION, 0, 0, 30, 40, 0, 0);
  move.window = window_;
  plat_input_to_messages(&move);
  EXPECT_EQ(plat_window_has_mouse(window_), 0);
  EXPECT_EQ(plat_window_has_mouse(nullptr), 0);
}

TEST(Windows, CreateSendsCreateAndDestroySendsDestroy) {
  g_sent.clear();
  plat_hwnd window = make_window();
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(g_sent.empty());
  EXPECT_EQ(g_sent[0].message, (uint32_t)MSG_CREATE);
  EXPECT_NE(plat_window_sdl(window), nullptr);

  // Closing through the default procedure destroys the window; what was queued for it goes.
  take_all();
  // One message is for the window and one for the thread. Destroying the window must drop only the
  // first, which leaves a single message below.
  plat_post_message(window, MSG_USER + 1, 0, 0);
  plat_post_message(nullptr, MSG_USER + 2, 0, 0);
  // The message is sent, not posted, so the window is already destroyed when this call returns.
  EXPECT_EQ(plat_send_message(window, MSG_CLOSE, 0, 0), 0);
  EXPECT_TRUE(has_sent(MSG_DESTROY));
  EXPECT_EQ(plat_window_sdl(window), nullptr);
  const std::vector<plat_msg> left = take_all();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].message, MSG_USER + 2);

  // A dead window answers nothing and takes no messages.
  g_sent.clear();
  // The handle is stale by now. A result of 0 instead of 1234, with nothing recorded, shows that
  // the procedure is no longer called, and the second destroy below sends nothing either.
  EXPECT_EQ(plat_send_message(window, MSG_ANSWER_1234, 0, 0), 0);
  EXPECT_EQ(plat_post_message(window, MSG_USER, 0, 0), 0);
  plat_destroy_window(window);
  EXPECT_TRUE(g_sent.empty());
}

TEST(Windows, ClassesAndRefusedCreation) {
  plat_window_class wc{};
  wc.procedure = recording_proc;
  wc.class_name = "KORINCLASS-test";
  EXPECT_EQ(plat_register_class(&wc), 1);
  wc.class_name = "korinclass-TEST";
  EXPECT_EQ(plat_register_class(&wc), 0);   // names without case: taken
  wc.class_name = nullptr;
  EXPECT_EQ(plat_register_class(&wc), 0);
  EXPECT_EQ(plat_create_window("no such class", "", 0, 0, 0, 10, 10, nullptr, nullptr), nullptr);

  g_sent.clear();
  EXPECT_EQ(make_window(refusing_proc), nullptr);   // answered -1 to MSG_CREATE
  // The refused window still gets its destroy message, so a procedure can free what it set up
  // before it refused.
  EXPECT_TRUE(has_sent(MSG_DESTROY));
}

TEST(Windows, PositionSizeAndCursorState) {
  plat_hwnd window = make_window();
  ASSERT_NE(window, nullptr);
  plat_show_window(window, SHOW_NORMAL);
  ASSERT_EQ(plat_set_window_pos(window, 10, 10, 640, 480, WINDOW_POS_NOZORDER), 1);
  int w = 0, h = 0;
  plat_get_window_size(window, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // With both flags set, the 1 by 1 size and the position are ignored and the call still succeeds.
  ASSERT_EQ(plat_set_window_pos(window, 0, 0, 1, 1, WINDOW_POS_NOSIZE | WINDOW_POS_NOMOVE), 1);
  plat_get_window_size(window, &w, &h);
  EXPECT_EQ(w, 640);
  plat_destroy_window(window);
  EXPECT_EQ(plat_set_window_pos(window, 0, 0, 1, 1, 0), 0);

  // The calls count: each hide subtracts one, each show adds one, and the new count is returned.
  // Two of each bring it back to 0, so later tests find it unchanged.
  EXPECT_EQ(plat_show_cursor(0), -1);
  EXPECT_EQ(plat_show_cursor(0), -2);
  EXPECT_EQ(plat_show_cursor(1), -1);
  EXPECT_EQ(plat_show_cursor(1), 0);
  // Setting a cursor returns the one before it, so the second call answers null. The first answer
  // is kept to put the original back at the end.
  const plat_cursor before = plat_set_cursor(nullptr);
  EXPECT_EQ(plat_set_cursor(plat_arrow_cursor()), nullptr);
  plat_set_cursor(before);
}

}  // namespace
