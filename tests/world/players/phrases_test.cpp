// Mission phrases: reading "mis_phrases", refusing damaged files, and showing a phrase's
// lines in the message log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/module/error_report.h"
#include "world/players/phrases.h"
#include "interface/text/message_log.h"
#include "controls/field/field_view.h"
#include "world/map/map_state.h"
#include "interface/windows/window_manager.h"
#include "tests/world/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// One record: the number, four lines and the sound scheme's name.
Bytes record(uint8_t number, const std::vector<std::string>& strings) {
  Bytes out{number};
  for (const std::string& s : strings) {
    out.push_back((uint8_t)s.size());
    out.insert(out.end(), s.begin(), s.end());
  }
  return out;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Shown {
  int x, y;
  std::string text;
  bool operator==(const Shown&) const = default;
};

class PhrasesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(folder_.path());
    fs::create_directories("XCHNG/TOGAME");
    error_report_trace_reset();
    g_window_manager.screen_height = 768;
    g_map.width = g_map.height = 64;   // the minimap at full scale
    forget_ping();
    init_phrase_table();
  }
  void TearDown() override {
    clear_message_lines();
    phrases_free();
    fs::current_path(previous_);
  }
  static void write(const Bytes& bytes) {
    std::ofstream out("XCHNG/TOGAME/mis_phrases", std::ios::binary | std::ios::trunc);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
  }
  // The message lines shown since the last call, oldest first; the first ping goes
  // with the first line.
  std::vector<Shown> shown() {
    std::vector<Shown> out;
    for (OVERLAY* o = g_window_manager.bottom_overlay; o; o = o->above) {
      const MESSAGE_LINE* line = dynamic_cast<const MESSAGE_LINE*>(o);
      if (!line) continue;
      std::string text;
      for (const MSG_CHUNK* c = line->chunks(); c; c = c->next) text += c->text;
      out.push_back({-1, -1, text});
    }
    if (g_field_view.last_alert_x != FIELD_POINT_NONE && !out.empty()) {
      out[0].x = g_field_view.last_alert_x;
      out[0].y = g_field_view.last_alert_y;
    }
    forget_ping();
    clear_message_lines();
    return out;
  }

  // A ping leaves its plane point as the field's last alert.
  static void forget_ping() { g_field_view.last_alert_x = g_field_view.last_alert_y = FIELD_POINT_NONE; }

  world_fixture::TempDir folder_;
  fs::path previous_;
};

TEST_F(PhrasesTest, RecordsAreReadAndALaterNumberReplacesAnEarlierOne) {
  const std::string longest(255, 'L');
  write(cat({record(3, {"first", "", "", "", "none"}), record(10, {"", "b", "c", longest, "nosuch"}),
             record(3, {"Again %s %n", "x", "", "", ""}), record(63, {"last", "", "", "", ""})}));
  ASSERT_EQ(phrases_load(), 1);
  EXPECT_EQ(error_report_trace().count, 0u);   // an unknown sound is no error

  EXPECT_STREQ(g_phrases[3].lines[0], "Again %s %n");
  EXPECT_STREQ(g_phrases[3].lines[1], "x");
  EXPECT_STREQ(g_phrases[10].lines[3], longest.c_str());
  EXPECT_EQ(g_phrases[10].sound.scheme, nullptr);
  EXPECT_EQ(g_phrases[10].sound.volume, 2.0f);
  EXPECT_EQ(g_phrases[10].sound.repeat_ms, 0u);
  EXPECT_STREQ(g_phrases[63].lines[0], "last");
  EXPECT_EQ(g_phrases[4].lines[0], nullptr);

  // Lines are shown as text; only the first pings the minimap.
  show_phrase(3, 100, 200);
  EXPECT_EQ(shown(), (std::vector<Shown>{{(100 - 200) * 32, (300 / 2) * 32, "Again %s %n"}, {-1, -1, "x"}}));
  // An empty first line: the later lines without a mark.
  show_phrase(10, 5, 6);
  // A line's runs of plain text are cut at 127 characters.
  EXPECT_EQ(shown(), (std::vector<Shown>{{-1, -1, "b"}, {-1, -1, "c"}, {-1, -1, longest.substr(0, 127)}}));
  for (int phrase : {4, 64, -1}) {
    show_phrase(phrase, 1, 1);
    EXPECT_TRUE(shown().empty()) << phrase;
  }

  phrases_free();
  for (const PHRASE& p : g_phrases)
    for (char* line : p.lines) EXPECT_EQ(line, nullptr);
}

TEST_F(PhrasesTest, MissingOrDamagedFilesAreReportedAndFailTheLoad) {
  const Bytes good = record(1, {"a", "b", "c", "d", "snd"});
  struct Case {
    const char* what;
    bool present;
    Bytes bytes;
    const char* text;
  };
  const Case cases[] = {
      {"missing", false, {}, "no togame.misphrases"},
      {"number 64", true, cat({good, record(64, {"", "", "", "", ""})}), "phrase number 64"},
      {"cut in a line", true, cat({good, Bytes(good.begin(), good.end() - 6)}), "cut off in phrase 1"},
      {"only the number", true, cat({good, {5}}), "cut off in phrase 5"},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    fs::remove("XCHNG/TOGAME/mis_phrases", ignored);
    if (c.present) write(c.bytes);
    error_report_trace_reset();
    EXPECT_EQ(phrases_load(), 0) << c.what;
    EXPECT_EQ(error_report_trace().count, 1u) << c.what;
    EXPECT_EQ(std::string(error_report_trace().last_tag), "MIS_PHRASE") << c.what;
    EXPECT_NE(std::string(error_report_trace().last_text).find(c.text), std::string::npos)
        << c.what << ": " << error_report_trace().last_text;
  }
  write({});
  EXPECT_EQ(phrases_load(), 1);   // no phrases at all
}

}  // namespace
