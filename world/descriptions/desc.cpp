// The description base class: construction, the base operations and reading its file.
#include "world/descriptions/desc.h"

#include <cstdio>
#include <cstring>

#include "engine/module/error_report.h"
#include "engine/files/tokenizer.h"
#include "world/descriptions/desc_reader.h"

namespace {

// Supplies the default behaviour of descriptions and the loop that feeds a description's file to
// its parse_line. Names are cut to DESC_NAME_MAX characters, and a null name becomes empty.
// Loading stops at the first line that is refused, and the hooks for resources do nothing unless a
// class overrides them.
void copy_name(char (&field)[DESC_NAME_SIZE], const char* name) {
  size_t length = name ? strnlen(name, DESC_NAME_MAX) : 0;
  memcpy(field, name ? name : "", length);
  field[length] = 0;
}

}  // namespace

DESC::DESC(const char* name) { copy_name(this->name, name); }

int DESC::parse_line(LINE_TOKENIZER*) { return 0; }

int DESC::load_file() {
  const char* list_name = collection ? collection->name : "";
  char path[2 * DESC_NAME_SIZE + 2];
  snprintf(path, sizeof path, "%s\\%s", list_name, name);
  DESC_READER_SCOPE scope;
  if (!open_desc_reader(&scope.reader, path)) return 0;
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  const char* line = nullptr;
  for (;;) {
    int got = next_desc_line(&scope.reader, &tokens, &line);
    if (got == DESC_LINE_END) return 1;
    // The base parse_line answers 0, so a class that does not override it fails on its first key
    // line.
    if (got == DESC_LINE_KEY && parse_line(&tokens)) continue;
    close_desc_reader(&scope.reader);
    report_error("ZR_DESC", "Error in %s \"%s\" desc line: %s\n", list_name, name, line);
    return 0;
  }
}

void DESC::destroy() {}

int DESC::load_resources() { return 1; }

void DESC::free_resources() {}

int DESC::finish() { return 1; }

DESC_LIST::DESC_LIST(const char* name) { copy_name(this->name, name); }

void desc_delete(DESC* desc) {
  if (!desc) return;
  // destroy runs while the object is still whole. The memory must come from mem_alloc, not new.
  desc->destroy();
  desc->~DESC();
  mem_free(desc);
}
