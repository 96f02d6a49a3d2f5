// Heap strings: bounded formatting into heap copies, formats loaded by text id.
#include "common/heap_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/framework_profile.h"
#include "platform/system/texts.h"

namespace {

// Builds texts in a fixed stack buffer and hands out malloc copies, which str_free releases.
// Formats loaded by id are checked against the argument kinds first, then take the same path as
// literal ones. A null text comes from a failed allocation or from copying a string that has none.
char* heap_copy(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

HEAP_STRING str_vformat(const char* format, va_list arguments) {
  char buffer[HEAP_STRING_FORMAT_SIZE];
  buffer[0] = '\0';
  // Only a negative result clears the buffer; a cut text returns its full length, say 600, and
  // keeps its first 511 characters.
  if (format && std::vsnprintf(buffer, sizeof buffer, format, arguments) < 0) buffer[0] = '\0';
  return HEAP_STRING{heap_copy(buffer)};
}

HEAP_STRING str_format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  HEAP_STRING result = str_vformat(format, arguments);
  va_end(arguments);
  return result;
}

HEAP_STRING str_load_format_checked(uint32_t text_id, const char* kinds, ...) {
  char format[HEAP_STRING_TEXT_ID_SIZE];
  format[0] = '\0';
  if (plat_texts texts = framework_texts()) {
    if (plat_load_string(texts, text_id, format, sizeof format) <= 0) format[0] = '\0';
    format[sizeof format - 1] = '\0';
  }
  // Must precede the formatting, which would read arguments by the wrong type. With kinds "is",
  // "%d %s" and "%d" pass, while "%s %d" becomes empty.
  if (!text_format_matches(format, kinds)) format[0] = '\0';
  va_list arguments;
  va_start(arguments, kinds);
  HEAP_STRING result = str_vformat(format, arguments);
  va_end(arguments);
  return result;
}

HEAP_STRING str_copy(const HEAP_STRING& other) { return HEAP_STRING{other.text ? heap_copy(other.text) : nullptr}; }

void str_free(HEAP_STRING& string) {
  std::free(string.text);
  string.text = nullptr;
}
