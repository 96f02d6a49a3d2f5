// The line tokenizer that every text data file of the game is read with.
#pragma once
#include <cstdint>

constexpr int TOKEN_MAX_COUNT = 32;   // tokens kept per line; later ones are dropped
constexpr int TOKEN_MAX_TEXT = 64;    // text buffer per token: 63 characters and the terminator

// Splits one line into tokens, each available as written, in lower case, as an integer
// and as a float. A plain record; parsers keep one on their stack and call tokenizer_init once.
struct LINE_TOKENIZER {
  int32_t count;                                        // tokens of the last line
  int32_t int_value[TOKEN_MAX_COUNT];                   // raw text read as a decimal integer (0 when none)
  float float_value[TOKEN_MAX_COUNT];                   // raw text read as a floating-point number
  char raw_text[TOKEN_MAX_COUNT][TOKEN_MAX_TEXT];       // as written, cut at 63 characters
  char lower_text[TOKEN_MAX_COUNT][TOKEN_MAX_TEXT];     // the raw text in lower case
  int32_t start_offset[TOKEN_MAX_COUNT];                // offset in the line of the token's first character
  char separators[256];                                 // NUL-terminated separator set
  char comment_char;                                    // opens and closes a skipped stretch
  int32_t in_quotes;                                    // splitting state
  int32_t in_comment;                                   // splitting state
};

// Sets the separators (space, tab, comma, '=', Ctrl-Z) and the comment character (0xFF),
// and clears both states.
void tokenizer_init(LINE_TOKENIZER* tokenizer);

// Splits one NUL-terminated line without its line end. Runs of separators count as one;
// double quotes group text, separators included, and join it with the text around them;
// quote marks never appear in a token; outside quotes a 0xFF byte skips everything up to
// the next 0xFF or the end of the line. Entries from count to 31 are empty with values 0.
void tokenize_line(LINE_TOKENIZER* tokenizer, const char* line);

// Compares the lower-case text of token i with keyword as unsigned bytes: 0 when equal,
// -1 when the token sorts first, 1 otherwise. An index outside 0 .. 31 compares an empty text.
int token_equals(const LINE_TOKENIZER* tokenizer, int i, const char* keyword);
