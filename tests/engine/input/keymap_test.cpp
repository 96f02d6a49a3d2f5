// The key map: key.map lines applied to the 42 bindings, the file found in the
// current directory before the data paths, and the interface texts loaded with it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/input/interface_texts.h"
#include "engine/input/keymap.h"
#include "tests/engine/file_fixture.h"

namespace {

using namespace file_fixture;

// Copies the whole global binding table when constructed and later compares it byte for byte, so
// even a stray write behind a label's terminator counts as a change.
struct Snapshot {
  KEY_BINDING table[KEY_BINDING_COUNT];
  Snapshot() { std::memcpy(table, g_key_bindings, sizeof table); }
  bool unchanged() const { return std::memcmp(table, g_key_bindings, sizeof table) == 0; }
};

// The table is global and keymap_free leaves it alone, so bindings would carry over from one test
// to the next without this.
void clear_bindings() { std::memset(g_key_bindings, 0, sizeof g_key_bindings); }

TEST(KeyMap, LinesBindActionsToScanCodesAndLabels) {
  clear_bindings();
  // Keys are read as hexadecimal whatever the case of the digits, and just the low byte is kept:
  // "1Ab" is 0x1AB and is stored as 0xAB.
  const struct {
    const char* line;
    int action;
    uint8_t key;
    const char* label;
  } cases[] = {
      {"key_pause 1D Ctrl", KEYMAP_PAUSE, 0x1D, "Ctrl"},
      {"KEY_PAUSE 19 Pause", KEYMAP_PAUSE, 0x19, "Pause"},          // the first token in lower case
      {"key_00 c8 \"Up Arrow\"", KEYMAP_00, 0xC8, "Up Arrow"},       // a quoted label keeps its blanks
      {"key_load 1Ab L", KEYMAP_LOAD, 0xAB, "L"},                     // cut to one byte
      {"key_g1 2 \"a label of forty characters, cut at fifteen\"", KEYMAP_G1, 0x02, "a label of fort"},
      {"key_menu 1", KEYMAP_MENU, 0x01, ""},
  };
  // The table is not cleared between cases, so the second key_pause row also shows that a later
  // line replaces both key and label of an earlier one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(keymap_parse_line(c.line), 1);
    EXPECT_EQ(g_key_bindings[c.action].key, c.key);
    EXPECT_STREQ(g_key_bindings[c.action].label, c.label);
  }
  // The names carry no "key_" prefix; a line has to put it in front of the name.
  EXPECT_STREQ(g_key_action_names[KEYMAP_PAUSE], "pause");
  EXPECT_STREQ(g_key_action_names[KEYMAP_LOAD], "load");
}

TEST(KeyMap, OtherLinesChangeNothing) {
  clear_bindings();
  // One real binding goes in before the snapshot, so a line that wiped the table would be noticed
  // too.
  keymap_parse_line("key_pause 19 Pause");
  Snapshot before;
  for (const char* line : {"key_unknown 1e X", "pause 19 Pause", "", "   ", "key_ 1 X", "key_pausex 1 X",
                           "- key_pause 1 X"}) {
    // Ignored lines also answer 1, so the result does not tell whether a binding was made.
    EXPECT_EQ(keymap_parse_line(line), 1) << line;
    EXPECT_TRUE(before.unchanged()) << line;
  }
}

class KeyMapFile : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    clear_bindings();
    // The old directory must be known before chdir, because TearDown returns to it.
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(here_.path().c_str()), 0);
  }
  void TearDown() override {
    // The working directory belongs to the whole process, so it is put back before here_ is
    // destroyed. EXPECT rather than ASSERT lets the rest of the cleanup run after a failure.
    EXPECT_EQ(chdir(cwd_), 0);
    keymap_free();
    FileTest::TearDown();
  }
  void mount_data() { ASSERT_EQ(vfs_mount_dir(temp_.dir().c_str()), 1); }

  TempDir here_;   // the current directory
  char cwd_[4096] = {};
};

// Builds a count, then count + 1 offsets, then the texts end to end. For the single text "Hint"
// that is 1, 12, 16 and four characters, 16 bytes in all.
std::vector<uint8_t> texts_file(const std::vector<std::string>& texts) {
  std::vector<uint8_t> out;
  auto put = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  put(uint32_t(texts.size()));
  uint32_t at = 4 + uint32_t(texts.size() + 1) * 4;
  for (const std::string& t : texts) {
    put(at);
    at += uint32_t(t.size());
  }
  // The extra offset marks the end of the last text, so texts without a terminator still have a
  // known length.
  put(at);
  for (const std::string& t : texts) out.insert(out.end(), t.begin(), t.end());
  return out;
}

TEST_F(KeyMapFile, TheCurrentDirectoryWinsOverTheDataPaths) {
  // Records without a terminator still come out as separate texts.
  temp_.write("intrtext.dat", texts_file({std::string("Zero\0", 5), "One", "Two"}));
  temp_.write("key.map", "key_pause 19 Data\r\n");
  // Both files bind pause, so the key 0x45 below can come from this one alone.
  here_.write("key.map", "- comment\nkey_pause 45 Here\nkey_quit 10 \"Quit now\"\n");
  mount_data();
  EXPECT_EQ(keymap_load(), 1);
  EXPECT_EQ(g_key_bindings[KEYMAP_PAUSE].key, 0x45);
  EXPECT_STREQ(g_key_bindings[KEYMAP_QUIT].label, "Quit now");
  EXPECT_EQ(interface_text_count(), 3u);
  EXPECT_STREQ(interface_text(0), "Zero");
  EXPECT_STREQ(interface_text(1), "One");
  EXPECT_STREQ(interface_text(2), "Two");
  // An index outside 0 to count - 1 gives an empty string, not a null pointer.
  EXPECT_STREQ(interface_text(3), "");
  EXPECT_STREQ(interface_text(-1), "");
  EXPECT_EQ(reports(), 0u);
}

TEST_F(KeyMapFile, DataPathsServeWhenTheCurrentDirectoryHasNone) {
  temp_.write("intrtext.dat", texts_file({"Hint"}));
  temp_.write("key.map", "key_pause 19 Data\r\nkey_info 17 I\r\n");
  mount_data();
  g_key_bindings[KEYMAP_MENU].key = 0x32;   // an action the file leaves out keeps its key
  EXPECT_EQ(keymap_load(), 1);
  EXPECT_EQ(g_key_bindings[KEYMAP_PAUSE].key, 0x19);
  EXPECT_STREQ(g_key_bindings[KEYMAP_INFO].label, "I");
  EXPECT_EQ(g_key_bindings[KEYMAP_MENU].key, 0x32);
  // TearDown frees again, so keymap_free has to stand a second call.
  keymap_free();
  EXPECT_EQ(interface_text_count(), 0u);
  EXPECT_EQ(g_key_bindings[KEYMAP_PAUSE].key, 0x19) << "freeing keeps the key table";
}

TEST_F(KeyMapFile, MissingFilesAreReported) {
  // No key.map anywhere: reported, and the start fails.
  mount_data();
  EXPECT_EQ(keymap_load(), 0);
  EXPECT_EQ(last_tag(), "ZRFILE");
  EXPECT_NE(last_report().find("key.map"), std::string::npos) << last_report();

  // No interface texts: the key map is still read, but the load answers 0.
  error_report_trace_reset();
  here_.write("key.map", "key_pause 19 Pause\n");
  EXPECT_EQ(keymap_load(), 0);
  EXPECT_EQ(g_key_bindings[KEYMAP_PAUSE].key, 0x19);
  EXPECT_NE(last_report().find("intrtext.dat"), std::string::npos) << last_report();
}

}  // namespace
