// Error reports: a modal box over the launcher's window captioned with the
// subsystem's upper-case tag, copied to the debug log when there is one.
#pragma once
#include <cstdint>

// Shows the printf-formatted message (at most 511 characters) under tag and
// returns the box's answer once the user closed it. Callers give up after it.
int report_error(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same with the format taken from the text-resource library by id.
int report_error_id(const char* tag, uint32_t text_id, ...);

// What reports have been made, for tests and diagnostics.
struct ERROR_REPORT_TRACE {
  uint32_t count;          // reports since the last reset
  char last_tag[64];
  char last_text[512];
};
const ERROR_REPORT_TRACE& error_report_trace();
void error_report_trace_reset();
