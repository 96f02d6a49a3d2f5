// The hint line: its text with key labels, the kinds of hints, the 200 ms it keeps one,
// and its bars, as stored and as drawn.
#include "interface/panels/buttons.h"
#include "tests/controls/panel/panel_fixture.h"

namespace panel_test {
namespace {

// Exercises the hint line by setting hints and bars and then reading its stored text, its bar
// fills and the pixels of its own surface. A hint record goes through hint_line_set, which fills
// in the text and the bars; key names in the text are replaced by labels from the key bindings.
// SetUp therefore writes the labels before any hint is set. The tests share the one global hint
// line and the fixture's clock, which they move by hand to cross the 200 ms limit.
class HintLine : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    bind(KEYMAP_HF, 'H');
    std::snprintf(g_key_bindings[KEYMAP_HF].label, KEY_LABEL_SIZE, "H");
    bind(KEYMAP_LA, 'L');
    // The label differs from the key, "Alert" against 'L', so the filter tests show that the label
    // is used and not the key's letter.
    std::snprintf(g_key_bindings[KEYMAP_LA].label, KEY_LABEL_SIZE, "Alert");
    ASSERT_EQ(hint_line_open(), 1);
  }
  static std::string filtered(const std::string& text) {
    char out[HINT_TEXT_MAX + 1];
    hint_filter_text(text.c_str(), out);
    return out;
  }
  // Coordinates count from the panel's own corner, not the screen's, and are not checked against
  // the surface's size.
  static uint16_t pixel(int x, int y) { return g_hint_line.surface[size_t(y) * size_t(g_hint_line.width()) + size_t(x)]; }
  static void redraw() {
    PANEL& p = g_hint_line;
    // Opens the clip to the whole panel first; whatever lay outside it would keep its old pixels
    // and mislead the checks.
    panel_set_clip(&p, p.left, p.top, p.right, p.bottom);
    p.draw();
  }
  static HINT_RECORD text_record(const char* text) {
    HINT_RECORD r{};
    r.kind = HINT_TEXT;
    r.text = text;
    return r;
  }
};

TEST_F(HintLine, OpensAtTheBottomEndingAtX639) {
  // The test pack's picture 5 is 192 x 24 without offsets.
  EXPECT_EQ(g_hint_line.right, 639);
  // The edges are inclusive: 192 pixels ending at 639 start at 639 - 192 + 1 = 448.
  EXPECT_EQ(g_hint_line.left, 448);
  EXPECT_EQ(g_hint_line.bottom, g_window_manager.screen_height - 1);
  EXPECT_EQ(g_hint_line.z, 20);
  EXPECT_EQ(window_tag(&g_hint_line), make_tag("TTWN"));
  EXPECT_NE(g_hint_line.label, nullptr);
  for (int i = 0; i < HINT_BARS; ++i) EXPECT_EQ(g_hint_line.bar_fills[i], HINT_BAR_HIDDEN);
  hint_line_close();
  EXPECT_EQ(g_hint_line.surface, nullptr);
  hint_line_close();   // closed twice
}

TEST_F(HintLine, MarkUpGivesKeyLabelsAndDropsEverythingElse) {
  const std::string long_text(250, 'a');
  // A group may hold several keys, whose labels join without a blank, and a group left open runs
  // to the end of the text. In the last case 250 letters and one "Alert" make exactly 255, so the
  // second label is cut off entirely.
  const struct {
    std::string text, shown;
  } cases[] = {
      {"Hold ~key_hf~", "Hold H"},
      {"~key_la~ jumps", "Alert jumps"},
      {"a ~key_nothing~b", "a b"},
      {"red ~clr 5~text", "red text"},
      {"~KEY_HF~ upper case", "H upper case"},
      {"~key_hf key_la~", "HAlert"},
      {"unclosed ~key_hf", "unclosed H"},
      {"unclosed ~clr 5 text", "unclosed "},
      {"~~empty group", "empty group"},
      {long_text + "~key_la~~key_la~", (long_text + "AlertAlert").substr(0, 255)},
  };
  for (const auto& c : cases) EXPECT_EQ(filtered(c.text), c.shown) << c.text;
  hint_line_set_text((long_text + "~key_la~~key_la~").c_str());
  EXPECT_EQ(std::strlen(g_hint_line.text), 255u);
  EXPECT_STREQ(g_hint_line.label->text, g_hint_line.text);
}

char* callback_hint(int32_t first, int32_t id, uint32_t, int32_t value, char* buffer) {
  std::snprintf(buffer, 256, "hint %d %d %d", first, id, value);
  return buffer;
}

// Fills the buffer to its last byte, 255 characters and the closing 0, to show that a hint of full
// length comes through whole.
char* filling_callback(int32_t, int32_t, uint32_t, int32_t, char* buffer) {
  std::memset(buffer, 'x', 255);
  buffer[255] = 0;
  return buffer;
}

TEST_F(HintLine, EachKindOfHintAndTheEmptyLineAfter200Ms) {
  HINT_RECORD bars{};
  bars.kind = HINT_TEXT_BARS;
  bars.text = "Tank";
  for (int i = 0; i < HINT_BARS; ++i) {
    bars.words[i] = 10 * i;
    bars.bars[i] = uint8_t(25 * i);
  }
  // Replaces the 75 from the loop: 255 hides a bar, while bar 0's value of 0 shows an empty one.
  bars.bars[3] = 255;
  hint_line_set(&bars);
  EXPECT_STREQ(g_hint_line.text, "Tank");
  EXPECT_EQ(g_hint_line.bar_values[1], 10);
  EXPECT_EQ(g_hint_line.bar_fills[0], 0) << "0 %: an empty bar";
  EXPECT_EQ(g_hint_line.bar_fills[2], 14 * 50 / 100);
  EXPECT_EQ(g_hint_line.bar_fills[3], HINT_BAR_HIDDEN);

  const HINT_RECORD empty = text_record("");
  // 100 ms is inside the 200 ms for which a hint is kept, so the empty text changes neither the
  // text nor the bars.
  now() += 100;
  hint_line_set(&empty);
  EXPECT_STREQ(g_hint_line.text, "Tank") << "an empty text is no hint";
  EXPECT_EQ(g_hint_line.bar_values[1], 10);

  const HINT_RECORD text = text_record("Field");
  // A real hint does not wait for the 200 ms: it replaces "Tank" after 100 ms.
  hint_line_set(&text);
  EXPECT_STREQ(g_hint_line.text, "Field");
  EXPECT_EQ(g_hint_line.bar_fills[0], HINT_BAR_HIDDEN) << "a text hides the bars";

  HINT_RECORD callback{};
  callback.kind = HINT_CALLBACK;
  callback.callback = callback_hint;
  callback.words[0] = 1, callback.words[1] = -3, callback.words[3] = 7;
  hint_line_set(&callback);
  EXPECT_STREQ(g_hint_line.text, "hint 1 -3 7");
  callback.callback = filling_callback;   // a full 256-byte buffer
  hint_line_set(&callback);
  EXPECT_EQ(std::strlen(g_hint_line.text), 255u);

  HINT_RECORD other{};
  other.kind = 9;
  other.text = "never";
  hint_line_set(&other);
  EXPECT_NE(std::string(g_hint_line.text), "never") << "an unknown kind shows nothing";

  // Setting the text again restarts its 200 ms, so the 199 and 1 below are counted from here.
  hint_line_set(&text);
  const HINT_RECORD none{};
  now() += 199;
  hint_line_set(&none);
  EXPECT_STREQ(g_hint_line.text, "Field") << "kept 200 ms";
  now() += 1;
  hint_line_set(&none);
  EXPECT_STREQ(g_hint_line.text, "");
  hint_line_set(nullptr);
  EXPECT_STREQ(g_hint_line.text, "");
}

TEST_F(HintLine, BarsFillByPercentAndMarkOnlyChanges) {
  // The fill is 14 pixels times the percentage, rounded down: 99 gives 13.86, so 13, and 1 gives
  // 0. 150 is held at 14, but 255 and -1 hide the bar instead.
  const struct {
    int32_t percent;
    int32_t fill;
  } cases[] = {{100, 14}, {0, 0}, {255, HINT_BAR_HIDDEN}, {-1, HINT_BAR_HIDDEN}, {150, 14}, {50, 7}, {1, 0}, {99, 13}};
  for (const auto& c : cases) {
    hint_line_set_bar(1, 42, c.percent);
    EXPECT_EQ(g_hint_line.bar_fills[1], c.fill) << c.percent;
    EXPECT_EQ(g_hint_line.bar_values[1], 42);
  }
  hint_line_set_bar(1, 42, 100);
  clear_window_grid();
  hint_line_set_bar(1, 42, 100);
  // Bar 1 starts 22 pixels right of bar 0, which is at 100. The grid cells are 16 pixels wide and
  // 8 high, hence the shifts by 4 and 3.
  const int32_t frame_x = g_hint_line.left + 100 + 22, frame_y = g_hint_line.top + 2;
  EXPECT_EQ(g_window_manager.window_grid.cells[frame_y >> 3][frame_x >> 4], 0) << "an unchanged bar marks nothing";
  // The fill stays at 14 and just the number changes, which must be enough to mark the bar for
  // redrawing.
  hint_line_set_bar(1, 43, 100);
  EXPECT_NE(g_window_manager.window_grid.cells[frame_y >> 3][frame_x >> 4], 0);
  hint_line_set_bar(7, 1, 100);    // no such bar
  hint_line_set_bar(-1, 1, 100);
}

TEST_F(HintLine, BarsDrawTheirFrameFillAndNumber) {
  const int colours[HINT_BARS] = {2, 8, 3, 3};
  for (int i = 0; i < HINT_BARS; ++i) hint_line_set_bar(i, 5, 100);
  redraw();
  for (int i = 0; i < HINT_BARS; ++i) {
    // The frame starts at x and the fill covers x + 1 to x + 14, the full 14 pixels at 100 per
    // cent.
    const int x = 100 + 22 * i;
    EXPECT_EQ(pixel(x + 1, 3), g_interface_palette[colours[i]]) << "bar " << i << "'s fill";
    EXPECT_EQ(pixel(x + 14, 4), g_interface_palette[colours[i]]);
    EXPECT_EQ(pixel(x, 2), g_interface_palette[4 + 7 + i]) << "its frame";
  }
  hint_line_set_bar(0, 5, 0);
  // An empty bar keeps its frame, while a hidden one leaves the panel's background; the checks
  // below tell the two apart.
  hint_line_set_bar(1, -1, 255);
  redraw();
  EXPECT_EQ(pixel(100 + 1, 3), g_interface_palette[4 + 7]) << "0 %: the frame shows, no fill";
  // The number: the small font's blocks centred under the fill, 6 pixels below it.
  const int centre = (101 + 114) / 2;
  EXPECT_EQ(pixel(centre, 4 + 6 + 1), g_interface_palette[1]);
  EXPECT_EQ(pixel(122 + 1, 3), g_interface_palette[9]) << "a hidden bar leaves the background";
}

}  // namespace
}  // namespace panel_test
