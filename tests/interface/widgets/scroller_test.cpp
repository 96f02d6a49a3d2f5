// The scroller and the slider driven through the window manager, their notifications
// read back from the input ring.
#include <gtest/gtest.h>

#include "interface/panels/buttons.h"
#include "interface/widgets/scroller.h"
#include "tests/interface/widgets/widgets_fixture.h"

namespace {

using namespace widgets_fixture;
using Strings = std::vector<std::string>;

TEST(ScrollerRange, KeepsTheTopInsideTheList) {
  struct CASE {
    int32_t top, visible, total, expected;
  };
  const CASE cases[] = {{8, 5, 10, 5}, {0, 5, 3, 0}, {2, 5, 10, 2}, {-3, 2, 10, 0}, {4, 0, 0, 0}};
  for (const CASE& c : cases) {
    MN_SCROLLER s(1, 0, 0);
    mn_scroller_set_range(&s, c.top, c.visible, c.total);
    EXPECT_EQ(s.top, c.expected) << c.top << " " << c.visible << " " << c.total;
    EXPECT_EQ(s.visible, c.visible);
    EXPECT_EQ(s.total, c.total);
  }
}

class Scroller : public Widgets {
 protected:
  void SetUp() override {
    Widgets::SetUp();
    set_rect(20, 400, 36, 415, 195);   // the track: 160 rows from 36
    set_rect(21, 400, 20, 415, 35);    // up arrow
    set_rect(22, 400, 196, 415, 211);  // down arrow
    scroller = control_new<MN_SCROLLER>("mn_scroller", 20, 20u, 0);
    ASSERT_NE(scroller, nullptr);
    panel_add_control(&panel, scroller, 0, 2, 0);
  }
  MN_SCROLLER* scroller = nullptr;
};

TEST_F(Scroller, MakesItsArrowsAndMovesByThem) {
  ASSERT_NE(dynamic_cast<PUSH_BUTTON*>(panel_find_control(&panel, 21)), nullptr);
  ASSERT_NE(dynamic_cast<PUSH_BUTTON*>(panel_find_control(&panel, 22)), nullptr);
  mn_scroller_set_range(scroller, 5, 5, 10);
  // At the end the down arrow is taken, but nothing moves and nothing is told.
  EXPECT_EQ(windows_control_event(TAG, 22, 0, 0), 1);
  EXPECT_EQ(scroller->top, 5);
  EXPECT_EQ(posted(), Strings{});
  EXPECT_EQ(windows_control_event(TAG, 21, 0, 0), 1);
  EXPECT_EQ(scroller->top, 4);
  EXPECT_EQ(posted(), Strings{"20:0:0"});
  // A click on the up arrow goes through the ring to the scroller.
  click(405, 25);
  EXPECT_EQ(frame(), Strings{});
  EXPECT_EQ(scroller->top, 3);
}

TEST_F(Scroller, LeavesAnotherPanelsEventsAlone) {
  mn_scroller_set_range(scroller, 3, 5, 10);
  const uint32_t other = make_tag("mbCE");
  EXPECT_EQ(scroller->control_event(other, 21, 0, 0), 0);
  EXPECT_EQ(scroller->control_event(other, 22, 0, 0), 0);
  EXPECT_EQ(windows_control_event(other, 21, 0, 0), 0);
  EXPECT_EQ(scroller->top, 3);
  EXPECT_EQ(posted(), Strings{});
}

TEST_F(Scroller, KnobFollowsThePointerOnlyWhileOverIt) {
  mn_scroller_set_range(scroller, 0, 4, 20);
  // Row 36 + 80: half way down gives 10 - 4 / 2.
  mouse(LEFT_DOWN, 405, 116);
  EXPECT_EQ(scroller->top, 8);
  EXPECT_EQ(posted(), Strings{"20:0:0"});
  mouse(MOVE, 405, 156);   // 120 / 160 x 20 - 2
  EXPECT_EQ(scroller->top, 13);
  // Off the scroller the knob stays, while the panel keeps the capture.
  mouse(MOVE, 300, 60);
  mouse(MOVE, 300, 36);
  EXPECT_EQ(scroller->top, 13);
  EXPECT_EQ(panel.captured_child, scroller);
  mouse(MOVE, 405, 36);    // back over it
  EXPECT_EQ(scroller->top, 0);
  mouse(LEFT_UP, 405, 36);
  EXPECT_EQ(panel.captured_child, nullptr);
  mouse(MOVE, 405, 150);
  EXPECT_EQ(scroller->top, 0);
}

TEST_F(Scroller, KnobShowsItsTopOnY1AndItsLastRowOnY2) {
  mn_scroller_set_range(scroller, 2, 4, 10);
  draw_all();
  const int32_t y1 = 36 + 2 * 160 / 10, y2 = 36 + 6 * 160 / 10;   // 68, 132
  const uint16_t knob = colour(6);
  EXPECT_NE(pixel(400, y1 - 1), knob);
  EXPECT_EQ(pixel(400, y1), knob);
  EXPECT_EQ(pixel(415, y1 + 23), knob);
  EXPECT_NE(pixel(400, y1 + 24), knob);   // the knob's two ends leave its middle bare
  EXPECT_NE(pixel(400, y2 - 24), knob);
  EXPECT_EQ(pixel(400, y2 - 23), knob);
  EXPECT_EQ(pixel(400, y2), knob);
  EXPECT_NE(pixel(400, y2 + 1), knob);
}

TEST_F(Scroller, TrackWithoutRowsNeverDivides) {
  set_rect(20, 400, 36, 415, 35);   // height 0
  mn_scroller_set_range(scroller, 1, 2, 10);
  mouse(LEFT_DOWN, 405, 36);
  mouse(LEFT_UP, 405, 36);
  EXPECT_EQ(scroller->top, 1);
  mn_scroller_set_range(scroller, 0, 0, 0);
  draw_all();
}

class Slider : public Widgets {
 protected:
  // A 200-pixel inner track at x 24 (8-pixel ends), rows 100 to 131 given.
  MN_SLIDER* add(int32_t maximum, int32_t value, int32_t width = 216) {
    MN_SLIDER* s = control_new<MN_SLIDER>("mn_slider", 30, 16, 100, width, 32, MN_SLIDER_SETTINGS{maximum, value, 500}, 0);
    panel_add_control(&panel, s, 0, 2, 0);
    return s;
  }
};

TEST_F(Slider, PlacesItsTrackAndHitArea) {
  MN_SLIDER* s = add(10, 0);
  EXPECT_EQ(s->track[0], 24);
  EXPECT_EQ(s->track[2], 223);
  EXPECT_EQ(s->inner_width(), 200);
  EXPECT_EQ(s->track[1], 108);   // 16 rows centred in 32
  EXPECT_EQ(s->track[3], 123);
  EXPECT_EQ(s->hit_area[0], 16);
  EXPECT_EQ(s->hit_area[2], 231);
  EXPECT_EQ(s->hit_area[1], 105);   // the 24-row knob about the track: (24 - 1 - 16) / 2 above
  EXPECT_EQ(s->hit_area[3], 128);
}

TEST_F(Slider, ReachesFiveAtNinetyFivePixels) {
  MN_SLIDER* s = add(10, 0);
  mouse(LEFT_DOWN, 24 + 95, 110);
  EXPECT_EQ(s->value, 5);
  EXPECT_EQ(posted(), Strings{});   // not before the pointer rests
  toolkit_fixture::g_now += 501;
  panel.tick(1, 0);
  EXPECT_EQ(posted(), Strings{"30:5:0"});
  panel.tick(1, 0);
  EXPECT_EQ(posted(), Strings{});
}

TEST_F(Slider, FastDragReportsOnlyItsLastValue) {
  MN_SLIDER* s = add(10, 0);
  mouse(LEFT_DOWN, 24 + 60, 110);
  for (int32_t x : {100, 140, 180}) {
    toolkit_fixture::g_now += 100;
    mouse(MOVE, 24 + x, 110);
    panel.tick(1, 0);
  }
  EXPECT_EQ(s->value, 9);
  EXPECT_EQ(posted(), Strings{});
  toolkit_fixture::g_now += 501;
  panel.tick(1, 0);
  EXPECT_EQ(posted(), Strings{"30:9:0"});
  // A change released within the delay is reported once, at the release.
  mouse(MOVE, 24 + 20, 110);
  toolkit_fixture::g_now += 100;
  mouse(LEFT_UP, 24 + 20, 110);
  EXPECT_EQ(posted(), Strings{"30:1:0"});
  toolkit_fixture::g_now += 1000;
  panel.tick(1, 0);
  EXPECT_EQ(posted(), Strings{});
}

TEST_F(Slider, DetachReportsTheFinalValue) {
  MN_SLIDER* s = add(10, 7);
  panel_delete_control(&panel, s);
  EXPECT_EQ(posted(), Strings{"30:7:1"});
}

TEST_F(Slider, DivisorsFromDataLeaveTheValue) {
  MN_SLIDER* narrow = add(10, 3, 16);   // the ends fill the track: no inner width
  mouse(LEFT_DOWN, 20, 110);
  mouse(MOVE, 22, 110);
  mouse(LEFT_UP, 22, 110);
  EXPECT_EQ(narrow->value, 3);
  draw_all();
  panel_delete_control(&panel, narrow);
  MN_SLIDER* flat = add(0, 0);
  mouse(LEFT_DOWN, 24 + 150, 110);
  EXPECT_EQ(flat->value, 0);
  mouse(LEFT_UP, 24 + 150, 110);
  draw_all();
  // The knob sits at the track's start.
  EXPECT_EQ(pixel(24 - 5, 105), colour(5));
  EXPECT_EQ(pixel(24 + 4, 128), colour(5));
  EXPECT_NE(pixel(24 + 5, 128), colour(5));
}

}  // namespace
