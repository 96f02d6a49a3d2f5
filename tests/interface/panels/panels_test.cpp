// Panels and their controls driven through input events as the window manager
// delivers them, the notifications read back as '/CTL' events from the input ring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interface/panels/buttons.h"
#include "interface/panels/panel.h"
#include "tests/interface/toolkit_fixture.h"

namespace {

// Builds one shown 256 x 64 panel per test, adds controls to it and feeds events straight to the
// window manager, then checks what came of them. mouse() and key() send the events down to the
// controls, whose notifications land in the input ring; posted() drains that ring, so each call
// reports only what happened since the one before. Focus, clip nesting and the grid of dirty cells
// are global state of the window manager, checked alongside. Tests that read pixels back set the
// panel's clip first.
constexpr uint32_t TAG = make_tag("TEST");
enum : uint32_t { MOVE = 1, ENTER = 2, LEAVE = 4, LEFT_DOWN = 8, LEFT_UP = 0x10, RIGHT_DOWN = 0x20, RIGHT_UP = 0x40 };
constexpr int32_t VK_A = 0x41, VK_B = 0x42;

// Records the codes it sees and the keys it takes.
class Recorder : public CONTROL {
 public:
  using CONTROL::CONTROL;
  void mouse(const INPUT_EVENT* event) override { codes.push_back(event->code); }
  // Notes the key before deciding, so the tests can also see a key that was offered and refused. A
  // non-zero return takes the key and keeps it from the controls after this one.
  int key(const INPUT_EVENT* event) override {
    keys.push_back(int(id));
    return take_keys && event->code >= INPUT_KEY_DOWN;
  }
  void draw() override { drawn.push_back(int(id)); }
  std::vector<uint32_t> codes;
  std::vector<int> keys;
  bool take_keys = false;
  // Shared by all recorders, as only one common list can show the order in which they were drawn.
  // It outlives a test, so it is cleared before use.
  inline static std::vector<int> drawn;
};

class Panels : public toolkit_fixture::Toolkit {
 protected:
  void SetUp() override {
    Toolkit::SetUp();
    load_interface();
    const int32_t rect[4] = {96, 200, 351, 263};   // 256 x 64 at a cell corner
    ASSERT_EQ(panel_create(&panel, TAG, rect, 10, 0, 0), 1);
    panel_set_rect_table(&panel, rects, 3);
    for (int i = 0; i < 3; ++i) pictures[i] = reinterpret_cast<const RLE_SPRITE*>(button_pictures[size_t(i)].data());
  }
  void TearDown() override {
    panel_destroy(&panel);
    Toolkit::TearDown();
  }
  // A mouse event at a panel point, as the window manager routes it.
  void mouse(uint32_t code, int32_t x, int32_t y) {
    if (code == LEFT_DOWN) g_left_button = 1;
    if (code == LEFT_UP) g_left_button = 0;
    const INPUT_EVENT event{TAG, code, x, y};
    windows_mouse_event(&event);
  }
  void key(uint32_t code) {
    const INPUT_EVENT event{INPUT_ID_KEYBOARD, code, 0, 0};
    windows_key(&event);
  }
  // The '/CTL' events posted since the last call, as "id:notification:value".
  std::vector<std::string> posted() {
    std::vector<std::string> out;
    INPUT_EVENT e;
    while (input_event_pop(&e, 1)) {
      EXPECT_EQ(e.id, INPUT_ID_CONTROL);
      EXPECT_EQ(e.code, TAG);
      // The low byte of x is the control's id and the bits above it the notification: x = 0x0105
      // would read as "5:1".
      out.push_back(std::to_string(e.x & 255) + ":" + std::to_string(e.x >> 8) + ":" + std::to_string(e.y));
    }
    return out;
  }
  PUSH_BUTTON* push(uint8_t id, uint32_t rect, int32_t hotkey = -1) {
    return create_pushbutton(&panel, id, rect, 0, 3, pictures, pictures[0], g_interface_palette, hotkey, 0);
  }

  PANEL panel;
  // Entries: two buttons of 32 x 16 and a label box.
  const int32_t rects[12] = {16, 8, 47, 23, 64, 8, 95, 23, 128, 32, 191, 47};
  std::vector<std::vector<uint8_t>> button_pictures = {interface_fixture::solid_sprite(32, 16, 5),
                                                      interface_fixture::solid_sprite(32, 16, 6),
                                                      interface_fixture::solid_sprite(32, 16, 7)};
  const RLE_SPRITE* pictures[3] = {};
};

TEST_F(Panels, APushButtonClickedInsideNotifiesOnce) {
  PUSH_BUTTON* b = push(7, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->picture_index, 0);
  mouse(MOVE, 20, 10);
  EXPECT_EQ(b->picture_index, 2);   // the pointer over it
  mouse(LEFT_DOWN, 20, 10);
  EXPECT_EQ(b->picture_index, 1);
  EXPECT_EQ(g_window_manager.focus, &panel);
  EXPECT_EQ(g_window_manager.clip_nesting, 1);
  mouse(LEFT_UP, 20, 10);
  EXPECT_EQ(posted(), std::vector<std::string>{"7:0:0"});
  EXPECT_EQ(g_window_manager.focus, nullptr);
  EXPECT_EQ(g_window_manager.clip_nesting, 0);
}

TEST_F(Panels, PressedDraggedOffAndReleasedOutsideNotifiesNothing) {
  PUSH_BUTTON* b = push(7, 0);
  mouse(LEFT_DOWN, 20, 10);
  mouse(MOVE, 200, 50);
  EXPECT_EQ(b->picture_index, 1);   // still pressed while dragged off
  mouse(MOVE, 300, 90);             // off the panel: the panel keeps the focus
  EXPECT_EQ(g_window_manager.focus, &panel);
  // Outside the panel the release still reaches the button through the focus, which is how it gets
  // back to picture 0 without notifying.
  mouse(LEFT_UP, 300, 90);
  EXPECT_TRUE(posted().empty());
  EXPECT_EQ(b->picture_index, 0);
  EXPECT_EQ(g_window_manager.focus, nullptr);
}

TEST_F(Panels, ReleasingOnASecondButtonClicksNeither) {
  push(7, 0);
  PUSH_BUTTON* second = push(8, 1);
  mouse(LEFT_DOWN, 20, 10);
  mouse(MOVE, 70, 10);
  EXPECT_EQ(second->picture_index, 0);   // the first holds the capture
  mouse(LEFT_UP, 70, 10);
  EXPECT_TRUE(posted().empty());
  mouse(LEFT_DOWN, 70, 10);
  mouse(LEFT_UP, 70, 10);
  EXPECT_EQ(posted(), std::vector<std::string>{"8:0:0"});
}

// Both held buttons share one clip and one focus: the second press adds no nesting, and only the
// release of the last button gives them back.
TEST_F(Panels, TheRightButtonWhileTheLeftIsHeldKeepsOneClip) {
  push(7, 0);
  mouse(LEFT_DOWN, 20, 10);
  mouse(RIGHT_DOWN, 20, 10);
  EXPECT_EQ(g_window_manager.clip_nesting, 1);
  mouse(LEFT_UP, 20, 10);
  EXPECT_EQ(g_window_manager.clip_nesting, 1);   // the right one still holds it
  EXPECT_EQ(g_window_manager.focus, &panel);
  mouse(RIGHT_UP, 20, 10);
  EXPECT_EQ(g_window_manager.clip_nesting, 0);
  EXPECT_EQ(g_window_manager.focus, nullptr);
}

TEST_F(Panels, EnterAndLeaveFollowTheMaskOfAnIrregularShape) {
  // A 3 x 3 picture with its centre column only: a plus shape would do as well.
  RleImage image;
  image.width = 3;
  image.height = 3;
  image.index = {0, 1, 0, 0, 1, 0, 0, 1, 0};
  const std::vector<uint8_t> shape = rle_encode(image, RLE_TAG_OPAQUE);
  auto* r = control_new<Recorder>("rec", uint8_t(9), 10, 10, 0);
  panel_add_control(&panel, r, 0, 0, 0);
  panel_set_clip(&panel, panel.left, panel.top, panel.right, panel.bottom);
  // The blit writes the control's id 9 into the mask at the painted pixels only. Hit-testing reads
  // the mask, so the clear pixels inside the 3 x 3 box belong to no control.
  draw->op.blit_sprite_mask_to(10, 10, reinterpret_cast<const RLE_SPRITE*>(shape.data()), 9, &panel.target, panel.mask);
  mouse(MOVE, 10, 10);   // a clear pixel of its box
  mouse(MOVE, 11, 10);   // painted
  mouse(MOVE, 11, 12);
  mouse(MOVE, 12, 12);   // clear again
  // The move to (10, 10) reaches nothing. The one to (11, 10) brings ENTER and then MOVE, (11, 12)
  // a MOVE alone, and (12, 12) is clear and brings LEAVE without a MOVE.
  EXPECT_EQ(r->codes, (std::vector<uint32_t>{ENTER, MOVE, MOVE, LEAVE}));
}

// Keys run through the children from the topmost down and stop at the first that takes one, while
// drawing runs the other way, so the control drawn last is the one asked first.
TEST_F(Panels, OfEqualPrioritiesTheLaterGetsKeysFirstAndIsDrawnOnTop) {
  auto* first = control_new<Recorder>("rec", uint8_t(1), 0, 0, 0);
  auto* second = control_new<Recorder>("rec", uint8_t(2), 0, 0, 0);
  panel_add_control(&panel, first, 0, 5, 0);
  panel_add_control(&panel, second, 0, 5, 0);
  second->take_keys = true;
  key(INPUT_KEY_DOWN + VK_A);
  EXPECT_EQ(second->keys, std::vector<int>{2});
  EXPECT_TRUE(first->keys.empty());
  Recorder::drawn.clear();
  panel.draw();
  EXPECT_EQ(Recorder::drawn, (std::vector<int>{1, 2}));
}

TEST_F(Panels, FillingLeftOfThePanelKeepsTheRightEdge) {
  panel_set_clip(&panel, panel.left, panel.top, panel.right, panel.bottom);
  panel_fill_rect(&panel, -10, 0, 20, 1, 0xABCD);
  // Twenty columns from -10 end at column 9. Cutting off the left part must shorten the width too;
  // otherwise the fill would run on to column 19.
  for (int x = 0; x < 12; ++x) EXPECT_EQ(panel.surface[x], x < 10 ? 0xABCD : 0) << x;
  panel_fill_id_rect(&panel, -10, -5, 20, 6, 3);
  EXPECT_EQ(panel.mask[0], 3);
  EXPECT_EQ(panel.mask[9], 3);
  EXPECT_EQ(panel.mask[10], 0);
  EXPECT_EQ(panel.mask[256], 0);   // rows -5 to 0: only row 0 is inside
  // A clip given outside the surface is cut to it.
  panel_set_clip(&panel, 0, 0, 5000, 5000);
  // The clip is given in screen coordinates and kept in panel ones. The panel stands at (96, 200),
  // so its whole surface lies inside 0 to 5000 and the result is the full 0 to 255 by 0 to 63.
  EXPECT_EQ(panel.target.clip_left, 0);
  EXPECT_EQ(panel.target.clip_right, 255);
  EXPECT_EQ(panel.target.clip_bottom, 63);
}

TEST_F(Panels, DestroyLeavesAChildOfAGreaterGroupAlone) {
  // This control lives on the stack, so panel_destroy must not delete it; the group of 40000 is
  // what keeps it out of reach.
  Recorder kept(4, 0, 0, 0);
  panel_add_control(&panel, &kept, 40000, 0, 0);
  push(7, 0);
  panel_destroy(&panel);
  EXPECT_EQ(kept.panel, &panel);   // untouched, still its own
  EXPECT_FALSE(window_is_shown(&panel));
  const int32_t rect[4] = {96, 200, 351, 263};
  ASSERT_EQ(panel_create(&panel, TAG, rect, 10, 0, 0), 1);   // for TearDown
  // kept goes out of scope before TearDown destroys the panel, so it is detached here to leave no
  // pointer to it behind.
  panel_remove_control(&panel, &kept);
}

TEST_F(Panels, APushButtonsHotkeyNotifiesAtKeyUpUnlessTheMouseHoldsIt) {
  PUSH_BUTTON* b = push(7, 0, VK_A);
  key(INPUT_KEY_DOWN + VK_A);
  EXPECT_EQ(b->picture_index, 1);
  EXPECT_TRUE(posted().empty());
  key(INPUT_KEY_UP + VK_A);
  EXPECT_EQ(posted(), std::vector<std::string>{"7:0:0"});
  EXPECT_EQ(b->picture_index, 0);
  key(INPUT_KEY_DOWN + VK_B);   // another key is not taken
  EXPECT_TRUE(posted().empty());
  // The mouse button held on it as well: no notification at key up.
  mouse(LEFT_DOWN, 20, 10);
  // While the mouse holds the button, the key's release stays silent and the mouse's release gives
  // the one notification, so using both does not click twice.
  key(INPUT_KEY_DOWN + VK_A);
  key(INPUT_KEY_UP + VK_A);
  EXPECT_TRUE(posted().empty());
  mouse(LEFT_UP, 20, 10);
  EXPECT_EQ(posted(), std::vector<std::string>{"7:0:0"});
}

// A check button notifies at the press, unlike a push button, which waits for the release.
// Repeated key-down events are swallowed until the key goes up, so the three key events give one
// notification.
TEST_F(Panels, ACheckButtonNotifiesOnThePressAndOncePerKeyPress) {
  CHECK_BUTTON* c = create_checkbutton(&panel, 5, 1, 0, 3, pictures, pictures[0], g_interface_palette, VK_B, 0);
  ASSERT_NE(c, nullptr);
  mouse(LEFT_DOWN, 70, 10);
  EXPECT_EQ(posted(), std::vector<std::string>{"5:0:0"});
  mouse(LEFT_UP, 70, 10);
  EXPECT_TRUE(posted().empty());
  key(INPUT_KEY_DOWN + VK_B);
  key(INPUT_KEY_DOWN + VK_B);   // key repeat
  key(INPUT_KEY_UP + VK_B);
  EXPECT_EQ(posted(), std::vector<std::string>{"5:0:0"});
  EXPECT_EQ(c->picture_index, 0);   // the owner sets the picture
}

TEST_F(Panels, SetPictureWithTheCurrentIndexMarksNothing) {
  PUSH_BUTTON* b = push(7, 0);
  dirty_grid_clear(&g_window_manager.window_grid);
  b->set_picture(0);
  for (int r = 0; r < 96; ++r)
    for (int c = 0; c < 64; ++c) ASSERT_EQ(window_cell(c, r), 0) << c << " " << r;
  b->set_picture(1);
  EXPECT_EQ(window_cell((96 + 16) >> 4, (200 + 8) >> 3), WINDOW_REDRAW);
}

TEST_F(Panels, ALabelWithoutTextDrawsNothingAndASetTextMarksItsBoxOnce) {
  TEXT_LABEL* label = create_static(&panel, 3, 2, 130, 34, 0, nullptr, interface_font(INTR_MESSAGE_FONT),
                                    g_interface_palette, 0);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, nullptr);
  panel_set_clip(&panel, panel.left, panel.top, panel.right, panel.bottom);
  panel_fill_rect(&panel, 0, 0, 256, 64, 0x2222);
  label->draw();
  for (int i = 0; i < 256 * 64; ++i) ASSERT_EQ(panel.surface[i], 0x2222) << i;
  dirty_grid_clear(&g_window_manager.window_grid);
  text_label_set_text(label, "Hi");
  EXPECT_EQ(window_cell((96 + 128) >> 4, (200 + 32) >> 3), WINDOW_REDRAW);
  text_label_set_text(label, label->text);   // its own text: copied before freed
  EXPECT_STREQ(label->text, "Hi");
  label->draw();
  // The text starts at (130, 34) and its letters are solid 4 x 6 blocks, so (131, 35) lies in the
  // first one; x = 200 is past the box's right edge at 191.
  EXPECT_NE(panel.surface[35 * 256 + 131], 0x2222);
  EXPECT_EQ(panel.surface[35 * 256 + 200], 0x2222);   // outside the label's box
}

TEST_F(Panels, IndexesOutsideTheRectangleTableMakeNothing) {
  EXPECT_EQ(panel_rect_at(&panel, 3), nullptr);
  EXPECT_EQ(panel_find_control_at_rect(&panel, 3), nullptr);
  EXPECT_EQ(push(7, 3), nullptr);
  EXPECT_EQ(create_static(&panel, 3, 99, 0, 0, 0, "x", nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(create_static_at_rect(&panel, 3, 0, 42, 0, "x", nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(panel.first_child, nullptr);
  PUSH_BUTTON* b = push(7, 1);
  EXPECT_EQ(panel_find_control_at_rect(&panel, 1), b);
}

// The rectangle table is outside input: labels and buttons over the extreme boxes draw,
// mark and are hit-tested without any sum leaving 32 bits (the sanitizer build checks).
TEST_F(Panels, ControlsOverExtremeBoxesStayInsideTheirPanel) {
  // The first box spans the whole 32-bit range, where right - left + 1 does not fit in an int32_t;
  // the second is turned inside out, with its left edge at the maximum and its right at the
  // minimum.
  const int32_t wide[8] = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  panel_set_rect_table(&panel, wide, 2);
  for (uint32_t i = 0; i < 2; ++i) {
    TEXT_LABEL* label = create_static(&panel, uint8_t(3 + i), i, 4, 4, 0, "Hi", interface_font(INTR_MESSAGE_FONT),
                                      g_interface_palette, 0);
    ASSERT_NE(label, nullptr);
    panel_set_clip(&panel, panel.left, panel.top, panel.right, panel.bottom);
    label->draw();
    text_label_set_text(label, "Ho");
    panel_delete_control(&panel, label);
    label = create_static_at_rect(&panel, 3, i, 1 - i, 0, "Hi", interface_font(INTR_MESSAGE_FONT), g_interface_palette, 0);
    ASSERT_NE(label, nullptr);
    label->draw();
    panel_delete_control(&panel, label);
    PUSH_BUTTON* b = push(7, i);
    ASSERT_NE(b, nullptr);
    b->set_picture(1);
    panel_set_clip(&panel, panel.left, panel.top, panel.right, panel.bottom);
    panel.draw();
    mouse(MOVE, 20, 10);
    mouse(LEFT_DOWN, 20, 10);
    mouse(LEFT_UP, 20, 10);
    // The notifications are thrown away: whether the click hit does not matter here, and the ring
    // is emptied for the next pass.
    posted();
    panel_delete_control(&panel, b);
  }
}

TEST_F(Panels, TextCoordinatesAboveTheShareMarkArePartsOfTheBox) {
  TEXT_LABEL* label = create_static(&panel, 3, 2, TEXT_COORD_SHARE + 500, TEXT_COORD_SHARE + 250, 0, "x", nullptr,
                                    nullptr, 0);
  ASSERT_NE(label, nullptr);
  // The part above the mark counts in thousandths of the box: 64 * 500 / 1000 = 32 and 16 * 250 /
  // 1000 = 4.
  EXPECT_EQ(label->text_x, 32);   // half of 64
  EXPECT_EQ(label->text_y, 4);    // a quarter of 16
}

TEST_F(Panels, AHintOfACallbackComesThroughTheTextIdsHelper) {
  // With a text id of -1 the record carries a callback; the id goes along in words[1] and the
  // panel's tag in words[2]. Points count from the panel's corner, so x = -1 is off the panel and
  // gives 0.
  panel.hint_text_id = -1;
  HINT_RECORD record{};
  EXPECT_EQ(panel.hint_at(200, 50, &record), 1);
  EXPECT_EQ(record.kind, HINT_CALLBACK);
  EXPECT_EQ(record.words[1], -1);
  EXPECT_EQ(uint32_t(record.words[2]), TAG);
  EXPECT_EQ(panel.hint_at(-1, 50, &record), 0);
}

}  // namespace
