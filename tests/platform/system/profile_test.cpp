// Profile files: reads with defaults, case-insensitive names, truncation and integers; writes that keep the rest.
#include "platform/system/profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "tests/platform/temp_folder.h"

namespace {

// Runs the profile calls against real files in a temporary folder and checks both the values
// returned and the bytes left on disk. The fixture writes this text anew before each test, so one
// test's changes do not reach the next. Reads go through two helpers whose fallback values do not
// occur in the text, which tells a missing key from an empty one. Tests that write compare whole
// files, so an unwanted change to another line shows up as well. The odd spacing, the commented
// key and the line without an equals sign are there on purpose, and changing them breaks the
// expected texts below.
const char* const PROFILE =
  "; launcher profile\n"
  "[StartUp]\n"
  "  ProcessName =  Tolvar  \n"
  "Module1=brastor.so\n"
  ";Module2=hidden.so\n"
  "StartModule=2\n"
  "\n"
  "[ debug ]\n"
  "useinifile=1\n"
  "Negative=-42\n"
  "Plus=+7\n"
  "Junk=abc\n"
  "Mixed=12abc\n"
  "Huge=99999999999\n"
  "Empty=\n"
  "no equals sign here\n"
  "[Other]\n"
  "Module1=other.so\n";

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.write("Profile.ini", PROFILE); }

  // The buffer is larger than any value in these tests, so cutting plays no part here. Passing
  // null as fallback is allowed and is tested below.
  std::string get(const char* section, const char* key, const char* fallback = "<default>") {
    char buffer[256];
    plat_profile_get_string(section, key, fallback, buffer, sizeof buffer, file().c_str());
    return buffer;
  }
  // 555 is not a value in the profile, so getting it back means that the key was not found. A key
  // that is present without a number gives 0 instead.
  int32_t get_int(const char* section, const char* key, int32_t fallback = 555) {
    return plat_profile_get_int(section, key, fallback, file().c_str());
  }
  // Returns a new string each time. A pointer taken from it with c_str() lasts until the end of
  // the calling statement, which is long enough for one profile call but not for keeping.
  std::string file() const { return folder_ / "Profile.ini"; }

  temp_folder folder_;
};

TEST_F(ProfileTest, ReadsStringsWithoutCaseAndWithDefaults) {
  struct read_case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const read_case cases[] = {
    {"StartUp", "ProcessName", "Tolvar"},        // whitespace around key and value trimmed
    {"STARTUP", "processname", "Tolvar"},        // section and key without case
    {"debug", "useinifile", "1"},                // header with spaces inside the brackets
    {"StartUp", "Module1", "brastor.so"},
    {"Other", "Module1", "other.so"},            // each section keeps its own keys
    {"StartUp", "Module2", "<default>"},         // commented out
    {"StartUp", "Missing", "<default>"},
    {"Nowhere", "Module1", "<default>"},
    {"debug", "Empty", ""},                      // present but empty is not missing
    {"debug", "no equals sign here", "<default>"},
  };
  for (const read_case& c : cases) EXPECT_EQ(get(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

// As the Win32 reader does, one pair of enclosing quotes is dropped and what stands
// inside is kept whole.
TEST_F(ProfileTest, OnePairOfEnclosingQuotesIsDropped) {
  // Replaces the text written by SetUp. A pair is dropped only when the first and last characters
  // are the same quote and are two separate characters: \"a' and a lone quote stay whole, and a
  // doubled pair loses only its outer quotes.
  folder_.write("Profile.ini", "[q]\n"
                               "Quoted = \" spaced value \"\n"
                               "Single='x'\n"
                               "Twice=\"\"twice\"\"\n"
                               "Unmatched=\"open\n"
                               "Mixed=\"a'\n"
                               "Inner=a \"b\" c\n"
                               "Only=\"\"\n"
                               "One=\"\n"
                               "Number=\"12\"\n");
  const struct {
    const char* key;
    const char* expected;
  } cases[] = {
    {"Quoted", " spaced value "}, {"Single", "x"},       {"Twice", "\"twice\""}, {"Unmatched", "\"open"},
    {"Mixed", "\"a'"},            {"Inner", "a \"b\" c"}, {"Only", ""},             {"One", "\""},
  };
  for (const auto& c : cases) EXPECT_EQ(get("q", c.key), c.expected) << c.key;
  // The quotes come off before the number is read; otherwise the value would start with a quote
  // and give 0, as Junk does.
  EXPECT_EQ(get_int("q", "Number"), 12);
}

TEST_F(ProfileTest, MissingFileGivesTheDefault) {
  char buffer[16];
  // The result is the length copied without the terminator, so the default "!" gives 1.
  EXPECT_EQ(plat_profile_get_string("StartUp", "ProcessName", "!", buffer, sizeof buffer,
                                    (folder_ / "absent.ini").c_str()), 1u);
  EXPECT_STREQ(buffer, "!");
  EXPECT_EQ(plat_profile_get_int("StartUp", "StartModule", 0, (folder_ / "absent.ini").c_str()), 0);
  // A null default acts as an empty string.
  EXPECT_EQ(get("StartUp", "Missing", nullptr), "");
}

TEST_F(ProfileTest, ValuesAreCutToTheBuffer) {
  struct cut_case {
    uint32_t size;
    const char* expected;
    uint32_t copied;
  };
  // The size includes the terminator: 4 bytes hold "Tol", 7 hold "Tolvar" exactly, and 1 leaves
  // room for the terminator alone.
  for (const cut_case& c : {cut_case{4, "Tol", 3}, cut_case{7, "Tolvar", 6}, cut_case{6, "Tolva", 5},
                            cut_case{1, "", 0}}) {
    char buffer[16];
    // The array is longer than any size passed, so the byte just behind the claimed size can be
    // checked for a stray write.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(plat_profile_get_string("startup", "processname", "", buffer, c.size, file().c_str()), c.copied);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer of " << c.size;
  }
  // The default is cut the same way.
  char small[3];
  // Three bytes take two characters of "default" and the terminator.
  EXPECT_EQ(plat_profile_get_string("startup", "missing", "default", small, sizeof small, file().c_str()), 2u);
  EXPECT_STREQ(small, "de");
}

TEST_F(ProfileTest, IntegersReadTheLeadingNumber) {
  struct int_case {
    const char* key;
    int32_t expected;
  };
  // Reading stops at the first character that is no digit, so 12abc gives 12. 99999999999 is above
  // the 32-bit limit and is held at INT32_MAX instead of wrapping. The fallback is used only for
  // the missing key, not for the empty or unreadable ones.
  const int_case cases[] = {
    {"useinifile", 1}, {"Negative", -42}, {"Plus", 7}, {"Junk", 0}, {"Mixed", 12},
    {"Huge", INT32_MAX}, {"Empty", 0}, {"Missing", 555},
  };
  for (const int_case& c : cases) EXPECT_EQ(get_int("debug", c.key), c.expected) << c.key;
}

TEST_F(ProfileTest, PathsUseBackslashesAndAnyCase) {
  folder_.write("Config/Game.INI", "[s]\nk=found\n");
  char buffer[16];
  const std::string asked = folder_.str() + "\\CONFIG\\game.ini";
  plat_profile_get_string("s", "k", "", buffer, sizeof buffer, asked.c_str());
  EXPECT_STREQ(buffer, "found");
  // The write must reach the file that exists under the other spelling, not create a second one
  // beside it.
  ASSERT_EQ(plat_profile_write_string("s", "k2", "new", asked.c_str()), 1);
  EXPECT_EQ(folder_.read("Config/Game.INI"), "[s]\nk=found\nk2=new\n");
}

TEST_F(ProfileTest, WritesReplaceOrAddAndKeepEverythingElse) {
  // The key is found without regard to case, but its line is written anew with the caller's
  // spelling, so StartModule=2 becomes STARTMODULE=5.
  ASSERT_EQ(plat_profile_write_string("startup", "STARTMODULE", "5", file().c_str()), 1);
  // A new key goes behind the last line of its section and ahead of the blank line that separates
  // the next one.
  ASSERT_EQ(plat_profile_write_string("StartUp", "TextResource", "texts/english.txt", file().c_str()), 1);
  // A section that does not exist yet is added at the end of the file, after a blank line.
  ASSERT_EQ(plat_profile_write_string("Settings", "RendererMode", "1024", file().c_str()), 1);
  EXPECT_EQ(get_int("StartUp", "StartModule"), 5);
  EXPECT_EQ(get("Settings", "RendererMode"), "1024");
  // Compares every byte: the spaces around ProcessName, the comments and the line without an
  // equals sign must come through the three writes unchanged.
  EXPECT_EQ(folder_.read("Profile.ini"),
            "; launcher profile\n"
            "[StartUp]\n"
            "  ProcessName =  Tolvar  \n"
            "Module1=brastor.so\n"
            ";Module2=hidden.so\n"
            "STARTMODULE=5\n"
            "TextResource=texts/english.txt\n"
            "\n"
            "[ debug ]\n"
            "useinifile=1\n"
            "Negative=-42\n"
            "Plus=+7\n"
            "Junk=abc\n"
            "Mixed=12abc\n"
            "Huge=99999999999\n"
            "Empty=\n"
            "no equals sign here\n"
            "[Other]\n"
            "Module1=other.so\n"
            "\n"
            "[Settings]\n"
            "RendererMode=1024\n");
}

TEST_F(ProfileTest, WriteCreatesTheFileAndRemovesWithNull) {
  const std::string fresh = folder_ / "fresh.ini";
  ASSERT_EQ(plat_profile_write_string("A", "one", "1", fresh.c_str()), 1);
  ASSERT_EQ(plat_profile_write_string("B", "two", "2", fresh.c_str()), 1);
  // By now [B] follows, so the key has to be inserted in the middle of the file and not appended
  // to it.
  ASSERT_EQ(plat_profile_write_string("A", "three", "3", fresh.c_str()), 1);
  EXPECT_EQ(folder_.read("fresh.ini"), "[A]\none=1\nthree=3\n\n[B]\ntwo=2\n");
  ASSERT_EQ(plat_profile_write_string("a", "ONE", nullptr, fresh.c_str()), 1);   // null value: key removed
  ASSERT_EQ(plat_profile_write_string("b", nullptr, nullptr, fresh.c_str()), 1);  // null key: section removed
  // Removing [B] takes its header and keys, while the blank line that was written ahead of it
  // stays.
  EXPECT_EQ(folder_.read("fresh.ini"), "[A]\nthree=3\n\n");
}

TEST_F(ProfileTest, WritesKeepLineEnds) {
  folder_.write("dos.ini", "[s]\r\na=1\r\n");
  // The new line takes the \r\n already used in the file, so the line ends do not become mixed.
  ASSERT_EQ(plat_profile_write_string("s", "b", "2", (folder_ / "dos.ini").c_str()), 1);
  EXPECT_EQ(folder_.read("dos.ini"), "[s]\r\na=1\r\nb=2\r\n");
}

TEST_F(ProfileTest, WritesThatWouldReadBackDifferentlyAreRefused) {
  // Each entry would change its meaning when read again. Key "a=b" with value "v" would be stored
  // as a=b=v and read as key a with value b=v. A line break would split the entry, a key starting
  // with '[' or ';' would look like a header or a comment, a ']' would end the section name early,
  // and enclosing quotes would be dropped.
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } refused[] = {
    {"s", "k", "two\nlines"}, {"s", "a=b", "v"}, {"s", "[k]", "v"}, {"s", ";k", "v"}, {"a]b", "k", "v"},
    {"s\r", "k", "v"},         {"s", "k", "\"quoted\""}, {"s", "k", "'quoted'"},
  };
  for (const auto& r : refused) EXPECT_EQ(plat_profile_write_string(r.section, r.key, r.value, file().c_str()), 0);
  // A refused write must leave the file exactly as it was.
  EXPECT_EQ(folder_.read("Profile.ini"), PROFILE);
  // A missing folder cannot hold the file.
  EXPECT_EQ(plat_profile_write_string("s", "k", "v", (folder_ / "none/x.ini").c_str()), 0);
}

}  // namespace
