// Message boxes: the shared pack, the buttons, the answer's two steps through the input
// ring, the z they take, and packs that are missing or bad.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/input/interface_texts.h"
#include "engine/input/interface_texts_writer.h"
#include "engine/pictures/palette.h"
#include "interface/boxes/message_box.h"
#include "interface/widgets/menu_widgets.h"
#include "tests/interface/widgets/widgets_fixture.h"

namespace {

using Strings = std::vector<std::string>;
constexpr uint32_t BOX = make_tag("mbCE"), OTHER_BOX = make_tag("mbUE");
enum : uint32_t { LEFT_DOWN = 8, LEFT_UP = 0x10 };
constexpr int32_t YES = 2, NO = 3, TEXT = 4;   // interface texts of the fixture

void put_i32(std::vector<uint8_t>& out, int32_t v) {
  // The low byte goes first. The cast to unsigned makes the shifts well defined for a negative v
  // too; 159 becomes 9F 00 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// msgb.dat: a 160 x 64 background of colour 20 (its hot spot dy above its top row);
// rectangles 2 the text, 3 one button, 4 and 5 two.
std::vector<std::vector<uint8_t>> box_records(int rect_entries = 6, int dy = 0) {
  std::vector<std::vector<uint8_t>> pack(8);
  pack[0] = pack[4] = pack[6] = pack[7] = interface_fixture::test_palette();
  // Corners are inclusive, so 0 to 159 is 160 pixels wide. Rectangle 3 leaves 56 pixels on either
  // side, and 4 and 5 leave a gap from 72 to 87 that rectangle 3 covers.
  const int32_t rects[6][4] = {{0, 0, 159, 63}, {0, 0, 159, 63}, {8, 4, 151, 35},
                               {56, 40, 103, 59}, {8, 40, 71, 59}, {88, 40, 151, 59}};
  for (int i = 0; i < rect_entries; ++i)
    for (int32_t v : rects[i]) put_i32(pack[1], v);
  pack[2] = interface_fixture::solid_sprite(160, 64, 20, 0, dy);
  pack[3] = pack[5] = interface_fixture::block_font();
  return pack;
}

class MessageBoxes : public widgets_fixture::Widgets {
 protected:
  void SetUp() override {
    Widgets::SetUp();
    std::vector<uint8_t> texts;
    std::string error;
    ASSERT_TRUE(interface_texts_encode({"", "", "Yes", "No", "Leave?"}, texts, error)) << error;
    data_.write("intrtext.dat", texts);
    write_box_pack(box_records());
    ASSERT_EQ(interface_texts_load(), 1);
  }
  // Boxes left open by a test are closed first, while the texts and the base fixture are still up.
  void TearDown() override {
    close_all_message_boxes();
    interface_texts_free();
    Widgets::TearDown();
  }
  // Replaces the pack for the next open. Boxes that are open share one loaded pack, so the tests
  // close theirs before they write another.
  void write_box_pack(const std::vector<std::vector<uint8_t>>& records) {
    data_.write("msgb.dat", interface_fixture::rs2(records));
    remount();
  }
  // Tells whether the pack is still loaded: its palettes stay in the global registry, with the
  // file's name in their source, for as long as some box uses them.
  static bool palettes_of_box_registered() {
    for (PALETTE_ENTRY* e = pal_registry(); e; e = e->next)
      if (std::strstr(e->source, "msgb.dat")) return true;
    return false;
  }
  // A mouse event at a point of the box, as the window manager routes it.
  static void box_mouse(MESSAGE_BOX* box, uint32_t code, int32_t x, int32_t y) {
    // The event is handed straight to the window manager, so the held state of the left button is
    // set here to match it.
    g_left_button = code == LEFT_DOWN;
    const INPUT_EVENT event{window_tag(box), code, x, y};
    windows_mouse_event(&event);
  }
  static MN_PBUTTON* button(MESSAGE_BOX* box, uint8_t id) {
    return dynamic_cast<MN_PBUTTON*>(panel_find_control(box, id));
  }
};

TEST_F(MessageBoxes, TwoBoxesShareOnePack) {
  MESSAGE_BOX* a = open_message_box(BOX, "First", YES, NO, 1);
  MESSAGE_BOX* b = open_message_box(OTHER_BOX, "Second", YES, NO, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(message_boxes_open(), 2);
  EXPECT_EQ(window_find_by_id(BOX), a);
  EXPECT_GT(b->z, a->z);   // the second above the first
  close_message_box(a);
  EXPECT_EQ(message_boxes_open(), 1);
  // The remaining box still needs these palettes, so closing the first must not free them; only
  // the last close does.
  EXPECT_TRUE(palettes_of_box_registered());
  EXPECT_EQ(window_find_by_id(BOX), nullptr);
  EXPECT_EQ(close_message_box_by_tag(OTHER_BOX), 1);
  EXPECT_EQ(message_boxes_open(), 0);
  EXPECT_FALSE(palettes_of_box_registered());
  EXPECT_EQ(close_message_box_by_tag(OTHER_BOX), 0);
}

// Centred on 16 x 8 cells, unless the box's bottom row would lie within 180 pixels of the
// screen's bottom: then it stands 160 pixels above it, never above the screen's top.
TEST_F(MessageBoxes, PlacesItselfCentredOnCells) {
  // The pairs straddle the limit by one pixel. At height 420 the centred top is (420 - 64) / 2 =
  // 178 and the bottom row 241, which leaves 179, so the top becomes 196, rounded down to 192. The
  // limit is tested before rounding: 178 rounded first would be 176, leave 181 and keep the box
  // centred.
  const struct {
    const char* what;
    int32_t screen_height, dy, top;
  } cases[] = {
      {"centred", 768, 0, ((768 - 64) / 2) & ~7},
      {"bottom row exactly 180 pixels up", 422, 0, 176},        // 422 - (179 + 63) = 180
      {"bottom row 179 pixels up", 420, 0, (420 - 64 - 160) & ~7},
      {"hot spot above, exactly 180", 358, -32, -32 + 144},   // 358 - (-32 + 147 + 63) = 180
      {"hot spot above, 179", 356, -32, -32 + ((356 - 64 - 160) & ~7)},
      {"screen too short", 200, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_box_pack(box_records(6, c.dy));
    g_window_manager.screen_height = c.screen_height;
    MESSAGE_BOX* box = open_message_box(BOX, "Text", YES, NO, 1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->left, ((1024 - 160) / 2) & ~15);
    EXPECT_EQ(box->top, c.top);
    EXPECT_EQ(box->width(), 160);
    close_message_box(box);
  }
  g_window_manager.screen_height = 768;
  write_box_pack(box_records());
  MESSAGE_BOX* box = open_message_box(BOX, "Text", YES, NO, 1);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->modal, 1);
  EXPECT_NE(panel_find_control(box, MSGB_TEXT_ID), nullptr);
  box->redraw_all();
  panel_set_clip(box, box->left, box->top, box->right, box->bottom);
  box->draw();
  EXPECT_EQ(box->surface[0], colour(20));
}

TEST_F(MessageBoxes, SecondTextZeroOneOrTheFirstGivesOneButton) {
  for (int32_t second : {0, 1, YES}) {
    MESSAGE_BOX* box = open_message_box(BOX, "Sure?", YES, second, 1);
    ASSERT_NE(box, nullptr) << second;
    MN_PBUTTON* only = button(box, 1);
    ASSERT_NE(only, nullptr) << second;
    EXPECT_EQ(button(box, 2), nullptr) << second;
    // Centred in rectangle 3.
    EXPECT_EQ((only->text_box[0] + only->text_box[2]) / 2, (56 + 103) / 2) << second;
    // Point (80, 50) is inside rectangle 3 but in the gap between 4 and 5, so the click would miss
    // both buttons of a two-button layout.
    box_mouse(box, LEFT_DOWN, 80, 50);
    box_mouse(box, LEFT_UP, 80, 50);
    EXPECT_EQ(frame(), Strings{}) << second;
    EXPECT_EQ(frame(), Strings{"mbCE-1:0:0"}) << second;
    EXPECT_EQ(message_boxes_open(), 0);
  }
  MESSAGE_BOX* two = open_message_box(BOX, "Sure?", YES, NO, 1);
  ASSERT_NE(button(two, 2), nullptr);
  close_message_box(two);
}

// Escape gives answer 2 although no button 2 exists, so an opener has to expect 2 from a
// one-button box as well. Enter (13) gives answer 1.
TEST_F(MessageBoxes, EscapeAnswersTwoEvenWithOneButton) {
  MESSAGE_BOX* box = open_message_box(BOX, "Sure?", YES, 0, 1);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(key(27), 1);
  EXPECT_EQ(frame(), Strings{});
  EXPECT_EQ(window_find_by_id(BOX), nullptr);
  EXPECT_EQ(frame(), Strings{"mbCE-2:0:0"});
  box = open_message_box(BOX, "Sure?", YES, NO, 1);
  EXPECT_EQ(key(13), 1);
  EXPECT_EQ(frame(), Strings{});
  EXPECT_EQ(frame(), Strings{"mbCE-1:0:0"});
}

TEST_F(MessageBoxes, AnswerReachesTheOpenerTwoFramesAfterTheClick) {
  MESSAGE_BOX* box = open_message_box(BOX, "Leave?", YES, NO, 1);
  ASSERT_NE(box, nullptr);
  // A click below the box is dropped while it is open.
  mouse(widgets_fixture::LEFT_DOWN, 10, 10);
  mouse(widgets_fixture::LEFT_UP, 10, 10);
  box_mouse(box, LEFT_DOWN, 120, 50);   // button 2
  box_mouse(box, LEFT_UP, 120, 50);
  // The click only puts the answer in the ring; the box stays open until the next frame takes it
  // out.
  EXPECT_EQ(window_find_by_id(BOX), box);
  EXPECT_EQ(frame(), Strings{});          // the box takes its answer and closes
  EXPECT_EQ(window_find_by_id(BOX), nullptr);
  EXPECT_EQ(message_boxes_open(), 0);
  EXPECT_EQ(frame(), Strings{"mbCE-2:0:0"});
  EXPECT_EQ(frame(), Strings{});
}

TEST_F(MessageBoxes, ClosedByTagWhileItsAnswerWaits) {
  ASSERT_NE(open_message_box(BOX, "Leave?", YES, NO, 1), nullptr);
  EXPECT_EQ(key(13), 1);
  EXPECT_EQ(close_message_box_by_tag(BOX), 1);
  // One frame is enough here instead of two, because no box is left to take the answer first.
  EXPECT_EQ(frame(), Strings{"mbCE-1:0:0"});
  EXPECT_EQ(message_boxes_open(), 0);
}

TEST_F(MessageBoxes, ZAboveTheHighestWindowBelow420) {
  struct CASE {
    std::vector<int32_t> windows;
    int32_t expected;
  };
  // The results fit the greater of 320 and one more than the highest z below 420: 305 gives 320,
  // 400 gives 401, and 419 gives 420 with the window at 420 ignored. With no window below 420 the
  // result is -1.
  const CASE cases[] = {{{10, 20, 305}, 320}, {{400}, 401}, {{420, 500}, -1}, {{300, 419, 420}, 420},
                        {{}, -1}};
  // The fixture's panel is a shown window at z 10 and would turn the -1 of two cases into 320.
  panel_destroy(&panel);
  for (const CASE& c : cases) {
    std::vector<std::unique_ptr<WINDOW>> windows;
    for (int32_t z : c.windows) {
      windows.push_back(std::make_unique<WINDOW>());
      window_show(windows.back().get(), z);
    }
    EXPECT_EQ(message_box_z(), c.expected) << c.expected;
    // The window manager was given plain pointers, so each window is hidden before the vector
    // frees it at the end of the pass.
    for (auto& w : windows) window_hide(w.get());
  }
  const int32_t rect[4] = {96, 160, 96 + 511, 160 + 319};
  ASSERT_EQ(panel_create(&panel, widgets_fixture::TAG, rect, 10, 0, 0), 1);
}

TEST_F(MessageBoxes, MissingOrBadPackFailsTheOpenWithNothingLeft) {
  std::vector<std::vector<uint8_t>> truncated = box_records();
  truncated.resize(3);
  std::vector<uint8_t> cut = interface_fixture::rs2(box_records());
  cut.resize(cut.size() / 2);
  struct CASE {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // An empty byte list stands for no file at all. Five rectangles lack number 5, which the second
  // button needs; the palettes in that pack are whole, so the registry check below has something
  // to catch.
  const CASE cases[] = {{"missing", {}},
                        {"three records", interface_fixture::rs2(truncated)},
                        {"cut file", cut},
                        {"five rectangles", interface_fixture::rs2(box_records(5))}};
  for (const CASE& c : cases) {
    if (c.bytes.empty()) {
      std::filesystem::remove(data_.path() / "msgb.dat");
      remount();
    } else {
      data_.write("msgb.dat", c.bytes);
      remount();
    }
    const uint32_t reports = error_report_trace().count;
    EXPECT_EQ(open_message_box(BOX, "Leave?", YES, NO, 1), nullptr) << c.name;
    EXPECT_GT(error_report_trace().count, reports) << c.name;
    EXPECT_EQ(message_boxes_open(), 0) << c.name;
    EXPECT_EQ(window_find_by_id(BOX), nullptr) << c.name;
    EXPECT_FALSE(palettes_of_box_registered()) << c.name;
  }
  // A good pack afterwards opens.
  write_box_pack(box_records());
  MESSAGE_BOX* box = open_message_box(BOX, "Leave?", YES, NO, 1);
  EXPECT_NE(box, nullptr);
  close_message_box(box);
}

}  // namespace
