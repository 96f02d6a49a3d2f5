// Error reports: a modal box over the launcher's window captioned with the
// subsystem's upper-case tag, copied to the debug log when there is one.
#pragma once
#include <cstdint>

#include "common/text_format.h"

// Shows the printf-formatted message (at most 511 characters) under tag and
// returns the box's answer once the user closed it. Callers give up after it.
int report_error(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same with the format taken from the text-resource library by id. A text that
// is missing, or whose conversions do not fit the arguments given, is reported as
// "Text <id>\n". Arguments are integers and texts.
int report_error_id_checked(const char* tag, uint32_t text_id, const char* kinds, ...);
template <typename... ARGS>
int report_error_id(const char* tag, uint32_t text_id, ARGS... arguments) {
  static constexpr char kinds[] = {text_arg_kind<ARGS>()..., '\0'};
  return report_error_id_checked(tag, text_id, kinds, text_arg_value(arguments)...);
}

// What reports have been made, for tests and diagnostics.
struct ERROR_REPORT_TRACE {
  uint32_t count;          // reports since the last reset
  char last_tag[64];
  char last_text[512];
};
const ERROR_REPORT_TRACE& error_report_trace();
void error_report_trace_reset();
