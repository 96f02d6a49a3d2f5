// Entry function of the briefing fuzzer: arbitrary mission-description bytes cut and
// word-wrapped as the briefing list does, the lines checked against what the wrapping
// promises. The corpus replay runs the same function.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/file_inputs.h"
#include "interface/widgets/list_box.h"

namespace briefing_inputs {

// Without a font a line measures one pixel per character.
constexpr int32_t WIDTHS[4] = {0, 1, 20, 60};

// No '#', no blank but single spaces between words, no lower-case letter, and only a
// line of one word wider than the width.
inline const char* check_lines(const MN_SLIST& lines, int32_t width) {
  for (int32_t i = 0; i < lines.count; ++i) {
    const char* line = lines.strings[i];
    const size_t n = std::strlen(line);
    if (std::strchr(line, '#')) return "a line holds the text after '#'";
    if (n && (line[0] == ' ' || line[n - 1] == ' ')) return "a line starts or ends with a blank";
    if (std::strstr(line, "  ")) return "two blanks in a line";
    for (size_t k = 0; k < n; ++k) {
      const unsigned char c = static_cast<unsigned char>(line[k]);
      if (c < ' ' || (c >= 'a' && c <= 'z')) return "a control character or a lower-case letter";
    }
    if (int32_t(n) > width && std::strchr(line, ' ')) return "a line of several words is wider than the width";
  }
  return nullptr;
}

// Byte 0 picks the width; the rest is the description.
inline file_inputs::FEED_RESULT feed_briefing(const uint8_t* data, size_t size) {
  file_inputs::FEED_RESULT result;
  result.accepted = true;
  const uint32_t reports = file_inputs::reports_now();
  const int32_t width = size ? WIDTHS[data[0] & 3] : 20;
  char* text = briefing_text_from_bytes(size ? data + 1 : data, size ? size - 1 : 0);
  MN_SLIST lines;
  mn_slist_init(&lines);
  briefing_wrap(text, nullptr, width, &lines);
  result.broken = text ? check_lines(lines, width) : "no text";
  mn_slist_clear(&lines);
  mem_free(text);
  result.reports = file_inputs::reports_now() - reports;
  return result;
}

}  // namespace briefing_inputs
