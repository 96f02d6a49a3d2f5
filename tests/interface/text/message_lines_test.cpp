// Message lines: stacking and leaving the top, the fade by the clock, drawing faded,
// and the user palette's player colours after a reload.
#include <gtest/gtest.h>

#include <vector>

#include "tests/interface/toolkit_fixture.h"
#include "world/players/players.h"

namespace {

using toolkit_fixture::g_now;

class MessageLines : public toolkit_fixture::Toolkit {
 protected:
  // Returns the lines from the bottom of the stack upwards, which is oldest first; back() is the
  // newest.
  std::vector<MESSAGE_LINE*> lines() {
    std::vector<MESSAGE_LINE*> out;
    for (OVERLAY* o = g_window_manager.bottom_overlay; o; o = o->above)
      if (MESSAGE_LINE* line = dynamic_cast<MESSAGE_LINE*>(o)) out.push_back(line);
    return out;
  }
};

TEST_F(MessageLines, EachNewLineComesInAtTheBottomAndPushesTheOthersUp) {
  load_interface();
  const int32_t y0 = toolkit_fixture::HEIGHT - 160;
  for (int i = 0; i < 20; ++i) {
    show_message(-1, -1, "line %i", i);
    const std::vector<MESSAGE_LINE*> shown = lines();
    ASSERT_EQ(shown.size(), size_t(i + 1));
    // The newest line sits at 768 - 160 = 608 and each older one 16 higher. With three lines the
    // positions are 576, 592 and 608.
    for (int k = 0; k <= i; ++k) EXPECT_EQ(shown[size_t(k)]->y, y0 - 16 * (i - k)) << i << " " << k;
    EXPECT_EQ(shown.back()->x, 10);
  }
  // Lines whose rectangle leaves the top are deleted, never drawn there.
  for (int i = 0; i < 40; ++i) show_message(-1, -1, "more %i", i);
  // Sixty lines have been shown by now. The one 39 places above the newest would lie at 608 - 624
  // = -16, so at most 39 can remain.
  const std::vector<MESSAGE_LINE*> shown = lines();
  EXPECT_LT(shown.size(), size_t(40));
  for (const MESSAGE_LINE* line : shown) EXPECT_GE(line->bottom, 0);
  for (const MESSAGE_LINE* line : shown) {
    EXPECT_GE(line->z, MESSAGE_LINE_Z_FIRST);
    EXPECT_LE(line->z, MESSAGE_LINE_Z_LAST);
  }
}

TEST_F(MessageLines, AfterTheDisplayTimeALineFadesIn28StepsAndGoes1856MsLater) {
  load_interface();
  show_message(-1, -1, "fading");
  ASSERT_EQ(lines().size(), 1u);
  MESSAGE_LINE* line = lines()[0];
  EXPECT_EQ(line->fade_level, 127);
  // The test clock moves only when a test sets it, so this is also the moment the line was made,
  // and the 10000 ms of display time count from here.
  const uint32_t start = g_now;
  g_now = start + 9999;
  windows_update(0);
  // The first update already lowers 127 to 31, although the display time has not ended; the fade
  // then counts down from 31.
  EXPECT_EQ(line->fade_level, 31);
  std::vector<int> levels;
  for (uint32_t t = 10000; t < 10000 + 1856; t += 64) {
    g_now = start + t;
    windows_update(0);
    // The line is deleted when its fade ends, so its presence is checked before the pointer is
    // read again.
    ASSERT_EQ(lines().size(), 1u) << t;
    levels.push_back(line->fade_level);
  }
  // 1856 / 64 = 29 samples, from 31 down to 31 - 28 = 3. At 1855 ms the last step still holds, and
  // one millisecond later the line is gone.
  ASSERT_EQ(levels.size(), 29u);
  EXPECT_EQ(levels.front(), 31);
  EXPECT_EQ(levels.back(), 3);
  for (size_t i = 1; i < levels.size(); ++i) EXPECT_EQ(levels[i], levels[i - 1] - 1);
  g_now = start + 10000 + 1855;
  windows_update(0);
  EXPECT_EQ(lines().size(), 1u);
  g_now = start + 10000 + 1856;
  windows_update(0);
  EXPECT_TRUE(lines().empty());
}

TEST_F(MessageLines, APlayersColourFollowsAPaletteReload) {
  g_players[3].colour = 0x07E0;
  load_interface();
  DRAW_INTERFACE* saved = g_draw_interface;
  g_draw_interface = nullptr;   // the registry's colours stay RGB565, as read
  ASSERT_EQ(pal_reload_all(PAL_RELOAD_INTERFACE), 1);
  // The table of colour n starts at entry n - 1, so index 1 of colour 67 is entry 67, the one
  // checked directly on the next line.
  EXPECT_EQ(markup_colour(64 + 3)[1], 0x07E0);
  EXPECT_EQ(g_user_palette[64 + 3], 0x07E0);
  EXPECT_EQ(g_user_palette[10], interface_fixture::test_colour(10));
  g_players[3].colour = 0x001F;
  ASSERT_EQ(pal_reload_all(PAL_RELOAD_INTERFACE), 1);
  EXPECT_EQ(markup_colour(64 + 3)[1], 0x001F);
  g_draw_interface = saved;
  g_players[3] = PLAYER_RECORD{};
  // Colour 240 is the table from entry 239: its highest glyph index stays inside.
  EXPECT_LE(markup_colour(240) + 255, g_user_palette + USER_PALETTE_COLOURS + USER_PALETTE_SPARE - 1);
}

TEST_F(MessageLines, APaintedLineReachesTheScreenOnlyWhereItsCellsAreCopied) {
  load_interface();
  ASSERT_EQ(field_start(), 1);
  screen_frame(0);
  // Taken before the message exists, at the pixel that will be one right of and one below the
  // line's corner at (10, 608).
  const uint16_t field = screen_at(11, toolkit_fixture::HEIGHT - 159);
  show_message(-1, -1, "~clr 240~XXXX");
  MESSAGE_LINE* line = lines().at(0);
  screen_frame(0);
  // Drawn at full strength: the glyph's block, and the field beside it.
  EXPECT_NE(screen_at(line->x + 1, line->y + 1), field);
  // This pixel lies outside the line's rectangle. It is compared with the sample from the other
  // place, so the check needs a field of one colour across both.
  EXPECT_EQ(screen_at(line->right + 1, line->y + 1), field);
  field_stop();
}

TEST_F(MessageLines, AMissingUserPaletteFailsItsLoad) {
  // The file is present but has 511 bytes, one short of 256 two-byte colours, so it is the length
  // that gets refused.
  data_.write("user.pl", std::string(511, '\0'));
  EXPECT_EQ(load_user_palette(), 0);
  EXPECT_STREQ(error_report_trace().last_tag, "I_GRAPH");
}

}  // namespace
