// Heap strings: bounded formatting, formats by text id, copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/framework_profile.h"
#include "common/heap_string.h"
#include "platform/system/texts.h"
#include "tests/common/test_files.h"

namespace {

struct FormatCase {
  size_t input_length;
  size_t expected_length;
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.input_length << " characters"; }

class StrFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(StrFormatTest, ResultIsCutAt511Characters) {
  const FormatCase& c = GetParam();
  // The text goes in as an argument to "%s", so the limit is tested on the formatted result, not
  // on the format. Lengths 510, 511 and 512 bracket the cut.
  const std::string input(c.input_length, 'x');
  HEAP_STRING s = str_format("%s", input.c_str());
  ASSERT_NE(s.text, nullptr);
  EXPECT_EQ(std::strlen(s.text), c.expected_length);
  EXPECT_EQ(std::string(s.text), input.substr(0, c.expected_length));
  str_free(s);
  // Freeing also clears the caller's own variable, so no stale pointer stays in it.
  EXPECT_EQ(s.text, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lengths, StrFormatTest,
                         ::testing::Values(FormatCase{0, 0}, FormatCase{510, 510}, FormatCase{511, 511},
                                           FormatCase{512, 511}, FormatCase{5000, 511}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                           return "length" + std::to_string(info.param.input_length);
                         });

TEST(StrFormat, FillsArguments) {
  // The double dash in the expected text is the separator followed by the sign of -4; "%03d" pads
  // 7 to 007.
  HEAP_STRING s = str_format("%s-%i-%03d", "key", -4, 7);
  EXPECT_STREQ(str_text(s), "key--4-007");
  str_free(s);
}

TEST(StrCopy, CopyOutlivesTheOriginal) {
  HEAP_STRING original = str_format("abc");
  HEAP_STRING copy = str_copy(original);
  // If the two shared their text, freeing the original would leave the copy dangling.
  ASSERT_NE(copy.text, original.text);
  str_free(original);
  EXPECT_STREQ(str_text(copy), "abc");
  str_free(copy);

  HEAP_STRING none{nullptr};
  HEAP_STRING none_copy = str_copy(none);
  EXPECT_EQ(none_copy.text, nullptr);
}

// Formats loaded from the text library of the current profile's context block.
class StrLoadFormatTest : public ::testing::Test {
 protected:
  // The lookup goes from the profile to its context block to the library, so all three are linked
  // here. Each line of the file is an id, a tab and the text.
  void SetUp() override {
    texts_ = plat_load_text_library(folder_.write("texts.txt", "54\tRendererLibrary%i\n"
                                                               "56\t%s and %s\n"
                                                               "57\tLibrary%s%n\n"
                                                               "70\t" + std::string(80, 'y') + "\n")
                                        .c_str());
    ASSERT_NE(texts_, nullptr);
    context_.texts = texts_;
    profile_.context = &context_;
    framework_set_profile(&profile_);
  }
  void TearDown() override {
    // The profile is detached before the library is freed, so the framework is not left pointing
    // at a freed library.
    framework_set_profile(nullptr);
    plat_free_text_library(texts_);
  }

  TempFolder folder_{"heapstr"};
  plat_texts texts_ = nullptr;
  MODULE_CONTEXT context_{};
  LAUNCH_PROFILE profile_{};
};

TEST_F(StrLoadFormatTest, UsesTheTextAsFormat) {
  struct Case {
    uint32_t id;
    std::string expected;
  };
  const Case cases[] = {
      {54, "RendererLibrary800"},
      {70, std::string(63, 'y')},   // a format holds at most 63 characters
      {99, ""},                     // missing id: empty format
  };
  // Each id gets the argument 800, but only text 54 has a conversion that uses it. Text 70 has 80
  // characters and is cut to 63; id 99 gives an empty but allocated string.
  for (const Case& c : cases) {
    HEAP_STRING s = str_load_format(c.id, 800);
    ASSERT_NE(s.text, nullptr) << c.id;
    EXPECT_EQ(std::string(s.text), c.expected) << c.id;
    str_free(s);
  }
  HEAP_STRING two = str_load_format(56, "one", "two");
  EXPECT_STREQ(str_text(two), "one and two");
  str_free(two);
  // A text whose conversions do not fit the arguments is not used as a format.
  HEAP_STRING unfit = str_load_format(57, 800);
  // An integer passed to "%s" would be read as a pointer, and "%n" would write through one. The
  // whole text is dropped, so not even "Library" appears.
  EXPECT_STREQ(str_text(unfit), "");
  str_free(unfit);
  // Text 56 has two "%s" conversions and receives one argument, so it is rejected too.
  HEAP_STRING short_of_arguments = str_load_format(56, "one");
  EXPECT_STREQ(str_text(short_of_arguments), "");
  str_free(short_of_arguments);
}

TEST_F(StrLoadFormatTest, NoLibraryGivesTheEmptyFormat) {
  // Only the context's pointer is cleared; the fixture keeps its own in texts_, which TearDown
  // still frees.
  context_.texts = nullptr;
  HEAP_STRING without_library = str_load_format(54, 800);
  EXPECT_STREQ(str_text(without_library), "");
  EXPECT_NE(without_library.text, nullptr);
  str_free(without_library);

  // Removes the first link as well, so there is no context block to look in, and the result is
  // again the empty string.
  framework_set_profile(nullptr);
  HEAP_STRING without_profile = str_load_format(54, 800);
  EXPECT_STREQ(str_text(without_profile), "");
  str_free(without_profile);
}

}  // namespace
