// The message mark-up as one table: format and message arguments in, the chunks of
// the line out (text and colour), with the peer-facing faults among the cases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/input/keymap.h"
#include "engine/module/error_report.h"
#include "engine/net/net_driver.h"
#include "interface/resources/user_palette.h"
#include "interface/text/markup_test_seam.h"
#include "interface/text/message_log.h"
#include "interface/windows/window_manager.h"
#include "world/players/players.h"

namespace {

// "text@n" per chunk, n the mark-up colour (the table starts at entry n - 1).
std::vector<std::string> chunks_of(const MESSAGE_LINE* line) {
  // A null line gives an empty vector, which is how a table row states that no line appears.
  std::vector<std::string> out;
  for (const MSG_CHUNK* c = line ? line->chunks() : nullptr; c; c = c->next)
    out.push_back(std::string(c->text) + "@" + std::to_string(c->colours - g_user_palette + 1));
  return out;
}

// The newest message line, or null.
MESSAGE_LINE* newest_line() {
  MESSAGE_LINE* newest = nullptr;
  // The walk goes from the bottom overlay upwards and keeps the last message line it meets, so it
  // relies on newer lines being stacked above older ones. Overlays of other types are skipped by
  // the cast.
  for (OVERLAY* o = g_window_manager.bottom_overlay; o; o = o->above)
    if (MESSAGE_LINE* line = dynamic_cast<MESSAGE_LINE*>(o)) newest = line;
  return newest;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A text of whole copies of piece, at most 255 characters.
std::string fill_255(const std::string& piece) { return repeat(piece, int(255 / piece.size())); }

// Characters the mark-up's scanner read, told through its seam.
uint32_t g_scanned = 0;
void count_character() { ++g_scanned; }

// Works on the global players, key labels, window manager and message log without a renderer or
// mounted data. Since all of these outlive a test, SetUp fills what the groups look up, and
// TearDown removes the lines, the log's arguments and the players.
class Markup : public ::testing::Test {
 protected:
  void SetUp() override {
    g_window_manager.screen_height = 768;
    error_report_trace_reset();
    for (PLAYER_RECORD& p : g_players) p = PLAYER_RECORD{};
    std::strcpy(g_players[0].name, "Anna");
    std::strcpy(g_players[2].name, "Bob");
    // Sides are shown counted from one, so side 1 appears as "(2)" in the tplrcname row.
    g_players[2].side = 1;
    std::strcpy(g_players[PLAYER_NEUTRAL].name, "Neutral");
    std::strcpy(g_key_bindings[KEYMAP_MENU].label, "Esc");
    std::strcpy(g_key_bindings[KEYMAP_QUIT].label, "X");
  }
  void TearDown() override {
    clear_message_lines();
    message_log_clear_args(&g_message_log);
    for (PLAYER_RECORD& p : g_players) p = PLAYER_RECORD{};
  }
};

// The flag text selects which of the last two members is used: string when it is true, value when
// it is false.
struct ARG {
  int index;
  bool text;
  int32_t value;
  const char* string;
};

struct CASE {
  const char* what;
  std::string format;
  std::vector<ARG> args;
  std::vector<std::string> chunks;   // empty: no line
};

TEST_F(Markup, GroupsBuildTheChunksTheTableSays) {
  // 260 pushes and pops: past the stack's 256 entries, inside the line's scan budget.
  const std::string pushes = repeat("~" + repeat("pushclr ", 13) + "~", 20);
  // Twenty groups of 13 make 260 of each. The push text is 20 * 106 = 2120 characters and the pop
  // text 20 * 93 = 1860, together 3980, which leaves room for the row's own format below 4096.
  const std::string pops = repeat("~" + repeat("popclr ", 13) + "~", 20);
  // Text starts in colour 63. A player colour is 64 plus the number, so pclr of 3 gives 67, and
  // results are held between 1 and 240: clr 0 becomes 1, and pclr 200, which would be 264, becomes
  // 240. In ticktime 1500 ticks are one minute, 25 to the second. The last row yields one chunk of
  // 127 characters; the rest of the run is dropped, not moved to a second chunk.
  const CASE cases[] = {
      {"the example", "~pclr v1~Alpha~defclr~ falls", {{1, false, 3, nullptr}}, {"Alpha@67", " falls@63"}},
      {"clr 0", "~clr 0~a", {}, {"a@1"}},
      {"clr 999", "~clr 999~a", {}, {"a@240"}},
      {"clr v followed by a letter", "~clr vx~a", {}, {"a@1"}},
      {"pclr 200 stays in the table", "~pclr 200~a", {}, {"a@240"}},
      {"plrname 12", "~plrname 12~", {}, {"err@63"}},
      {"plrcname 12: the neutral record", "~plrcname 12~", {}, {"Neutral@76"}},
      {"plrcname -5: player 0", "~plrcname -5~!", {}, {"Anna@64", "!@63"}},
      {"plrcname: with a colon", "~plrcname: 2~", {}, {"Bob:@66"}},
      {"tplrcname: side and name", "~tplrcname 2~", {}, {"(2) Bob@66"}},
      {"ticktime 1500", "~ticktime 1500~", {}, {"1:00@63"}},
      {"ticktime 0", "~ticktime 0~", {}, {"0:00@63"}},
      {"ticktime negative", "~ticktime -50~", {}, {"0:00@63"}},
      {"int of a v argument", "~int v4~", {{4, false, -17, nullptr}}, {"-17@63"}},
      {"int of a text argument", "~int v4~", {{4, true, 0, "12"}}, {"0@63"}},
      {"two key labels", "~key_menu key_quit~", {}, {"EscX@63"}},
      {"an unknown action", "a~key_nothing~b", {}, {"ab@63"}},
      {"the current colour does not split", "a~clr 63~b", {}, {"ab@63"}},
      {"0x01 with an integer inserts nothing", "~\x01 v1~x", {{1, false, 7, nullptr}}, {"x@63"}},
      {"0x01 with a text", "~\x01 v2~", {{2, true, 0, "hi"}}, {"hi@63"}},
      {"0x01 without a v argument", "~\x01 12~x", {}, {"x@63"}},
      {"an inserted text's group runs", "~\x01 v2~", {{2, true, 0, "~clr 5~red"}}, {"red@5"}},
      {"pushclr popfnt takes no colour as font", "~pushclr clr 5 popfnt~a~popclr~b", {}, {"a@5", "b@63"}},
      {"popclr on the empty stack", "~popclr popfnt~a", {}, {"a@63"}},
      // Messages are cut at 255 characters: the pushes come in inserted texts.
      {"260 pushes and pops", "~clr 7~~\x01 v5~~clr 5~x~\x01 v6~y",
       {{5, true, 0, pushes.c_str()}, {6, true, 0, pops.c_str()}}, {"x@5", "y@7"}},
      {"an unknown sound", "~snd nosuch~a", {}, {"a@63"}},
      {"an empty group", "a~~b", {}, {"ab@63"}},
      {"an open group at the end", "a~clr 5", {}, {"a@63"}},
      {"only groups", "~clr 5~~defclr~", {}, {}},
      {"a long run is cut", std::string(300, 'x'), {}, {std::string(127, 'x') + "@63"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // Arguments are not cleared between rows, so a slot keeps what an earlier row stored. A row
    // that reads a v argument has to set it itself.
    for (const ARG& a : c.args) {
      if (a.text)
        message_log_set_text(&g_message_log, a.index, a.string);
      else
        message_log_set_int(&g_message_log, a.index, a.value);
    }
    // The case's format is data: it is shown as the one text argument.
    show_message(-1, -1, "%s", c.format.c_str());
    EXPECT_EQ(chunks_of(newest_line()), c.chunks);
    // Without this the row that expects no line would find the line of the row before it.
    clear_message_lines();
  }
  // Unknown actions, unknown sounds and numbers out of range are all passed over without a report.
  EXPECT_EQ(error_report_trace().count, 0u) << error_report_trace().last_text;
}

// An argument that inserts itself in every group of its text: the nesting limit alone
// would let the work grow by the number of groups at every level.
TEST_F(Markup, SelfInsertingArgumentsBuildTheirLineWithinTheBudget) {
  struct CASE {
    const char* what;
    std::string v0;
    std::vector<std::string> first_chunks;   // the line's start
  };
  // The first piece has 7 characters, so 36 copies fit and each level inserts the text 36 times;
  // two levels down that is already 1296 copies of 252 characters. The second piece has 22
  // characters and fits 11 times. Its colour changes keep neighbouring texts from joining, so it
  // tests the number of chunks, where the first tests the length of one.
  const CASE cases[] = {
      {"inserts and text", fill_255("x~\x01 v0~"), {std::string(127, 'x') + "@63"}},
      {"colour changes between the inserts", fill_255("~clr 5~a~clr 6~b~\x01 v0~"), {"a@5", "b@6", "a@5", "b@6"}},
  };
  markup_set_step_observer(count_character);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(c.v0.size(), 255u);
    message_log_set_text(&g_message_log, 0, c.v0.c_str());
    // The 4096 characters are allowed per line, so the count starts again for each case.
    g_scanned = 0;
    show_message(-1, -1, "~\x01 v0~");
    EXPECT_LE(g_scanned, 4096u);
    const std::vector<std::string> chunks = chunks_of(newest_line());
    // This must stop the test when the line is too short, because the comparison below takes an
    // iterator that many chunks from the start.
    ASSERT_GE(chunks.size(), c.first_chunks.size());
    EXPECT_LE(chunks.size(), 64u);
    EXPECT_EQ(std::vector<std::string>(chunks.begin(), chunks.begin() + ptrdiff_t(c.first_chunks.size())),
              c.first_chunks);
    clear_message_lines();
  }
  // The observer is global and would go on counting in later tests.
  markup_set_step_observer(nullptr);
}

TEST_F(Markup, ANameThatInsertsItselfEndsAtTheNestingLimit) {
  std::strcpy(g_players[0].name, "A~plrname 0~");
  show_message(-1, -1, "~plrname 0~");
  // Every level adds one A and then inserts the name again; five letters mean five levels, after
  // which the group inserts nothing. They form one chunk because plrname, unlike plrcname, leaves
  // the colour alone.
  EXPECT_EQ(chunks_of(newest_line()), std::vector<std::string>{"AAAAA@63"});
}

TEST_F(Markup, ChatLinesKeepPercentSignsOfThePeerAsText) {
  message_log_set_int(&g_message_log, 0, 0);
  message_log_set_int(&g_message_log, 1, 2);
  // The format is expanded once, so percent signs arriving through %s stay as they are, while the
  // mark-up groups in that text still run. Here the group inserts nothing because v1 holds an
  // integer. The name and the colon share colour 64 + 2 = 66, and popclr brings back 63 for the
  // message.
  show_message(-1, -1, "~pushclr pclr %i plrname %i~:~popclr~ %s", 2, 2, "50% %s %n ~\x01 v1~");
  EXPECT_EQ(chunks_of(newest_line()), (std::vector<std::string>{"Bob:@66", " 50% %s %n @63"}));
}

TEST_F(Markup, FormatsThatDoNotFitTheirArgumentsShowNothing) {
  show_message(-1, -1, "%s");
  show_message(-1, -1, "%i %s", 3);
  show_message(-1, -1, "%n", 3);
  show_message(-1, -1, "");
  // One check covers the four calls above: a missing argument, one argument too few, the refused
  // %n and an empty format.
  EXPECT_EQ(newest_line(), nullptr);
  show_message(-1, -1, "%i%% %s", 3, "x");
  EXPECT_EQ(chunks_of(newest_line()), std::vector<std::string>{"3% x@63"});
}

TEST_F(Markup, TheLogKeepsItsOwnCopyOfATextArgument) {
  std::string text = "first";
  message_log_set_text(&g_message_log, 3, text.c_str());
  // The new text has the same length and normally overwrites the same buffer, so a log that kept
  // only the pointer would show XXXXX.
  text = "XXXXX";
  show_message(-1, -1, "~\x01 v3~");
  EXPECT_EQ(chunks_of(newest_line()), std::vector<std::string>{"first@63"});
  message_log_set_int(&g_message_log, 3, 5);
  message_log_set_int(&g_message_log, 10, 5);   // ignored
  message_log_set_text(&g_message_log, -1, "x");
  // Storing an integer in slot 3 has to drop the text held there. The calls with 10 and -1 lie
  // outside the slots and must change nothing.
  EXPECT_EQ(g_message_log.args[3].text, nullptr);
}

}  // namespace
