// Error reports through the platform's message box and the debug log.
#include "engine/module/error_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/module/debug_log.h"
#include "engine/module/module_globals.h"
#include "platform/display/msgbox.h"
#include "platform/system/texts.h"

namespace {

char g_report_text[512];
char g_id_text[512];
ERROR_REPORT_TRACE g_trace;

int show_report(const char* tag, const char* format, va_list args) {
  vsnprintf(g_report_text, sizeof g_report_text, format, args);
  if (g_module_debug_log) {
    log_write(g_module_debug_log, "---------Error---------\n");
    log_printf(g_module_debug_log, "%s: %s", tag, g_report_text);
    log_write(g_module_debug_log, "---------*****---------\n");
  }
  ++g_trace.count;
  snprintf(g_trace.last_tag, sizeof g_trace.last_tag, "%s", tag);
  snprintf(g_trace.last_text, sizeof g_trace.last_text, "%s", g_report_text);
  return plat_message_box(module_window(), g_report_text, tag, BOX_OK | BOX_ICON_ERROR);
}

}  // namespace

int report_error(const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int answer = show_report(tag, format, args);
  va_end(args);
  return answer;
}

int report_error_id_checked(const char* tag, uint32_t text_id, const char* kinds, ...) {
  MODULE_CONTEXT* context = module_context();
  int length = 0;
  if (context && context->texts) length = plat_load_string(context->texts, text_id, g_id_text, sizeof g_id_text);
  // A text missing from the library, or one that does not fit the arguments,
  // still leaves a report that says which one was meant.
  if (length <= 0 || !text_format_matches(g_id_text, kinds)) snprintf(g_id_text, sizeof g_id_text, "Text %u\n", text_id);
  va_list args;
  va_start(args, kinds);
  int answer = show_report(tag, g_id_text, args);
  va_end(args);
  return answer;
}

const ERROR_REPORT_TRACE& error_report_trace() { return g_trace; }

void error_report_trace_reset() { g_trace = ERROR_REPORT_TRACE{}; }
