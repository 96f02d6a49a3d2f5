// Entry function of the mark-up fuzzer: message arguments of chosen kinds and a line
// of arbitrary bytes shown through the message log, the lines checked against what
// the mark-up promises. The corpus replay runs the same function.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/file_inputs.h"
#include "interface/resources/user_palette.h"
#include "interface/text/message_log.h"
#include "interface/windows/window_manager.h"

namespace markup_inputs {

constexpr size_t CHUNK_MAX = 127;

// Every chunk non-empty, at most 127 characters, and a colour table inside the user palette.
inline const char* check_lines() {
  for (OVERLAY* o = g_window_manager.bottom_overlay; o; o = o->above) {
    const MESSAGE_LINE* line = dynamic_cast<const MESSAGE_LINE*>(o);
    if (!line) continue;
    if (!line->chunks()) return "a line without chunks is shown";
    for (const MSG_CHUNK* c = line->chunks(); c; c = c->next) {
      const size_t n = std::strlen(c->text);
      if (n == 0 || n > CHUNK_MAX) return "a chunk's text is empty or longer than 127";
      if (c->colours < g_user_palette || c->colours > g_user_palette + 239) return "a colour table outside the palette";
    }
  }
  return nullptr;
}

// Byte 0 and 1: which of v0 .. v9 are texts (bit i); then ten argument bytes (a
// text argument takes the first k bytes of the line as its text, k the byte); the
// rest is the line, shown once as text and once as the format.
inline file_inputs::FEED_RESULT feed_markup(const uint8_t* data, size_t size) {
  file_inputs::FEED_RESULT result;
  result.accepted = true;
  const uint32_t reports = file_inputs::reports_now();
  g_window_manager.screen_height = 768;
  const uint32_t kinds = size >= 2 ? uint32_t(data[0] | data[1] << 8) : 0;
  const size_t head = size < 12 ? size : 12;
  const std::string line(reinterpret_cast<const char*>(data) + head, size - head);
  for (int i = 0; i < 10; ++i) {
    const uint8_t value = head > size_t(2 + i) ? data[2 + i] : 0;
    if (kinds & (1u << i))
      message_log_set_text(&g_message_log, i, line.substr(0, value).c_str());
    else
      message_log_set_int(&g_message_log, i, int32_t(int8_t(value)) * 1000003);
  }
  show_message(-1, -1, "%s", line.c_str());
  result.broken = check_lines();
  if (!result.broken) {
    show_message_checked(-1, -1, line.c_str(), "");
    result.broken = check_lines();
  }
  clear_message_lines();
  message_log_clear_args(&g_message_log);
  result.reports = file_inputs::reports_now() - reports;
  return result;
}

}  // namespace markup_inputs
