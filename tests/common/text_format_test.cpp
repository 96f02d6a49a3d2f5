// Formats from the text table must fit the arguments their callers pass.
#include <gtest/gtest.h>

#include "common/heap_string.h"
#include "common/text_format.h"

namespace {

TEST(TextFormat, ConversionsMustFitTheArguments) {
  struct Case {
    const char* format;
    const char* kinds;
    int fits;
  };
  const Case cases[] = {
      {"RendererLibrary%i", "i", 1},
      {"DataPath%i_%i", "ii", 1},
      {"plain text", "", 1},
      {"100%% sure", "", 1},
      {"%-5d|%03x|%.2u|%c", "iiii", 1},
      {"%s and %s", "ss", 1},
      {"fewer %i than given", "ii", 1},   // extra arguments are never read
      {"%i%i", "i", 0},                   // a conversion without an argument
      {"%s", "i", 0},                     // a text where an integer is passed
      {"%i", "s", 0},
      {"%n", "i", 0},                     // writes through an argument
      {"%*d", "ii", 0},
      {"%1$d", "i", 0},
      {"%ld", "i", 0},
      {"%f", "i", 0},
      {"cut off %", "i", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(text_format_matches(c.format, c.kinds), c.fits) << c.format;
  EXPECT_EQ(text_format_matches(nullptr, "i"), 1);
}

TEST(TextFormat, ArgumentKindsFollowTheirTypes) {
  EXPECT_EQ(text_arg_kind<int>(), 'i');
  EXPECT_EQ(text_arg_kind<uint32_t>(), 'i');
  EXPECT_EQ(text_arg_kind<const char*>(), 's');
  EXPECT_EQ(text_arg_value(short(-3)), -3);
}

}  // namespace
