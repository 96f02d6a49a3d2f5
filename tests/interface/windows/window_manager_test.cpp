// The window manager: stacking, focus and modal rules, event routing, walks that
// survive windows hiding themselves, edge scrolling and hints.
#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "common/settings_source.h"
#include "tests/engine/file_fixture.h"
#include "engine/input/keyboard.h"
#include "engine/module/module_globals.h"
#include "controls/field/field_view.h"
#include "controls/input_pump.h"
#include "controls/panel/hint_line.h"
#include "engine/net/net_driver.h"
#include "interface/windows/screen_setup.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"

namespace {

// Global state shared by the tests here. Each test starts from the hud_init call in SetUp and
// leaves through the one in TearDown, so lists, focus and clip nesting do not carry over.
WINDOW_MANAGER& wm = g_window_manager;
// Entries have the form "name.event " with a trailing space, so the expected strings end in a
// space too. Tests clear it after their setup calls, so that only the step under test is compared.
std::string g_log;   // what the windows heard, in order

// A window that writes what it hears into the log and answers as told.
class Probe : public WINDOW {
 public:
  // The bounds are inclusive, so the region's size needs the + 1: 0, 0, 15, 7 gives 16 by 8
  // pixels. The window points at its own region_, so a Probe must stay where it was built while it
  // is linked.
  Probe(const char* name, uint32_t tag, int32_t l, int32_t t, int32_t r, int32_t b) : name_(name) {
    left = l, top = t, right = r, bottom = b;
    region_ = HOT_REGION{tag, l, t, r - l + 1, b - t + 1, 0x1FF | REGION_OPAQUE, 0, nullptr};
    region = &region_;
  }
  // Probes are locals of the test bodies while the manager links them by pointer, so a shown one
  // has to leave the list before its memory goes. This runs before TearDown calls hud_init.
  ~Probe() override {
    if (window_is_shown(this)) window_hide(this);
    hot_region_unlink(&region_);
  }
  void tick(int, int covered) override {
    this->covered = covered;
    note("tick");
    if (hide_on_tick) window_hide(this);
  }
  // The answer 7 is arbitrary but not 0 or 1, so a test can tell that window_show passes on this
  // value and not a plain success flag.
  int on_shown() override { return note("shown"), 7; }
  void on_hidden() override { note("hidden"); }
  void mouse(const INPUT_EVENT*) override { note("mouse"); }
  int key(const INPUT_EVENT*) override { return note("key"), takes; }
  int control_event(uint32_t, int32_t, int32_t, int32_t) override { return note("control"), takes; }
  // The focus is recorded before the base handler runs, because that handler may drop the focus
  // itself when a button is held. Recorded afterwards, it could not show whether the window was
  // told in time.
  void on_capture_lost() override {
    note("lost");
    focus_when_lost = wm.focus;
    WINDOW::on_capture_lost();
  }
  WINDOW* focus_when_lost = nullptr;
  void on_capture() override {
    note("capture");
    WINDOW::on_capture();
  }
  // The request is written only when the probe takes the question. The point then travels in the
  // fields after the kind, which lets a test read back the coordinates it was asked with.
  int cursor_at(int x, int y, CURSOR_REQUEST* request) override {
    note("cursor");
    if (takes) *request = CURSOR_REQUEST{3, x, y};
    return takes;
  }
  int hint_at(int, int, HINT_RECORD* record) override {
    note("hint");
    return takes ? hint_from_text_id(this, hint_text_id, 5, record) : 0;
  }

  // The answer to keys, control events, cursor and hint questions: 0 lets a walk go on to the next
  // window, 1 ends it here.
  int takes = 0;
  // Stays -1 until the first tick, so a check for 0 also proves that the tick arrived.
  int covered = -1;
  bool hide_on_tick = false;

 private:
  void note(const char* what) { g_log += std::string(name_) + "." + what + " "; }
  const char* name_;
  HOT_REGION region_{};
};

// Runs the manager without a renderer or a real window: a DRAW_INTERFACE with just a size stands
// in for the screen, and the pointer query is replaced by a function that answers yes. Both
// globals are saved and put back.
class WindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_draw_ = g_draw_interface;
    draw_.width = 1024;
    draw_.height = 768;
    g_draw_interface = &draw_;
    // The screen size and g_draw_interface are set before this call because the grids are laid out
    // for that screen: 1024 by 768 pixels give 64 columns of 16 and 96 rows of 8.
    ASSERT_EQ(hud_init(), 1);
    g_log.clear();
    // An arrow key left down by an earlier test would add to the scroll distances measured here.
    std::memset(g_key_state, 0, sizeof g_key_state);
    // A map far larger than any scroll of these tests: the target is never clamped.
    g_field_view.view_width = 1024;
    g_field_view.view_height = 768;
    g_field_view.bound_left = g_field_view.bound_top = -100000;
    g_field_view.bound_right = g_field_view.bound_bottom = 100000;
    saved_pointer_query_ = g_pointer_in_window;
    // edge_scroll ignores the screen edges while this query answers 0, so the edge tests need a
    // fixed yes that does not depend on a real pointer.
    g_pointer_in_window = [] { return 1; };
  }
  void TearDown() override {
    g_pointer_in_window = saved_pointer_query_;
    hud_init();
    g_draw_interface = saved_draw_;
    std::memset(g_key_state, 0, sizeof g_key_state);
  }
  // The event names its window by tag. Tests place several windows on the same rectangle, so the
  // tag and not the position decides which one is meant.
  static INPUT_EVENT event_for(const WINDOW& w) { return INPUT_EVENT{window_tag(&w), 8, 1, 1}; }
  int (*saved_pointer_query_)() = nullptr;

  DRAW_INTERFACE draw_{};
  DRAW_INTERFACE* saved_draw_ = nullptr;
};

// Follows the below links from the top window and lists the z values, for example "20 10 10 5 ". A
// broken link shows up as a missing or extra number.
std::string order_top_down() {
  std::string out;
  for (WINDOW* w = wm.top_window; w; w = w->below) out += std::to_string(w->z) + " ";
  return out;
}

TEST_F(WindowManager, EqualZShownLaterLiesAbove) {
  Probe low("low", make_tag("LOW_"), 0, 0, 15, 7), first("first", make_tag("FRST"), 0, 0, 15, 7),
      second("second", make_tag("SCND"), 0, 0, 15, 7), high("high", make_tag("HIGH"), 0, 0, 15, 7);
  EXPECT_EQ(window_show(&first, 10), 7) << "show answers on_shown";
  window_show(&high, 20);
  window_show(&low, 5);
  window_show(&second, 10);
  EXPECT_EQ(order_top_down(), "20 10 10 5 ");
  EXPECT_EQ(wm.top_window, &high);
  EXPECT_EQ(first.above, &second);
  // With two windows at z 10 the search by priority gives the lower one, first, while
  // window_find_above looks for a z strictly greater than its argument and so skips second.
  EXPECT_EQ(window_find_by_priority(10), &first);
  EXPECT_EQ(window_find_by_priority(11), nullptr);
  EXPECT_EQ(window_find_above(10), &high);
  EXPECT_EQ(window_find_above(20), nullptr);
  EXPECT_EQ(window_find_by_id(make_tag("SCND")), &second);
  window_hide(&second);
  // Both links must be cleared on hiding, or the window would keep pointers to neighbours that may
  // be gone later.
  EXPECT_EQ(second.above, nullptr);
  EXPECT_EQ(second.below, nullptr);
  EXPECT_EQ(order_top_down(), "20 10 5 ");
}

TEST_F(WindowManager, ShowingAShownWindowIsRefused) {
  Probe a("a", make_tag("AAAA"), 0, 0, 15, 7);
  window_show(&a, 3);
  // In a debug build the block runs in a child process that must die with this message, so the
  // parent's list is untouched. In a release build the block runs in place, and its inner checks
  // require a refusal with 0 and an unchanged z.
  EXPECT_DEBUG_DEATH(
      {
        EXPECT_EQ(window_show(&a, 9), 0);
        EXPECT_EQ(a.z, 3);
      },
      "shown twice");
  EXPECT_EQ(order_top_down(), "3 ");
}

TEST_F(WindowManager, ModalBoxTakesTheFocusAndReleasesThePanelsClip) {
  Probe panel("panel", make_tag("PANL"), 0, 640, 1023, 767), box("box", make_tag("MSGB"), 320, 300, 639, 459);
  window_show(&panel, 10);
  ASSERT_EQ(focus_set(&panel), 1);
  // Holding the focus lifts the region by 10000 over its normal priority of z + 32768, which is
  // checked again below once the focus is lost.
  EXPECT_EQ(panel.region->priority, 10 + 42768);
  panel.held_buttons = 1;   // a button held on the panel took the clip
  wm.clip_nesting = 1;
  g_log.clear();
  box.modal = 1;
  window_show(&box, 50);
  // The old focus window is told before the modal box hears that it is shown, so it can release
  // its button and clip first.
  EXPECT_EQ(g_log, "panel.lost box.shown ");
  EXPECT_EQ(wm.focus, nullptr);
  EXPECT_EQ(panel.held_buttons, 0u);
  EXPECT_EQ(wm.clip_nesting, 0);
  EXPECT_EQ(panel.region->priority, 10 + 32768);

  // Below the modal box the focus is refused and the old focus stays.
  Probe top("top", make_tag("TOP_"), 0, 0, 15, 7);
  // With z 60 this window lies above the modal box at 50, so the box does not keep it from taking
  // the focus.
  window_show(&top, 60);
  ASSERT_EQ(focus_set(&top), 1);
  EXPECT_EQ(focus_set(&panel), 0);
  EXPECT_EQ(wm.focus, &top);
  EXPECT_EQ(focus_set(&box), 1) << "the modal window itself may take it";
}

// Every way of losing the focus tells the window while it is still the focus, once,
// even when its handler drops the focus itself (a held button releases its clip).
TEST_F(WindowManager, TheFocusWindowHearsOfItsLossWhileStillTheFocus) {
  const struct {
    const char* what;
    std::function<void(Probe& a, Probe& b)> lose;
    const char* log;
    const char* focus_after;   // "b" or null
  } cases[] = {
      {"a modal window is shown", [](Probe&, Probe& b) { b.modal = 1; window_show(&b, 50); }, "a.lost b.shown ", nullptr},
      {"the window is hidden", [](Probe& a, Probe&) { window_hide(&a); }, "a.lost a.hidden ", nullptr},
      {"another window takes it", [](Probe&, Probe& b) { window_show(&b, 50), focus_set(&b); },
       "b.shown a.lost b.capture ", "b"},
      {"the window takes it again", [](Probe& a, Probe&) { focus_set(&a); }, "a.lost a.capture ", "a"},
      {"it is dropped", [](Probe& a, Probe&) { focus_drop_if(&a); }, "a.lost ", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Probe a("a", make_tag("AAAA"), 0, 0, 15, 7), b("b", make_tag("BBBB"), 100, 100, 115, 107);
    window_show(&a, 10);
    ASSERT_EQ(focus_set(&a), 1);
    // A held button makes the base handler drop the focus from inside the notification. Without a
    // guard against that nesting, the log would show a second "a.lost".
    a.held_buttons = 1;   // its handler then calls focus_drop_if for itself
    wm.clip_nesting = 1;
    g_log.clear();
    c.lose(a, b);
    EXPECT_EQ(g_log, c.log);
    EXPECT_EQ(a.focus_when_lost, &a);
    EXPECT_EQ(a.held_buttons, 0u);
    EXPECT_EQ(wm.clip_nesting, 0);
    const WINDOW* expected = c.focus_after ? (c.focus_after[0] == 'a' ? &a : &b) : nullptr;
    EXPECT_EQ(wm.focus, expected);
    // Ends each case without a focus window before the probes are destroyed. In three of the five
    // cases wm.focus is already null, so the call is made with null there.
    focus_drop_if(wm.focus);
  }
}

// The modal box sits between two others on one shared rectangle. Clicks, keys and control events
// may reach the windows from the top down to the box itself, but none below it.
TEST_F(WindowManager, ModalWindowStopsEventsForTheWindowsBelow) {
  Probe above("above", make_tag("ABOV"), 0, 0, 15, 7), box("box", make_tag("MSGB"), 0, 0, 15, 7),
      below("below", make_tag("BELO"), 0, 0, 15, 7);
  box.modal = 1;
  window_show(&below, 1);
  window_show(&box, 2);
  window_show(&above, 3);
  g_log.clear();

  INPUT_EVENT click = event_for(below);
  windows_mouse_event(&click);
  click = event_for(above);
  windows_mouse_event(&click);
  EXPECT_EQ(g_log, "above.mouse ");

  g_log.clear();
  INPUT_EVENT key{INPUT_ID_KEYBOARD, 0x141, 0, 0};
  EXPECT_EQ(windows_key(&key), 0);
  // Neither window takes the key, so the walk passes above, asks the box and stops there because
  // it is modal.
  EXPECT_EQ(g_log, "above.key box.key ");
  g_log.clear();
  EXPECT_EQ(windows_control_event(make_tag("PANL"), 1, 0, 0), 0);
  EXPECT_EQ(g_log, "above.control box.control ");

  // The covered argument reports being under a modal window, not being overlapped: box lies
  // beneath above on the same pixels and still gets 0.
  windows_update(0);
  EXPECT_EQ(above.covered, 0);
  EXPECT_EQ(box.covered, 0);
  EXPECT_NE(below.covered, 0);

  // A focus window sees keys and control events first, and only its own clicks.
  ASSERT_EQ(focus_set(&above), 1);
  g_log.clear();
  above.takes = 1;
  EXPECT_EQ(windows_key(&key), 1);
  EXPECT_EQ(windows_control_event(make_tag("PANL"), 1, 0, 0), 1);
  // The box could receive this click if there were no focus window; with the focus on above, a
  // click meant for another window is dropped and the log gains no mouse entry.
  click = event_for(box);
  windows_mouse_event(&click);
  EXPECT_EQ(g_log, "above.key above.control ");
}

TEST_F(WindowManager, ModalFocusKeepsControlEventsButScrollNewsReachesEveryWindow) {
  struct Scrolled : Probe {
    using Probe::Probe;
    void field_scrolled(int dx, int dy) override { heard += std::to_string(dx) + "," + std::to_string(dy) + " "; }
    std::string heard;
  } box("box", make_tag("MSGB"), 100, 100, 199, 199), below("below", make_tag("BELO"), 0, 0, 1023, 767);
  box.modal = 1;
  window_show(&below, 1);
  window_show(&box, 2);
  ASSERT_EQ(focus_set(&box), 1);
  // Set so that below would answer 1 if it were asked, which makes the 0 result proof that the
  // walk ended at the box.
  below.takes = 1;
  g_log.clear();
  EXPECT_EQ(windows_control_event(make_tag("PANL"), 1, 0, 0), 0);
  EXPECT_EQ(g_log, "box.control ") << "a modal focus window ends the walk";

  windows_broadcast(16, -8);
  EXPECT_EQ(box.heard, "16,-8 ");
  EXPECT_EQ(below.heard, "16,-8 ") << "modal windows do not stop the scroll news";

  // The focus window answers the cursor even when it says nothing and an edge scroll runs.
  g_pointer_x = 0;
  g_pointer_y = 400;
  edge_scroll();
  ASSERT_NE(wm.scroll_direction, 0);
  g_log.clear();
  // Filled with nines to show that windows_cursor resets the request even when nobody answers.
  CURSOR_REQUEST cursor{9, 9, 9};
  windows_cursor(0, 400, &cursor);
  EXPECT_EQ(g_log, "box.cursor ");
  EXPECT_EQ(cursor.kind, 0);
  EXPECT_EQ(cursor.direction, 0);
}

TEST_F(WindowManager, HidingTheFocusWindowLosesTheFocusFirstAndOverlaysAreUnlinkedFirst) {
  Probe a("a", make_tag("AAAA"), 0, 0, 15, 7);
  window_show(&a, 4);
  focus_set(&a);
  g_log.clear();
  window_hide(&a);
  EXPECT_EQ(g_log, "a.lost a.hidden ");
  EXPECT_EQ(wm.focus, nullptr);

  struct Mark : OVERLAY {
    // Starts as true so that the final check also fails if on_hidden is never called.
    bool linked_when_hidden = true;
    void on_hidden() override { linked_when_hidden = overlay_is_shown(this); }
  } mark;
  overlay_show(&mark, 40);
  EXPECT_TRUE(overlay_is_shown(&mark));
  EXPECT_EQ(overlay_find_by_priority(40), &mark);
  overlay_hide(&mark);
  EXPECT_FALSE(mark.linked_when_hidden);
}

// Hiding clears a window's links, so a walk has to fetch the next element before calling tick.
// Otherwise it would end at b and c would miss its tick; the same goes for the two overlays that
// both remove themselves.
TEST_F(WindowManager, WalksSurviveWindowsAndOverlaysHidingThemselves) {
  Probe a("a", make_tag("AAAA"), 0, 0, 15, 7), b("b", make_tag("BBBB"), 0, 0, 15, 7),
      c("c", make_tag("CCCC"), 0, 0, 15, 7);
  window_show(&c, 1);
  window_show(&b, 2);
  window_show(&a, 3);
  b.hide_on_tick = true;
  struct Vanishing : OVERLAY {
    int ticks = 0;
    void tick(int) override {
      ++ticks;
      overlay_hide(this);
    }
  } first, second;
  overlay_show(&first, 10);
  overlay_show(&second, 20);
  g_log.clear();
  windows_update(0);
  EXPECT_EQ(g_log, "a.tick b.tick b.hidden c.tick ");
  EXPECT_EQ(order_top_down(), "3 1 ");
  EXPECT_EQ(first.ticks, 1);
  EXPECT_EQ(second.ticks, 1);
  EXPECT_EQ(wm.top_overlay, nullptr);
}

// Scroll speeds come from settings; values past any screen are held to a bound so
// the per-frame products cannot overflow.
TEST_F(WindowManager, ScrollSpeedSettingsAreBounded) {
  struct Case {
    const char* edge;
    const char* key;
    int32_t edge_speed, key_speed;
  };
  // The second case is held to 4096 with the sign kept. Unbounded, 2000000000 times 2 would
  // already pass the 32-bit limit of 2147483647.
  const Case cases[] = {
      {"48", "16", 48, 16},
      {"2000000000", "-2000000000", 4096, -4096},
  };
  for (const Case& c : cases) {
    file_fixture::ModuleEnvironment environment({{45, "Settings"}, {65, "EdgeScrollSpeed"}, {66, "KeyScrollSpeed"}});
    environment.dir().write("profile.ini", std::string("[debug]\nuseinifile=1\n[Settings]\nEdgeScrollSpeed=") + c.edge +
                                 "\nKeyScrollSpeed=" + c.key + "\n");
    // The profile has to be written and the settings mode read before hud_init, which takes the
    // scroll speeds from there.
    settings_read_mode();
    ASSERT_EQ(hud_init(), 1);
    EXPECT_EQ(wm.edge_scroll_speed, c.edge_speed) << c.edge;
    EXPECT_EQ(wm.key_scroll_speed, c.key_speed) << c.key;
  }
}

TEST_F(WindowManager, HudInitUnlinksWhatItEmpties) {
  Probe a("a", make_tag("AAAA"), 0, 0, 15, 7), b("b", make_tag("BBBB"), 0, 0, 15, 7);
  OVERLAY low, high;
  window_show(&a, 1);
  window_show(&b, 2);
  overlay_show(&low, 10);
  overlay_show(&high, 20);
  focus_set(&a);
  wm.clip_nesting = 2;
  ASSERT_EQ(hud_init(), 1);
  EXPECT_FALSE(window_is_shown(&a));
  // The list heads alone are not enough: each element's own links must be cleared too, or b would
  // still point to a and count as linked when shown again.
  EXPECT_EQ(b.below, nullptr);
  EXPECT_EQ(wm.focus, nullptr);
  EXPECT_EQ(wm.clip_nesting, 0);
  EXPECT_EQ(wm.screen_grid.columns, 64);
  EXPECT_EQ(wm.screen_grid.rows, 96);
  // Without a settings file both speeds fall back to 32, the value behind the distances in the
  // scroll tests below.
  EXPECT_EQ(wm.edge_scroll_speed, 32);
  EXPECT_EQ(wm.key_scroll_speed, 32);
  EXPECT_EQ(wm.top_overlay, nullptr);
  EXPECT_FALSE(overlay_is_shown(&high));
  EXPECT_EQ(low.above, nullptr);
  // A window and an overlay from the last session can be shown again.
  EXPECT_EQ(window_show(&b, 2), 7);
  EXPECT_EQ(order_top_down(), "2 ");
  EXPECT_EQ(overlay_show(&low, 10), 1);
  EXPECT_EQ(wm.top_overlay, &low);
  EXPECT_EQ(wm.bottom_overlay, &low);
  // The manager holds the overlay by pointer, so low is unlinked while it still exists.
  overlay_hide(&low);
}

struct ScrollCase {
  int x, y;
  int dx, dy;
  int direction;
};

// At speed 32 each pixel into the 9-pixel left border adds 8 across, and each into the top border
// adds 4 down the screen: x = 0 gives -72, x = 8 gives -8, x = 9 nothing. The right and bottom
// borders are 8 pixels, so x = 1023 gives 64 and y = 767 gives 32.
TEST_F(WindowManager, EdgeScrollGrowsTowardsTheEdges) {
  const ScrollCase cases[] = {
      {0, 400, -72, 0, 5},   {8, 400, -8, 0, 5},    {9, 400, 0, 0, 0},     {500, 0, 0, -36, 7},
      {1023, 400, 64, 0, 1}, {500, 767, 0, 32, 3},  {0, 0, -72, -36, 6},   {1023, 767, 64, 32, 2},
      {1015, 759, 0, 0, 0},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    g_pointer_x = c.x;
    g_pointer_y = c.y;
    // The scroll moves the target from where it stands, so it starts at zero to make the result
    // equal the distance of this one call.
    g_field_view.target_x = g_field_view.target_y = 0;
    edge_scroll();
    EXPECT_EQ(g_field_view.target_x, c.dx);
    EXPECT_EQ(g_field_view.target_y, c.dy);
    EXPECT_EQ(wm.scroll_direction, c.direction);
    CURSOR_REQUEST cursor;
    windows_cursor(c.x, c.y, &cursor);
    // scroll_direction counts from 1 and keeps 0 for no scrolling, while the cursor's direction
    // counts from 0: scrolling left is 5 in the manager and 4 in the request.
    EXPECT_EQ(cursor.kind, c.direction ? 1 : 0);
    EXPECT_EQ(cursor.direction, c.direction ? c.direction - 1 : 0);
  }
}

// Without the pointer in the window (another window has the mouse, or there is no
// display and the pointer rests at 0, 0) no edge scrolls and no scroll cursor shows;
// the arrow keys still scroll.
TEST_F(WindowManager, EdgesScrollOnlyWithThePointerInTheWindow) {
  g_pointer_in_window = [] { return 0; };
  const struct {
    int x, y;
    bool left_key;
    // A held left key moves twice the key speed, 2 x 32 = 64, whereas a vertical key moves 32.
    int dx;
  } cases[] = {{0, 0, false, 0}, {0, 400, false, 0}, {1023, 767, false, 0}, {0, 0, true, -64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.left_key ? " left key" : ""));
    g_pointer_x = c.x;
    g_pointer_y = c.y;
    g_key_state[SCAN_LEFT] = c.left_key ? 0x80 : 0;
    g_field_view.target_x = g_field_view.target_y = 0;
    edge_scroll();
    EXPECT_EQ(g_field_view.target_x, c.dx);
    EXPECT_EQ(g_field_view.target_y, 0);
    EXPECT_EQ(wm.scroll_direction, 0);
    CURSOR_REQUEST cursor;
    windows_cursor(c.x, c.y, &cursor);
    EXPECT_EQ(cursor.kind, 0);
  }
}

TEST_F(WindowManager, ArrowKeysScrollWithoutAScrollCursorAndNothingScrollsUnderAClip) {
  g_pointer_x = 500;
  g_pointer_y = 400;
  g_key_state[SCAN_LEFT] = 0x80;
  g_key_state[SCAN_DOWN] = 0x80;
  g_field_view.target_x = g_field_view.target_y = 0;
  edge_scroll();
  EXPECT_EQ(g_field_view.target_x, -64);
  EXPECT_EQ(g_field_view.target_y, 32);
  EXPECT_EQ(wm.scroll_direction, 0);

  g_pointer_x = 0;
  // The arrow keys are still down and the pointer is now on the left edge, so both sources would
  // scroll if the clip did not stop them.
  wm.clip_nesting = 1;
  g_field_view.target_x = g_field_view.target_y = 0;
  edge_scroll();
  EXPECT_EQ(g_field_view.target_x, 0);
  EXPECT_EQ(g_field_view.target_y, 0);
  EXPECT_EQ(wm.scroll_direction, 0);
}

TEST_F(WindowManager, CursorAndHintQuestionsGoTopDownToTheFirstAnswer) {
  Probe upper("upper", make_tag("UPPR"), 100, 100, 199, 199), lower("lower", make_tag("LOWR"), 0, 0, 1023, 767);
  window_show(&lower, 1);
  window_show(&upper, 2);
  lower.takes = 1;
  // A negative id makes a callback hint, a positive one a text, and 0 means there is no hint.
  lower.hint_text_id = -3;
  g_log.clear();
  CURSOR_REQUEST cursor;
  windows_cursor(150, 120, &cursor);
  EXPECT_EQ(g_log, "upper.cursor lower.cursor ");
  EXPECT_EQ(cursor.kind, 3);
  EXPECT_EQ(cursor.variant, 150) << "points relative to the window";

  g_log.clear();
  g_pointer_x = 150;
  g_pointer_y = 120;
  // The hint reaches the hint line only on a tick: a callback hint then holds it 200 ms.
  // The clock runs on between reads: the kept hint's expiry lies within the update's span.
  const auto unchanged = net_clock();
  // The expiry is set to a known value so that the frame without a tick can be seen to leave it
  // alone.
  g_hint_line.expiry = unchanged;
  windows_update(0);
  EXPECT_EQ(g_hint_line.expiry, unchanged) << "no hint on a frame without a tick";
  const auto before = net_clock();
  windows_update(1);
  const auto after = net_clock();
  // The update reads the clock somewhere between the two readings, so the expiry can only be
  // bounded from both sides, not compared for equality.
  EXPECT_GE(g_hint_line.expiry, before + HINT_KEEP_MS);
  EXPECT_LE(g_hint_line.expiry, after + HINT_KEEP_MS);

  // The first word of a kind-3 record is zeroed, whatever the caller's record held.
  HINT_RECORD record;
  std::memset(&record, 0xA5, sizeof record);
  EXPECT_EQ(hint_from_text_id(&lower, -3, 5, &record), 1);
  EXPECT_EQ(record.kind, HINT_CALLBACK);
  EXPECT_EQ(record.words[0], 0);

  // A positive id outside the interface texts gives an empty text, never a stray pointer.
  record = HINT_RECORD{};
  // The out-of-range id still counts as an answer and returns 1 with an empty string, unlike id 0
  // below, which returns 0.
  EXPECT_EQ(hint_from_text_id(&lower, 100000, 0, &record), 1);
  EXPECT_EQ(record.kind, HINT_TEXT);
  EXPECT_STREQ(record.text, "");
  EXPECT_EQ(hint_from_text_id(&lower, 0, 0, &record), 0);
}

}  // namespace
