// The string table: escapes, comments, bad lines, missing ids and truncation; and the shipped English table.
#include "platform/system/texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/platform/temp_folder.h"

namespace {

// Loads string tables from text files and looks their entries up by number. This helper does each
// lookup in a buffer filled with 'x', so a missing terminator would show, and it checks that the
// returned length matches the text. The size passed must be between 1 and 256, the length of its
// buffer. The tests write small tables of their own, except the last, which reads the English
// table from the source tree. Warnings about bad lines go to the error stream, which is captured
// around the load. A table has to be freed after its last lookup.
std::string load(plat_texts texts, uint32_t id, int size = 256) {
  char buffer[256];
  std::memset(buffer, 'x', sizeof buffer);
  const int length = plat_load_string(texts, id, buffer, size);
  EXPECT_EQ(length, (int)std::strlen(buffer)) << id;
  return buffer;
}

TEST(Texts, LinesEscapesAndBadLines) {
  temp_folder folder;
  folder.write("Strings.txt",
               "# comment line\n"
               "\n"
               "   \n"
               "1\tplain text\n"
               "2\tline\\none\\ttab\\\\slash \\q kept\\\n"
               "3\t\n"
               "4\tdos line\r\n"
               "5\twith\ttab inside\n"
               "no tab here\n"
               "x7\tnot a number\n"
               "99999999999\ttoo big\n"
               "1\tsecond definition\n"
               "4294967295\tlast id");
  testing::internal::CaptureStderr();
  plat_texts texts = plat_load_text_library((folder / "STRINGS.TXT").c_str());   // paths without case
  const std::string warnings = testing::internal::GetCapturedStderr();
  ASSERT_NE(texts, nullptr);

  struct text_case {
    uint32_t id;
    const char* expected;
  };
  const text_case cases[] = {
    {1, "plain text"},                                  // the first definition stays
    {2, "line\none\ttab\\slash \\q kept\\"},            // unknown escapes stay as written
    {3, ""},
    {4, "dos line"},
    {5, "with\ttab inside"},
    {4294967295u, "last id"},
    {6, ""},                                            // missing
    {0, ""},
  };
  for (const text_case& c : cases) EXPECT_EQ(load(texts, c.id), c.expected) << c.id;

  // Every skipped line is named, with the tag of the string table.
  for (const char* line : {"line 9", "line 10", "line 11", "line 12"})
    EXPECT_NE(warnings.find(line), std::string::npos) << line << " in " << warnings;
  EXPECT_EQ(warnings.find("line 8"), std::string::npos) << warnings;
  // Finding the tag at position 0 means that the output starts with it.
  EXPECT_EQ(warnings.rfind("TEXTS: ", 0), 0u) << warnings;
  plat_free_text_library(texts);
}

TEST(Texts, CopiesAreCutAndAlwaysTerminated) {
  temp_folder folder;
  folder.write("t.txt", "10\tSettings\n");
  plat_texts texts = plat_load_text_library((folder / "t.txt").c_str());
  ASSERT_NE(texts, nullptr);
  // "Settings" has 8 characters, so 9 bytes hold it whole, 8 cut it to "Setting", and 1 leaves
  // only the terminator.
  EXPECT_EQ(load(texts, 10, 9), "Settings");
  EXPECT_EQ(load(texts, 10, 8), "Setting");
  EXPECT_EQ(load(texts, 10, 1), "");
  char untouched = 'x';
  // With size 0 there is no room even for a terminator, so the buffer must not be written at all.
  EXPECT_EQ(plat_load_string(texts, 10, &untouched, 0), 0);
  EXPECT_EQ(untouched, 'x');
  // A null table acts as one without entries and gives an empty string.
  EXPECT_EQ(load(nullptr, 10), "");
  plat_free_text_library(texts);

  EXPECT_EQ(plat_load_text_library((folder / "absent.txt").c_str()), nullptr);
  EXPECT_EQ(plat_load_text_library(folder.str().c_str()), nullptr);   // a folder is no table
}

TEST(Texts, TheEnglishTableNamesEverySetting) {
  // The variable must name the root of the source tree when the tests run; without it this test
  // fails instead of being skipped.
  const char* source = std::getenv("TOLVAR_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  testing::internal::CaptureStderr();
  plat_texts texts = plat_load_text_library((std::string(source) + "/data/texts/english.txt").c_str());
  // An empty error stream means that no line of the shipped table was skipped.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(load(texts, 45), "Settings");
  EXPECT_EQ(load(texts, 67), "Software\\Tolvar\\Settings");
  EXPECT_EQ(load(texts, 44), "DataPath%i_%i");
  EXPECT_EQ(load(texts, 54), "RendererLibrary%i");
  // Entries 44 and 54 above carry %i places for numbers. These must be plain names, so a percent
  // sign in one of them is an error in the table.
  for (uint32_t id : {47u, 48u, 53u, 55u, 57u, 59u, 60u, 61u, 62u, 64u, 65u, 66u}) {
    const std::string name = load(texts, id);
    EXPECT_FALSE(name.empty()) << id;
    EXPECT_EQ(name.find('%'), std::string::npos) << id << " takes no argument";
  }
  plat_free_text_library(texts);
}

}  // namespace
