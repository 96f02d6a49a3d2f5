// Tests of the line tokenizer: separators, quotes, skipped stretches, limits and values.
#include "engine/files/tokenizer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> raw_tokens(const LINE_TOKENIZER& t) {
  std::vector<std::string> out;
  for (int i = 0; i < t.count; ++i) out.emplace_back(t.raw_text[i]);
  return out;
}

class Tokenizer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&t, 0x5A, sizeof t);   // init and tokenize must not depend on what was there
    tokenizer_init(&t);
  }
  LINE_TOKENIZER t;
};

// "t0 t1 ... t<n-1>" as a line, or as its tokens.
std::string numbered_line(int n) {
  std::string line;
  for (int i = 0; i < n; ++i) line += "t" + std::to_string(i) + " ";
  return line;
}
std::vector<std::string> numbered_tokens(int n) {
  std::vector<std::string> tokens;
  for (int i = 0; i < n; ++i) tokens.push_back("t" + std::to_string(i));
  return tokens;
}

TEST_F(Tokenizer, SplitRules) {
  struct Case {
    const char* what;
    std::string line;
    std::vector<std::string> tokens;
    std::vector<int32_t> integers = {};   // checked when given, one per token
    std::vector<float> reals = {};
  };
  const Case cases[] = {
      {"empty line", "", {}},
      {"only separators", " \t,,==\x1A  ", {}},
      {"separators run together", " Name = 12 , 3.5", {"Name", "12", "3.5"}},
      {"key = value", "key = value", {"key", "value"}},
      {"key,value", "key,value", {"key", "value"}},
      {"Ctrl-Z and tab", "a\x1A" "b\tc", {"a", "b", "c"}},
      {"quoted part keeps separators", "\"Big tank\" 5", {"Big tank", "5"}},
      {"quotes keep commas and =", "\"a,b=c\td\"", {"a,b=c\td"}},
      {"quotes join the text around them", "ab\"c d\"e", {"abc de"}},
      {"empty quotes give no token", "\"\"", {}},
      {"empty quotes between tokens", "a \"\" b", {"a", "b"}},
      {"empty quotes inside a token", "a\"\"b", {"ab"}},
      {"unclosed quote runs to the end", "x \"abc, def", {"x", "abc, def"}},
      {"skipped stretch inside a token", "x\xFF" "comment here\xFFy z", {"xy", "z"}},
      {"skipped stretch to the end", "x \xFF rest of, the line", {"x"}},
      {"quote mark inside a skipped stretch", "a\xFF\"\xFF b", {"a", "b"}},
      {"0xFF inside quotes is ordinary", "\"a\xFF b\" c", {"a\xFF b", "c"}},
      {"integers and floats", "-7,+4=3.5 1e3\t.5 12abc x",
       {"-7", "+4", "3.5", "1e3", ".5", "12abc", "x"},
       {-7, 4, 3, 1, 0, 12, 0},
       {-7.0f, 4.0f, 3.5f, 1000.0f, 0.5f, 12.0f, 0.0f}},
      {"quoted number", "\"-2.5\" 8", {"-2.5", "8"}, {-2, 8}, {-2.5f, 8.0f}},
      {"33 tokens keep the first 32", numbered_line(33), numbered_tokens(32)},
      {"100-character token keeps 63", std::string(100, 'A') + " 5", {std::string(63, 'A'), "5"}, {0, 5}},
      {"100 quoted characters keep 63", "\"" + std::string(100, ' ') + "\"9", {std::string(63, ' ')}, {0}},
  };
  for (const Case& c : cases) {
    tokenize_line(&t, c.line.c_str());
    EXPECT_EQ(raw_tokens(t), c.tokens) << c.what;
    if (!c.integers.empty()) {
      EXPECT_EQ(std::vector<int32_t>(t.int_value, t.int_value + t.count), c.integers) << c.what;
    }
    if (!c.reals.empty()) {
      EXPECT_EQ(std::vector<float>(t.float_value, t.float_value + t.count), c.reals) << c.what;
    }
  }
}

TEST_F(Tokenizer, StartOffsets) {
  struct Case {
    const char* line;
    std::vector<int> offsets;
  };
  const Case cases[] = {
      {" Name = 12 , 3.5", {1, 8, 13}},
      {"\"Big tank\" 5", {0, 11}},          // a quoted start counts from its opening quote
      {"ab\"c d\"e", {0}},
      {"\xFFzz\xFF" "abc  d", {4, 9}},
      {"  x\"y\"", {2}},
  };
  for (const Case& c : cases) {
    tokenize_line(&t, c.line);
    std::vector<int> offsets(t.start_offset, t.start_offset + t.count);
    EXPECT_EQ(offsets, c.offsets) << c.line;
  }
}

TEST_F(Tokenizer, LowerCaseText) {
  tokenize_line(&t, "MiXeD \"Big TANK\" ABC123 \xC4x");
  ASSERT_EQ(t.count, 4);
  EXPECT_STREQ(t.raw_text[0], "MiXeD");
  EXPECT_STREQ(t.lower_text[0], "mixed");
  EXPECT_STREQ(t.lower_text[1], "big tank");
  EXPECT_STREQ(t.lower_text[2], "abc123");
  EXPECT_STREQ(t.lower_text[3], "\xC4x");   // only ASCII letters change
}

TEST_F(Tokenizer, IntegerAndFloatValues) {
  struct Case {
    const char* text;
    int32_t integer;
    float real;
  };
  const Case cases[] = {
      {"12", 12, 12.0f},          {"3.5", 3, 3.5f},       {"-7", -7, -7.0f},
      {"+4", 4, 4.0f},            {"-0.25", 0, -0.25f},   {"abc", 0, 0.0f},
      {"12abc", 12, 12.0f},       {"1e3", 1, 1000.0f},    {".5", 0, 0.5f},
      {"2147483647", 2147483647, 2147483648.0f},
      // Out of range: held to the 32-bit range and the float range.
      {"99999999999", INT32_MAX, 99999999999.0f}, {"-99999999999", INT32_MIN, -99999999999.0f},
      // FLT_MAX as printed with 8 digits lies just above it and rounds down to it.
      {"3.4028235e38", 3, FLT_MAX}, {"-3.4028235e38", -3, -FLT_MAX},
      {"1e40", 1, FLT_MAX},       {"-1e40", -1, -FLT_MAX},
      // Only sign, digits, point, digits and exponent make a number; words and hex
      // are read up to their first character that is not part of one.
      {"1.5", 1, 1.5f},           {"-2e3", -2, -2000.0f}, {"inf", 0, 0.0f},
      {"nan", 0, 0.0f},           {"-inf", 0, 0.0f},      {"0x10", 0, 0.0f},
      {"infantry", 0, 0.0f},      {"3.5kg", 3, 3.5f},     {"2e", 2, 2.0f},
      {"4e+", 4, 4.0f},           {"5.e1", 5, 50.0f},     {"-.5e-1", 0, -0.05f},
      {"1e3x", 1, 1000.0f},       {"+", 0, 0.0f},         {"-.", 0, 0.0f},
  };
  for (const Case& c : cases) {
    tokenize_line(&t, c.text);
    ASSERT_EQ(t.count, 1) << c.text;
    EXPECT_EQ(t.int_value[0], c.integer) << c.text;
    EXPECT_EQ(t.float_value[0], c.real) << c.text;
  }
  // Every value is finite, whatever the text.
  tokenize_line(&t, "1e999 -1e999 NaN INF nan(1) 0x1p3 1e-999");
  for (int i = 0; i < t.count; ++i) EXPECT_TRUE(std::isfinite(t.float_value[i])) << t.raw_text[i];
  EXPECT_EQ(t.float_value[5], 0.0f);
  EXPECT_EQ(t.float_value[6], 0.0f);

  // A quoted number is read from its text.
  tokenize_line(&t, "\" 42\"");
  EXPECT_EQ(t.int_value[0], 42);
}

// Lines beyond the record's limits are cut: the first 32 tokens and the first 63 characters
// of each token are kept, and nothing is written past the record.
TEST_F(Tokenizer, LongLinesAreCut) {
  std::string line;
  for (int i = 0; i < 40; ++i) line += "t" + std::to_string(i) + " ";
  tokenize_line(&t, line.c_str());
  ASSERT_EQ(t.count, 32);
  EXPECT_STREQ(t.raw_text[31], "t31");
  EXPECT_EQ(t.in_quotes, 0);

  const std::string long_token(100, 'A');
  const std::string quoted_tail = "\"" + std::string(30, 'b') + "\"";
  tokenize_line(&t, (long_token + " " + std::string(60, 'c') + quoted_tail + " 7").c_str());
  ASSERT_EQ(t.count, 3);
  EXPECT_EQ(std::string(t.raw_text[0]), std::string(63, 'A'));
  EXPECT_EQ(std::string(t.lower_text[0]), std::string(63, 'a'));
  EXPECT_EQ(std::string(t.raw_text[1]), std::string(60, 'c') + "bbb");
  EXPECT_EQ(t.int_value[2], 7);
  EXPECT_EQ(t.start_offset[2], 101 + 60 + 32 + 1);

  // 32 quoted tokens of 100 characters each still fit the record.
  line.clear();
  for (int i = 0; i < 34; ++i) line += "\"" + std::string(100, static_cast<char>('a' + i % 26)) + "\",";
  tokenize_line(&t, line.c_str());
  ASSERT_EQ(t.count, 32);
  EXPECT_EQ(std::strlen(t.raw_text[31]), 63u);
  EXPECT_EQ(t.in_quotes, 0);
}

// A short line after a long one leaves no trace of the old tokens.
TEST_F(Tokenizer, EntriesAfterTheCountAreEmpty) {
  tokenize_line(&t, "alpha 1 2.5 \"x y\" 9 10");
  tokenize_line(&t, "beta");
  ASSERT_EQ(t.count, 1);
  for (int i = 1; i < TOKEN_MAX_COUNT; ++i) {
    EXPECT_STREQ(t.raw_text[i], "") << i;
    EXPECT_STREQ(t.lower_text[i], "") << i;
    EXPECT_EQ(t.int_value[i], 0) << i;
    EXPECT_EQ(t.float_value[i], 0.0f) << i;
    EXPECT_EQ(t.start_offset[i], 0) << i;
  }
  tokenize_line(&t, "");
  EXPECT_EQ(t.count, 0);
  EXPECT_STREQ(t.raw_text[0], "");
}

TEST_F(Tokenizer, TokenEqualsComparesTheLowerCaseText) {
  tokenize_line(&t, "Tank tank TANKS b \xE9");
  struct Case {
    int index;
    const char* keyword;
    int expected;
  };
  const Case cases[] = {
      {0, "tank", 0},   {1, "tank", 0},  {2, "tanks", 0}, {0, "tanks", -1}, {2, "tank", 1},
      {0, "Tank", 1},   {3, "a", 1},     {3, "c", -1},    {4, "z", 1},       // 0xE9 sorts after 'z'
      {5, "", 0},       {5, "a", -1},    {0, "", 1},
      {-1, "", 0},      {32, "tank", -1},   // outside the record: an empty text
  };
  for (const Case& c : cases)
    EXPECT_EQ(token_equals(&t, c.index, c.keyword), c.expected) << c.index << " vs " << c.keyword;
}

}  // namespace
