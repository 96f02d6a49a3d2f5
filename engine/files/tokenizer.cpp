// Splitting text lines into tokens with quotes, skipped stretches and numeric values.
#include "engine/files/tokenizer.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/system/profile.h"

namespace {

constexpr char kSeparators[] = " \t,=\x1A";
constexpr unsigned char kCommentChar = 0xFF;

enum class CharClass { End, Separator, Skipped, SkippedQuote, Token };

// Classifies the character c and updates the quote and comment states.
CharClass classify(LINE_TOKENIZER* t, unsigned char c) {
  if (c == 0) {
    t->in_quotes = 0;
    return CharClass::End;
  }
  if (t->in_comment) {
    if (c == static_cast<unsigned char>(t->comment_char)) t->in_comment = 0;
    return CharClass::Skipped;
  }
  if (t->in_quotes) {
    if (c == '"') {
      t->in_quotes = 0;
      return CharClass::SkippedQuote;
    }
    return CharClass::Token;
  }
  if (c == static_cast<unsigned char>(t->comment_char)) {
    t->in_comment = 1;
    return CharClass::Skipped;
  }
  if (c == '"') {
    t->in_quotes = 1;
    return CharClass::SkippedQuote;
  }
  if (std::strchr(t->separators, static_cast<char>(c)) != nullptr) return CharClass::Separator;
  return CharClass::Token;
}

// Floating-point value of the number the text starts with: blanks, an optional sign,
// digits, a point and digits, and an exponent only when digits follow it. Nothing else
// is a number: "inf", "nan" and hex read as 0 (a hex text as the 0 before its 'x'), so
// a value from data is always finite; magnitudes beyond the float range are held to it.
float float_of(const char* text) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) ++digits;
  if (*p == '.') {
    ++p;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) ++digits;
  }
  if (digits == 0) return 0.0f;
  if (*p == 'e' || *p == 'E') {
    const char* exponent = p + 1;
    if (*exponent == '+' || *exponent == '-') ++exponent;
    if (std::isdigit(static_cast<unsigned char>(*exponent))) {
      p = exponent;
      while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    }
  }
  // A token holds at most 63 characters, so the number fits this copy.
  char number[TOKEN_MAX_TEXT + 1];
  const size_t length = std::min(static_cast<size_t>(p - start), sizeof number - 1);
  std::memcpy(number, start, length);
  number[length] = 0;
  const double v = std::strtod(number, nullptr);
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

void clear_entries(LINE_TOKENIZER* t) {
  for (int i = 0; i < TOKEN_MAX_COUNT; ++i) {
    t->raw_text[i][0] = 0;
    t->lower_text[i][0] = 0;
    t->int_value[i] = 0;
    t->float_value[i] = 0.0f;
    t->start_offset[i] = 0;
  }
  t->count = 0;
  t->in_quotes = 0;
  t->in_comment = 0;
}

}  // namespace

void tokenizer_init(LINE_TOKENIZER* tokenizer) {
  std::memset(tokenizer->separators, 0, sizeof tokenizer->separators);
  std::memcpy(tokenizer->separators, kSeparators, sizeof kSeparators);
  tokenizer->comment_char = static_cast<char>(kCommentChar);
  tokenizer->in_quotes = 0;
  tokenizer->in_comment = 0;
}

void tokenize_line(LINE_TOKENIZER* tokenizer, const char* line) {
  LINE_TOKENIZER* t = tokenizer;
  clear_entries(t);
  if (line == nullptr) return;

  int pos = 0;
  bool after_quote = false;   // the character just looked at between tokens was a quote mark
  while (t->count < TOKEN_MAX_COUNT) {
    // Between tokens.
    CharClass cls = classify(t, static_cast<unsigned char>(line[pos]));
    if (cls == CharClass::End) return;
    if (cls != CharClass::Token) {
      after_quote = cls == CharClass::SkippedQuote;
      ++pos;
      continue;
    }

    // A token begins; one that opens with a quoted part starts at its opening quote.
    const int n = t->count;
    char* raw = t->raw_text[n];
    char* lower = t->lower_text[n];
    t->start_offset[n] = after_quote ? pos - 1 : pos;
    after_quote = false;
    int length = 0;
    while (cls == CharClass::Token || cls == CharClass::Skipped || cls == CharClass::SkippedQuote) {
      if (cls == CharClass::Token && length < TOKEN_MAX_TEXT - 1) {
        const unsigned char c = static_cast<unsigned char>(line[pos]);
        raw[length] = static_cast<char>(c);
        lower[length] = static_cast<char>(std::tolower(c));
        ++length;
      }
      ++pos;
      cls = classify(t, static_cast<unsigned char>(line[pos]));
    }
    raw[length] = 0;
    lower[length] = 0;
    t->int_value[n] = plat_leading_integer(raw);
    t->float_value[n] = float_of(raw);
    t->count = n + 1;
    if (cls == CharClass::End) return;
    ++pos;   // the separator that ended the token
  }
  t->in_quotes = 0;   // the rest of a line beyond the last token kept is not read
}

int token_equals(const LINE_TOKENIZER* tokenizer, int i, const char* keyword) {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(
      i >= 0 && i < TOKEN_MAX_COUNT ? tokenizer->lower_text[i] : "");
  const unsigned char* b = reinterpret_cast<const unsigned char*>(keyword);
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  if (*a == *b) return 0;
  return *a < *b ? -1 : 1;
}
