// DESC_READER: reads a description text with its comment and include lines.
#pragma once
#include <cstdint>

#include "engine/files/tokenizer.h"
#include "engine/files/vfs.h"

constexpr uint32_t DESC_LINE_MAX = 255;     // longest text line of the data files
constexpr int32_t DESC_READER_FILES = 16;   // the first file and 15 levels of includes

// Reads one text line of at most 255 characters into line (room for 256 bytes); answers
// its length, or -1 at the end or when the file is not open. A longer line comes back cut
// to its first 255 characters with *too_long set, and the rest of it is passed over, so
// it never reads as a line of its own.
int32_t read_text_line(VFS_FILE* handle, char* line, bool* too_long);

// Answers of next_desc_line.
enum : int {
  DESC_LINE_END = 0,        // the first file is exhausted
  DESC_LINE_KEY = 1,        // a key line, tokenized
  DESC_LINE_TOO_LONG = 2,   // a line longer than 255 characters: invalid, cut, tokenized
};

// One description text and the files it includes. Each reader keeps its own line buffer,
// so readers do not disturb each other.
struct DESC_READER {
  const char* first_name;                   // the caller's text
  int32_t current;                          // which handle is read
  int32_t depth;                            // 0 = the first file
  VFS_FILE handles[DESC_READER_FILES];      // each -1 while closed
  char line[DESC_LINE_MAX + 2];             // the last line read
};

// Marks every handle closed, depth 0.
void init_desc_reader(DESC_READER* reader);
// Opens the first file (a missing one is reported under ZRFILE); 1 when it opened.
int open_desc_reader(DESC_READER* reader, const char* name);
// Next key line into tokens (set up with tokenizer_init), skipping '-' comments and lines without tokens and following
// '#' includes (opened quietly; one that does not open is skipped) below depth 15; at depth
// 15 an include line is handed on as an ordinary line. *line (when asked for) points at the
// raw line, valid until this reader reads again. Answers one of DESC_LINE_*; a caller
// treats DESC_LINE_TOO_LONG as a line it cannot accept.
int next_desc_line(DESC_READER* reader, LINE_TOKENIZER* tokens, const char** line);
// Closes every handle still open.
void close_desc_reader(DESC_READER* reader);

// Keeps a reader's open and close together for callers inside the module.
struct DESC_READER_SCOPE {
  DESC_READER reader;
  DESC_READER_SCOPE() { init_desc_reader(&reader); }
  DESC_READER_SCOPE(const DESC_READER_SCOPE&) = delete;
  DESC_READER_SCOPE& operator=(const DESC_READER_SCOPE&) = delete;
  ~DESC_READER_SCOPE() { close_desc_reader(&reader); }
};

// Reads the named text line by line, handing each to take(tokens, line, got) (got is
// DESC_LINE_KEY or DESC_LINE_TOO_LONG) until take answers 0. Answers 1 when the text was
// read to its end, 0 when it did not open or take stopped.
template <class TAKE>
int read_desc_lines(const char* name, TAKE&& take) {
  DESC_READER_SCOPE scope;
  if (!open_desc_reader(&scope.reader, name)) return 0;
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  for (;;) {
    const char* line = "";
    const int got = next_desc_line(&scope.reader, &tokens, &line);
    if (got == DESC_LINE_END) return 1;
    if (!take(tokens, line, got)) return 0;
  }
}
