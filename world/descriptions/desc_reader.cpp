// Reading description texts: line limits, comments and nested includes.
#include "world/descriptions/desc_reader.h"

#include <cstring>

#include "engine/files/loaders.h"
#include "engine/files/tokenizer.h"

int32_t read_text_line(VFS_FILE* handle, char* line, bool* too_long) {
  *too_long = false;
  line[0] = 0;
  if (!vfs_is_open(handle)) return -1;
  // One byte more than a line may hold: a full chunk means the line did not end in it.
  char chunk[DESC_LINE_MAX + 2];
  int32_t n = vfs_read_line(handle, chunk, sizeof chunk);
  if (n < 0) return -1;
  if (n <= (int32_t)DESC_LINE_MAX) {
    memcpy(line, chunk, (size_t)n + 1);
    return n;
  }
  memcpy(line, chunk, DESC_LINE_MAX);
  line[DESC_LINE_MAX] = 0;
  *too_long = true;
  // Pass over the rest of the line: every further full chunk continues it, the first
  // shorter one (or the end) finishes it.
  while (vfs_read_line(handle, chunk, sizeof chunk) == (int32_t)DESC_LINE_MAX + 1) {
  }
  return (int32_t)DESC_LINE_MAX;
}

void init_desc_reader(DESC_READER* reader) {
  reader->first_name = nullptr;
  reader->current = 0;
  reader->depth = 0;
  for (VFS_FILE& h : reader->handles) h = VFS_NONE;
  reader->line[0] = 0;
}

int open_desc_reader(DESC_READER* reader, const char* name) {
  reader->first_name = name;
  reader->depth = 0;
  reader->current = 0;
  return file_open_checked(name, &reader->handles[0], 0);
}

namespace {

// Follows the include line's file name quietly; 1 when it opened as the next level.
bool enter_include(DESC_READER* reader, const char* file_name) {
  VFS_FILE* next = &reader->handles[reader->depth + 1];
  if (!file_open_checked(file_name, next, 1)) return false;
  ++reader->depth;
  reader->current = reader->depth;
  return true;
}

}  // namespace

int next_desc_line(DESC_READER* reader, LINE_TOKENIZER* tokens, const char** line) {
  for (;;) {
    bool too_long = false;
    int32_t length = read_text_line(&reader->handles[reader->current], reader->line, &too_long);
    if (length < 0) {
      vfs_close(&reader->handles[reader->current]);
      if (reader->depth == 0) return DESC_LINE_END;
      --reader->depth;
      reader->current = reader->depth;
      continue;
    }
    if (reader->line[0] == '-') continue;
    if (reader->line[0] == '#' && reader->depth < DESC_READER_FILES - 1 && !too_long) {
      enter_include(reader, reader->line + 1);
      continue;
    }
    tokenize_line(tokens, reader->line);
    if (tokens->count == 0 && !too_long) continue;
    if (line) *line = reader->line;
    return too_long ? DESC_LINE_TOO_LONG : DESC_LINE_KEY;
  }
}

void close_desc_reader(DESC_READER* reader) {
  for (VFS_FILE& h : reader->handles) {
    if (h != VFS_NONE) vfs_close(&h);
  }
  reader->depth = 0;
  reader->current = 0;
}
