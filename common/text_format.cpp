// Checks of formats loaded from the text table.
#include "common/text_format.h"

#include <cctype>
#include <cstring>

int text_format_matches(const char* format, const char* kinds) {
  if (!format) return 1;
  const char* next_kind = kinds ? kinds : "";
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (*p == '.') {
      ++p;
      while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    }
    char wanted;
    if (*p && std::strchr("diouxXc", *p))
      wanted = 'i';
    else if (*p == 's')
      wanted = 's';
    else
      return 0;   // '*', '$', 'n', length modifiers, floats or a cut-off conversion
    if (*next_kind != wanted) return 0;
    ++next_kind;
  }
  return 1;
}
