// Heap strings: texts that travel by value and are freed by whoever receives them.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "common/text_format.h"

// Owns a heap copy of a NUL-terminated text (null = none). Passed by value: a
// function taking one frees it before returning; one returned belongs to the caller.
struct HEAP_STRING {
  char* text;
};

constexpr int HEAP_STRING_FORMAT_SIZE = 512;   // formatting buffer: at most 511 characters
constexpr int HEAP_STRING_TEXT_ID_SIZE = 64;   // a format loaded by text id: at most 63 characters

// Formats printf-style; a longer result is cut at 511 characters.
HEAP_STRING str_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
HEAP_STRING str_vformat(const char* format, va_list arguments);
// Uses text id of the current profile's text library as the format; a missing id
// (or no library), or a text whose conversions do not fit the arguments given,
// gives the empty format. Arguments are integers and texts.
HEAP_STRING str_load_format_checked(uint32_t text_id, const char* kinds, ...);
template <typename... ARGS>
HEAP_STRING str_load_format(uint32_t text_id, ARGS... arguments) {
  static constexpr char kinds[] = {text_arg_kind<ARGS>()..., '\0'};
  return str_load_format_checked(text_id, kinds, text_arg_value(arguments)...);
}
// A copy of other's text; other keeps its own (none gives none).
HEAP_STRING str_copy(const HEAP_STRING& other);
// Frees the text, if any, and leaves the string empty.
void str_free(HEAP_STRING& string);
// The text, or "" for none.
inline const char* str_text(const HEAP_STRING& string) { return string.text ? string.text : ""; }
