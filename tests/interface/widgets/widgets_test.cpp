// The menu widgets: text and check buttons, the edit box fed through the input ring,
// list boxes with their rows and scroller, the briefing's wrapping and centred text.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks (declared here: not every compiler ships the header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*on_malloc)(const volatile void*, size_t),
                                                        void (*on_free)(const volatile void*));
#endif

#include "engine/pictures/font.h"
#include "engine/pictures/font_writer.h"
#include "interface/widgets/list_box.h"
#include "interface/widgets/menu_widgets.h"
#include "interface/widgets/scroller.h"
#include "tests/interface/widgets/widgets_fixture.h"

namespace {

using namespace widgets_fixture;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;
// Hotkey given to the buttons below; a test adds INPUT_KEY_DOWN or INPUT_KEY_UP to it to form the
// code of the key event.
constexpr uint32_t VK_T = 0x54;

const FONT* font_of(const WIDGET_PANEL& panel) { return pack_font(&panel.pack.pack, MENU_FONT); }

// Heap blocks taken between start and stop and their bytes, seen through the
// sanitizer's allocation hook; not installed where no sanitizer counts.
namespace allocations {
// Gates the hook, which the runtime calls for allocations anywhere in the process, so that a test
// measures just the stretch between start and stop.
std::atomic<bool> counting{false};
std::atomic<size_t> blocks{0}, bytes{0};
#if defined(__SANITIZE_ADDRESS__)
// Runs inside the allocation itself, so it must not allocate; it touches nothing but the atomics.
void on_malloc(const volatile void*, size_t size) {
  if (!counting) return;
  ++blocks;
  bytes += size;
}
// Frees are not subtracted: the totals are of everything taken, so an array that is regrown counts
// again at each new size even though its old block is gone.
void on_free(const volatile void*) {}
// Installed during static initialisation, ahead of the tests. The counters above are
// constant-initialised, so they are ready when the hook first runs.
const bool installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
#else
const bool installed = false;
#endif
// Clears the totals before opening the gate; in the other order an allocation in between could be
// counted and then wiped.
void start() {
  blocks = bytes = 0;
  counting = true;
}
void stop() { counting = false; }
}  // namespace allocations

// Edit box.

class EditBox : public Widgets {
 protected:
  // The box is given no rectangle: its id, 12, is also its entry in the panel's rectangle table,
  // which is why set_rect(12, ...) goes with it.
  MN_EDITBOX* add(int32_t maximum) {
    set_rect(12, 20, 20, 219, 43);
    MN_EDITBOX* box = control_new<MN_EDITBOX>("mn_editbox", 12, maximum, font_of(panel), panel.pack.normal);
    panel_add_control(&panel, box, 0, 0, 0);
    return box;
  }
  // Characters through the input ring, as the pump delivers them.
  void type(const std::string& text) {
    // Reading the text as unsigned char keeps a byte such as 0xE9 at 233; a signed char would turn
    // it into a huge code.
    for (unsigned char c : text) input_event_push(INPUT_ID_KEYBOARD, c, 0, 0);
    INPUT_EVENT e;
    // The ring is emptied before any key is delivered. Enter makes the box post a control event,
    // and a loop that popped and delivered in turn would swallow that event instead of leaving it
    // for posted().
    std::vector<INPUT_EVENT> waiting;
    while (input_event_pop(&e, 1)) waiting.push_back(e);
    // The return value says that a window took the key, not that the text changed: it is 1 even
    // for characters the box refuses or that arrive while it is not editing.
    for (const INPUT_EVENT& event : waiting) EXPECT_EQ(windows_key(&event), 1) << event.code;
  }
};

TEST_F(EditBox, TakesUpperCaseUpToItsMaximumAndNotifiesAtEnter) {
  MN_EDITBOX* box = add(10);
  type("ignored");
  EXPECT_STREQ(box->text, "");
  // (30, 30) lies inside 20 .. 219 by 20 .. 43; the click is what starts editing, and the
  // characters typed before it were dropped.
  click(30, 30);
  EXPECT_EQ(box->editing, 1);
  type("hello, world");   // the comma is not taken; the eleventh character is refused
  EXPECT_STREQ(box->text, "HELLO WORL");
  EXPECT_EQ(key(INPUT_KEY_DOWN + VK_T), 1);   // key events are taken and change nothing
  type("\b");
  EXPECT_STREQ(box->text, "HELLO WOR");
  // Nine characters are in, so there is room for one. The byte 0xE9 is refused, the underscore
  // takes the last place, and the box is already full when '-' and '!' arrive.
  type("\xe9_-!");
  EXPECT_STREQ(box->text, "HELLO WOR_");
  EXPECT_EQ(posted(), Strings{});
  // Enter does three things at once: it posts the notification, ends the editing and gives up the
  // panel's capture, so the later "x" finds no box to edit.
  type("\r");
  EXPECT_EQ(posted(), Strings{"12:0:0"});
  EXPECT_EQ(box->editing, 0);
  EXPECT_EQ(panel.captured_child, nullptr);
  type("x");
  EXPECT_STREQ(box->text, "HELLO WOR_");
  draw_all();
}

TEST_F(EditBox, MaximumLeavesRoomForTheCaret) {
  MN_EDITBOX* box = add(300);
  EXPECT_EQ(box->maximum_length, 254);
  // Text over the maximum is refused whole, not cut: 255 characters leave the box empty, while 254
  // are stored.
  EXPECT_EQ(mn_editbox_set_text(box, std::string(255, 'A').c_str()), 0);
  EXPECT_STREQ(box->text, "");
  EXPECT_EQ(mn_editbox_set_text(box, std::string(254, 'A').c_str()), 1);
  EXPECT_EQ(std::string(box->text), std::string(254, 'A'));
  // Set by hand, without a click or a wait for the blink, so that the drawing takes the caret's
  // path with the longest text the box can hold.
  box->editing = 1;
  box->caret_phase = 1;
  draw_all();   // the caret after 254 characters
}

// Text and check buttons.

TEST_F(Widgets, DisabledTextButtonIsPressedOnlyByItsHotkey) {
  MN_PBUTTON* button = control_new<MN_PBUTTON>("mn_pbutton", 5, 100, 200, 120, 30, "Close", MN_ALIGN_CENTRE,
                                               font_of(panel), panel.pack.normal, panel.pack.selected, int32_t(VK_T), 0);
  panel_add_control(&panel, button, 0, 3, 0);
  // Centred in 100 .. 219 and 200 .. 229.
  int32_t box[4];
  // Measured at the origin to get the text's size alone. The box's corners are inclusive, hence
  // the + 1 in the width and height.
  font_text_box(0, 0, "Close", font_of(panel), box, FONT_ALIGN_LEFT, 2);
  const int32_t w = box[2] - box[0] + 1, h = box[3] - box[1] + 1;
  EXPECT_EQ(button->text_box[0], 100 + (120 - w) / 2);
  EXPECT_EQ(button->text_box[2] - button->text_box[0] + 1, w);
  EXPECT_EQ(button->text_box[1], 200 + (30 - h) / 2);
  // Disabling shuts out the mouse but not the hotkey: the click posts nothing, while the key
  // pressed and released posts one event.
  button->enabled = 0;
  click(160, 214);
  EXPECT_EQ(posted(), Strings{});
  EXPECT_EQ(key(INPUT_KEY_DOWN + VK_T), 1);
  EXPECT_EQ(key(INPUT_KEY_UP + VK_T), 1);
  EXPECT_EQ(posted(), Strings{"5:0:0"});
  button->enabled = 1;
  click(160, 214);
  EXPECT_EQ(posted(), Strings{"5:0:0"});
  draw_all();
}

// A text button's looks follow the push-button state, while every picture path of its
// bases (which index pictures below picture_count) finds no picture to reach.
TEST_F(Widgets, ATextButtonDetachedAndResetKeepsItsLooksAndHasNoPictures) {
  MN_PBUTTON* button = control_new<MN_PBUTTON>("mn_pbutton", 5, 100, 200, 120, 30, "Close", MN_ALIGN_CENTRE,
                                               font_of(panel), panel.pack.normal, panel.pack.selected, int32_t(VK_T), 0);
  // The centre of the text box, a point that is over the button.
  const int32_t x = (button->text_box[0] + button->text_box[2]) / 2, y = (button->text_box[1] + button->text_box[3]) / 2;
  // Calls the button's own mouse method, past the window manager and its hit test, so each step
  // sends exactly the one event it names.
  auto event = [&](uint32_t code) {
    const INPUT_EVENT e{TAG, code, x, y};
    button->mouse(&e);
  };
  struct STEP {
    const char* what;
    std::function<void()> run;
    // Expected picture_index, which here stands for a look: 0 plain, 1 pressed, 2 with the pointer
    // over it, PICTURE_NONE once detached.
    int look;
  };
  // The steps share one button and build on each other, so their order matters. Detaching comes
  // while the button is pressed, to show that the press does not survive into the reset and the
  // second attachment.
  const STEP steps[] = {
      {"attached", [&] { panel_add_control(&panel, button, 0, 3, 0); }, 0},
      {"pointer over it", [&] { event(ENTER); }, 2},
      {"pressed", [&] { event(LEFT_DOWN); }, 1},
      {"detached", [&] { panel_remove_control(&panel, button); }, PICTURE_NONE},
      {"reset while detached", [&] { button->reset(); }, 0},
      {"attached again", [&] { panel_add_control(&panel, button, 0, 3, 0); }, 0},
      {"pointer over it again", [&] { event(ENTER); }, 2},
      {"reset by the panel", [&] { panel.on_capture_lost(); }, 0},
      {"its hotkey held", [&] { key(INPUT_KEY_DOWN + VK_T); }, 1},
  };
  for (const STEP& step : steps) {
    SCOPED_TRACE(step.what);
    step.run();
    EXPECT_EQ(button->picture_index, step.look);
    // With no picture array the index must be at or above picture_count. Look 0 therefore passes
    // only if picture_count is 0 or less.
    EXPECT_TRUE(button->pictures != nullptr || button->picture_index >= button->picture_count)
        << "a picture path would index a null array";
    draw_all();
  }
  // The last step left the hotkey down. One event in total is expected: the press cut short by the
  // detachment must not have posted another.
  key(INPUT_KEY_UP + VK_T);
  EXPECT_EQ(posted(), Strings{"5:0:0"});
}

TEST_F(Widgets, DisabledCheckBoxThatIsOnShowsPictureOneAndIgnoresInput) {
  std::vector<std::vector<uint8_t>> bytes;
  // Four solid pictures in colours 11 to 14, so the colour of a pixel tells which one was drawn:
  // picture 1 shows colour 12.
  for (int i = 0; i < 4; ++i) bytes.push_back(interface_fixture::solid_sprite(16, 16, uint8_t(11 + i)));
  const RLE_SPRITE* pictures[4];
  // These pointers lead into the vectors above, which must outlive the control that draws from
  // them.
  for (int i = 0; i < 4; ++i) pictures[i] = reinterpret_cast<const RLE_SPRITE*>(bytes[size_t(i)].data());
  // The 0 and 1 after the position mean disabled and on. The picture index combines them as 2 x
  // enabled + on: 1 here, 3 for enabled and on, 2 for enabled and off.
  MN_CBUTTON* off = control_new<MN_CBUTTON>("mn_cbutton", 6, 40, 60, 0, 1, pictures, panel.pack.palette,
                                            int32_t(VK_T), 0);
  panel_add_control(&panel, off, 0, 3, 0);
  EXPECT_EQ(off->picture_index, 1);
  draw_all();
  EXPECT_EQ(pixel(40, 60), colour(12));
  click(45, 65);
  // Unlike the disabled text button, a disabled check box does not take its hotkey, so the key
  // comes back as 0.
  EXPECT_EQ(key(INPUT_KEY_DOWN + VK_T), 0);
  EXPECT_EQ(posted(), Strings{});
  EXPECT_EQ(off->picture_index, 1);
  // Enabled, the same box toggles by click and by hotkey; a held key toggles once.
  off->picture_index = 3;
  click(45, 65);
  EXPECT_EQ(off->picture_index, 2);
  EXPECT_EQ(key(INPUT_KEY_DOWN + VK_T), 1);
  // A second key-down without a release is what a held key sends: it is taken, but the index stays
  // at 3.
  EXPECT_EQ(key(INPUT_KEY_DOWN + VK_T), 1);
  EXPECT_EQ(key(INPUT_KEY_UP + VK_T), 1);
  EXPECT_EQ(off->picture_index, 3);
  EXPECT_EQ(posted(), (Strings{"6:0:0", "6:0:0"}));
  panel_delete_control(&panel, off);   // before its pictures go
}

TEST_F(Widgets, ImageDrawsAtItsRectangleAndIsNeverHit) {
  set_rect(7, 300, 50, 399, 99);
  const std::vector<uint8_t> bytes = interface_fixture::solid_sprite(12, 10, 9);
  const RLE_SPRITE* picture = reinterpret_cast<const RLE_SPRITE*>(bytes.data());
  MN_IMAGE* image = control_new<MN_IMAGE>("mn_image", 8, 7u, picture, panel.pack.palette, 0);
  panel_add_control(&panel, image, 0, 3, 0);
  // Entry 200 is past the end of the table, which set_rect(7, ...) grew to 8 entries. The image
  // draws nothing, and pixel (0, 0) stays bare instead of receiving it.
  MN_IMAGE* lost = control_new<MN_IMAGE>("mn_image", 9, 200u, picture, panel.pack.palette, 0);   // no rectangle
  panel_add_control(&panel, lost, 0, 3, 0);
  draw_all();
  EXPECT_EQ(pixel(300, 50), colour(9));
  EXPECT_EQ(pixel(311, 59), colour(9));
  // The picture is 12 x 10, so it covers columns 300 .. 311 and rows 50 .. 59. Column 312 is still
  // inside the rectangle but stays empty: the picture is not stretched or centred.
  EXPECT_EQ(pixel(312, 59), 0);
  EXPECT_EQ(pixel(0, 0), 0);
  // The image leaves its place in the hit mask at 0, so the click that follows finds no control
  // there.
  EXPECT_EQ(panel.mask[size_t(50) * size_t(panel.width()) + 300], 0);
  click(305, 55);
  EXPECT_EQ(posted(), Strings{});
  // Both controls go before the picture's bytes, which are a local of this test, while the panel
  // lives on until TearDown.
  panel_delete_control(&panel, image);
  panel_delete_control(&panel, lost);
}

// Every printable character a 4 x 6 block of index 1 whose box starts dy rows below
// the drawing point.
std::vector<uint8_t> block_font_at(int dy) {
  std::vector<std::vector<uint8_t>> glyphs(256);
  for (int c = 32; c < 127; ++c) glyphs[size_t(c)] = interface_fixture::solid_sprite(4, 6, 1, 0, dy);
  std::vector<uint8_t> out;
  std::string error;
  // EXPECT and not ASSERT, since a fatal assertion can only stand in a function that returns void.
  EXPECT_TRUE(font_encode(glyphs, out, error)) << error;
  return out;
}

TEST_F(Widgets, TextLinesAreCentredOnTheRectangle) {
  set_rect(3, 100, 100, 299, 199);   // centre (199, 149)
  // Lines of 6 + 3 = 9 rows. The first line is drawn at y - (lines - 1) x 9 / 2 - dy / 2
  // = 149 - 9 - dy / 2, each glyph's box dy rows below where its line is drawn.
  struct CASE {
    int dy;
    int32_t first_top;   // the first line's top row
  };
  // For dy -7 the half is rounded toward zero: -7 / 2 = -3, so the line is drawn at 149 - 9 + 3 =
  // 143 and its box starts at 143 - 7 = 136. For dy 4 it is 140 - 2 + 4 = 142.
  const CASE cases[] = {{0, 140}, {-6, 140 + 3 - 6}, {-7, 140 + 3 - 7}, {4, 140 - 2 + 4}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.dy);
    const std::vector<uint8_t> font_bytes = block_font_at(c.dy);
    const FONT* font = reinterpret_cast<const FONT*>(font_bytes.data());
    MN_TEXT* text = control_new<MN_TEXT>("mn_text", 99, 3u, font, panel.pack.normal);
    // The newline at the end must not count as a fourth line: that would raise the first one, as 3
    // x 9 / 2 = 13 rows would come off the centre instead of 9.
    mn_text_set_text(text, "A\nBBB\nCCCCC\n");
    panel_add_control(&panel, text, 0, 3, 0);
    // Wiped for each case, so that glyphs left from the previous dy cannot pass for this one's.
    std::fill(panel.surface, panel.surface + size_t(panel.width()) * size_t(panel.height()), uint16_t(0));
    draw_all();
    const uint16_t ink = colour(1);
    // Each line centred on column 199.
    const char* lines[] = {"A", "BBB", "CCCCC"};
    for (int i = 0; i < 3; ++i) {
      const int32_t top = c.first_top + 9 * i;
      int32_t box[4];
      font_text_box(0, 0, lines[i], font, box, FONT_ALIGN_LEFT, 2);
      const int32_t w = box[2] - box[0] + 1, left = 199 - w / 2, right = left + w - 1;
      EXPECT_EQ(pixel(left, top), ink) << lines[i];
      EXPECT_EQ(pixel(right, top + 5), ink) << lines[i];
      EXPECT_EQ(pixel(left - 1, top), 0) << lines[i];
      EXPECT_EQ(pixel(left, top - 1), 0) << lines[i];
      // A glyph fills rows top to top + 5; the three rows of line spacing begin here.
      EXPECT_EQ(pixel(left, top + 6), 0) << lines[i];
    }
    mn_text_set_text(text, nullptr);
    EXPECT_EQ(text->text, nullptr);
    // Deleted within the loop because the control still points to this case's font bytes.
    panel_delete_control(&panel, text);
  }
}

// List boxes.

class ListBox : public Widgets {
 protected:
  // List 40 (rectangle 40 over rows 41 .. 40 + rows, 20 pixels each), scroller 60.
  MN_LISTBOX* add(int32_t rows, const Strings& strings, bool with_scroller = true) {
    set_rect(40, 20, 20, 219, 20 + 20 * rows - 1);
    for (int32_t i = 0; i < rows; ++i) set_rect(uint32_t(41 + i), 20, 20 + 20 * i, 219, 39 + 20 * i);
    set_rect(60, 230, 36, 245, 180);
    set_rect(61, 230, 20, 245, 35);
    set_rect(62, 230, 181, 245, 196);
    // The scroller is attached ahead of the list, which knows it just by the id 60 and gives it
    // its range on attaching.
    if (with_scroller) {
      scroller = control_new<MN_SCROLLER>("mn_scroller", 60, 60u, 0);
      panel_add_control(&panel, scroller, 0, 2, 0);
    }
    MN_LISTBOX* list = control_new<MN_LISTBOX>("mn_listbox", 40, rows, uint8_t(60), 0);
    // The strings go in before the list is attached, and attaching is what first shows them in the
    // rows.
    for (const std::string& s : strings) mn_slist_add(&list->strings, s.c_str());
    panel_add_control(&panel, list, 0, 2, 0);
    return list;
  }
  // One entry per row: "-" where no row control was made, an empty string for a row with nothing
  // to show, and a trailing "*" on the selected one.
  static Strings shown(const MN_LISTBOX* list) {
    Strings out;
    for (int32_t i = 0; i < list->row_count; ++i)
      out.push_back(list->rows[i] ? std::string(list->rows[i]->text) + (list->rows[i]->selected ? "*" : "") : "-");
    return out;
  }
  MN_SCROLLER* scroller = nullptr;
};

TEST_F(ListBox, FiveRowsOverThreeStrings) {
  MN_LISTBOX* list = add(5, {"ONE", "TWO", "THREE"});
  EXPECT_EQ(shown(list), (Strings{"ONE", "TWO", "THREE", "", ""}));
  EXPECT_EQ(scroller->top, 0);
  // The visible count is the number of rows, not of strings, so it may exceed the total; the top
  // then stays at 0.
  EXPECT_EQ(scroller->visible, 5);
  EXPECT_EQ(scroller->total, 3);
  draw_all();
}

TEST_F(ListBox, ARowClickedTwiceNotifiesZeroThenOne) {
  MN_LISTBOX* list = add(3, {"A", "B", "C", "D", "E"});
  click(30, 45);   // row 2, id 42
  // A selection takes two passes through the ring. The click posts the row's event, id 42; frame()
  // hands it to the list, which takes it and posts its own event, and posted() then reads that
  // one.
  EXPECT_EQ(frame(), Strings{});
  EXPECT_EQ(list->selected_index, 1);
  EXPECT_EQ(posted(), Strings{"40:0:0"});
  EXPECT_EQ(shown(list), (Strings{"A", "B*", "C"}));
  click(30, 45);
  EXPECT_EQ(frame(), Strings{});
  EXPECT_EQ(posted(), Strings{"40:1:0"});
  // Scrolled by the arrow, the rows follow and the selection stays with its string.
  EXPECT_EQ(windows_control_event(TAG, 62, 0, 0), 1);
  // The arrow moved just the scroller. Its notification has to reach the list through this frame
  // before the rows are filled again from the new top, 1.
  EXPECT_EQ(frame(), Strings{});
  EXPECT_EQ(shown(list), (Strings{"B*", "C", "D"}));
  // Selecting from code notifies at once but does not scroll: with the top at 1 the rows show
  // strings 1 to 3, so string 4 is selected out of sight and no row is starred.
  mn_listbox_select(list, 4);
  EXPECT_EQ(posted(), Strings{"40:0:0"});
  EXPECT_EQ(shown(list), (Strings{"B", "C", "D"}));
  mn_listbox_select(list, 5);   // past the end: nothing
  EXPECT_EQ(list->selected_index, 4);
  EXPECT_EQ(posted(), Strings{});
}

TEST_F(ListBox, WorksWithoutItsScrollerAndSkipsRowsWithoutRectangles) {
  // No control has the id 60 here; the list must fill its rows and select without a scroller.
  MN_LISTBOX* list = control_new<MN_LISTBOX>("mn_listbox", 40, 4, uint8_t(60), 0);
  set_rect(41, 20, 20, 219, 39);
  set_rect(42, 20, 40, 219, 59);   // rows 43 and 44 have no rectangle
  mn_slist_add(&list->strings, "X");
  mn_slist_add(&list->strings, "Y");
  panel_add_control(&panel, list, 0, 2, 0);
  EXPECT_EQ(shown(list), (Strings{"X", "Y", "-", "-"}));
  mn_listbox_select(list, 1);
  EXPECT_EQ(shown(list), (Strings{"X", "Y*", "-", "-"}));
  // Row ids stay below 256.
  for (uint32_t i = 251; i <= 255; ++i) set_rect(i, 300, 20, 400, 39);
  MN_LISTBOX* high = control_new<MN_LISTBOX>("mn_listbox", 250, 10, uint8_t(0), 0);
  panel_add_control(&panel, high, 0, 2, 0);
  // The row ids would run from 251 to 260, but an event carries the control's id in eight bits.
  // Rows 0 to 4 get ids 251 to 255 and the other five are not made.
  for (int32_t i = 0; i < high->row_count; ++i) EXPECT_EQ(high->rows[i] != nullptr, i < 5) << i;
  // The list deleted before its rows leaves them showing nothing.
  MN_LISTITEM* row = list->rows[0];
  panel_delete_control(&panel, list);
  EXPECT_EQ(row->list, nullptr);
  EXPECT_STREQ(row->text, "");
  draw_all();
}

TEST(StringList, TakeMovesTheStrings) {
  MN_SLIST a, b;
  mn_slist_init(&a);
  mn_slist_init(&b);
  mn_slist_add(&a, "old");
  mn_slist_add(&b, "one");
  mn_slist_add(&b, "two");
  // The target's old string goes and the source is left with a null array, so each string has one
  // owner and clearing a is enough.
  mn_slist_take(&a, &b);
  ASSERT_EQ(a.count, 2);
  EXPECT_STREQ(a.strings[1], "two");
  EXPECT_EQ(b.count, 0);
  EXPECT_EQ(b.strings, nullptr);
  mn_slist_clear(&a);
  EXPECT_EQ(a.count, 0);
}

// The briefing.

class Briefing : public ListBox {
 protected:
  void SetUp() override {
    ListBox::SetUp();
    previous_ = fs::current_path();
    // The briefing is given no path and looks for its description relative to the working
    // directory, so the test moves into the fixture's data directory.
    fs::current_path(data_.path());
    fs::create_directories("XCHNG/TOGAME");
  }
  void TearDown() override {
    // Moved back first, so that the base fixture is not torn down from inside its own data
    // directory.
    fs::current_path(previous_);
    ListBox::TearDown();
  }
  // The strings of a briefing over 5 rows of 100 pixels (20 characters of the block font).
  Strings brief(const std::string* description) {
    // Removes the file of the previous case; a null description then stands for a missing file.
    fs::remove("XCHNG/TOGAME/mis_desc");
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the control reads it. Binary mode keeps "\r\n" as written.
    if (description) std::ofstream("XCHNG/TOGAME/mis_desc", std::ios::binary) << *description;
    set_rect(40, 20, 20, 119, 119);
    for (int32_t i = 0; i < 5; ++i) set_rect(uint32_t(41 + i), 20, 20 + 20 * i, 119, 39 + 20 * i);
    MN_BRIEFING* b = control_new<MN_BRIEFING>("mn_briefing", 40, 5, uint8_t(60), 0);
    panel_add_control(&panel, b, 0, 2, 0);
    // Copied out, because the strings belong to the control deleted below.
    Strings out;
    for (int32_t i = 0; i < b->strings.count; ++i) out.push_back(b->strings.strings[i]);
    EXPECT_EQ(b->text, nullptr);
    panel_delete_control(&panel, b);
    return out;
  }
  fs::path previous_;
};

// '#' ends the text, a lone newline counts as a space and an empty line starts a new paragraph. At
// 5 pixels a character, "AAAA BBBB CCCC DDDD" measures about 95 of the 100 pixels; " EEEE" would
// bring it to 120 and moves to the next line.
TEST_F(Briefing, WrapsTheDescription) {
  struct CASE {
    std::string text;
    Strings expected;
  };
  // Cut into words of 99, 99, 99 and 3 letters. Each long piece gets a line to itself though it is
  // far wider than 100 pixels, and the last three letters share theirs with "B".
  const std::string word(300, 'w');
  const CASE cases[] = {
      {"Take the bridge#and the secret\nplan", {"TAKE THE BRIDGE"}},
      {"one\n\ntwo", {"ONE", "TWO"}},
      {"one\r\n\r\ntwo\r\n", {"ONE", "TWO"}},
      {"one\ntwo", {"ONE TWO"}},
      {"one\n \t\n\ntwo", {"ONE", "", "TWO"}},
      {"aaaa bbbb cccc dddd eeee", {"AAAA BBBB CCCC DDDD", "EEEE"}},
      {"a " + word + " b", {"A", std::string(99, 'W'), std::string(99, 'W'), std::string(99, 'W'), "WWW B"}},
      {"caf\xe9 ok", {"CAF\xe9 OK"}},
      {"", {}},
  };
  for (const CASE& c : cases) EXPECT_EQ(brief(&c.text), c.expected) << c.text;
  EXPECT_EQ(brief(nullptr), Strings{});
}

// Descriptions of up to 1 MiB come from the mission's files: their wrapping stops at the
// line limit, and the list grows by more than one entry at a time.
TEST_F(Briefing, AHugeDescriptionWrapsIntoBoundedLinesWithLinearAllocations) {
  if (!allocations::installed) GTEST_SKIP() << "needs the address sanitizer's allocation hook";
  struct CASE {
    const char* what;
    std::string piece;
    const char* line;   // every line
  };
  const CASE cases[] = {{"newlines", "\n", ""}, {"one-letter paragraphs", "A\n\n", "A"}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    while (text.size() + c.piece.size() <= (size_t(1) << 20)) text += c.piece;
    MN_SLIST lines;
    mn_slist_init(&lines);
    // Started once the text has been built, so its own growth is not counted.
    allocations::start();
    briefing_wrap(text.c_str(), font_of(panel), 100, &lines);
    allocations::stop();
    // A megabyte holds far more paragraphs than the limit, so the count must land exactly on it.
    ASSERT_EQ(lines.count, BRIEFING_LINES_MAX);
    for (int32_t i = 0; i < lines.count; ++i) ASSERT_STREQ(lines.strings[i], c.line) << i;
    // One block per line and a few for the array; a few dozen bytes per line.
    EXPECT_LE(allocations::blocks.load(), size_t(lines.count) + 64);
    // Tells steady growth from growth by one entry. For 1000 lines, arrays of 1, 2, 3 ... pointers
    // of 8 bytes would add up to about 4 MB against the 128,000 bytes allowed, while doubling
    // stays well within it.
    EXPECT_LE(allocations::bytes.load(), size_t(lines.count) * 128);
    mn_slist_clear(&lines);
  }
}

TEST(BriefingWrap, WordsAndLinesKeepTheirLimits) {
  // Without a font a character measures one pixel.
  struct CASE {
    const char* what;
    std::string text;
    int32_t width;
    Strings expected;
  };
  // 128 letters and 127 spaces make 255. One more " A" would give 257, so that letter starts the
  // second line although the width of 1000 has room.
  const std::string a128 = [] {   // 255 characters
    std::string s = "A";
    for (int i = 1; i < 128; ++i) s += " A";
    return s;
  }();
  // The split word shows as "B" after a space: its 100th letter became a word of its own and still
  // fitted on the line. At width 1, "AB" measures 2 and is placed all the same, since a line takes
  // at least one word.
  const CASE cases[] = {
      {"a word of 99 stays whole", std::string(99, 'b'), 1000, {std::string(99, 'B')}},
      {"a word of 100 goes on as the next word", std::string(100, 'b'), 1000, {std::string(99, 'B') + " B"}},
      {"a line ends at 255 characters", a128 + " A", 1000, {a128, "A"}},
      {"a narrow line still takes one word", "ab cd", 1, {"AB", "CD"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    MN_SLIST lines;
    mn_slist_init(&lines);
    briefing_wrap(c.text.c_str(), nullptr, c.width, &lines);
    Strings out;
    for (int32_t i = 0; i < lines.count; ++i) out.push_back(lines.strings[i]);
    EXPECT_EQ(out, c.expected);
    mn_slist_clear(&lines);
  }
}

TEST_F(Briefing, ScrollsWithItsScroller) {
  // Built by hand, since add() would make a plain list box. The rectangles may follow the
  // constructor but must be set before the control is attached.
  scroller = control_new<MN_SCROLLER>("mn_scroller", 60, 60u, 0);
  set_rect(60, 230, 36, 245, 180);
  set_rect(61, 230, 20, 245, 35);
  set_rect(62, 230, 181, 245, 196);
  panel_add_control(&panel, scroller, 0, 2, 0);
  // Empty lines separate the seven parts; with single newlines they would be joined into fewer
  // lines.
  std::ofstream("XCHNG/TOGAME/mis_desc", std::ios::binary) << "l1\n\nl2\n\nl3\n\nl4\n\nl5\n\nl6\n\nl7";
  set_rect(40, 20, 20, 119, 79);
  for (int32_t i = 0; i < 3; ++i) set_rect(uint32_t(41 + i), 20, 20 + 20 * i, 119, 39 + 20 * i);
  MN_BRIEFING* b = control_new<MN_BRIEFING>("mn_briefing", 40, 3, uint8_t(60), 0);
  panel_add_control(&panel, b, 0, 2, 0);
  EXPECT_EQ(scroller->total, 7);
  EXPECT_EQ(shown(b), (Strings{"L1", "L2", "L3"}));
  EXPECT_EQ(windows_control_event(TAG, 62, 0, 0), 1);
  EXPECT_EQ(frame(), Strings{});
  EXPECT_EQ(shown(b), (Strings{"L2", "L3", "L4"}));
  // Rows clicked in the briefing select nothing.
  click(30, 25);
  // The row's own event comes back untaken: the briefing, unlike a plain list box, does not answer
  // it, so nothing is selected.
  EXPECT_EQ(frame(), Strings{"41:0:0"});
  draw_all();
}

}  // namespace
