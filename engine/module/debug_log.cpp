// The debug-log channel: file, debugger output and list box.
#include "engine/module/debug_log.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

void add_to_list_box(plat_hwnd list_box, const char* text) {
  plat_lparam line = (plat_lparam)text;
  plat_lresult index = plat_send_message(list_box, LOG_LIST_ADD, 0, line);
  // A full list box makes room by dropping its oldest lines.
  while (index == LOG_LIST_ERROR) {
    if (plat_send_message(list_box, LOG_LIST_DELETE, 0, 0) == LOG_LIST_ERROR) return;
    index = plat_send_message(list_box, LOG_LIST_ADD, 0, line);
  }
  plat_send_message(list_box, LOG_LIST_SELECT, (plat_wparam)index, 0);
}

}  // namespace

void log_write(DEBUG_LOG* log, const char* text) {
  if (!log || !text) return;
  if (log->mutex && !log->mutex->try_lock_for(std::chrono::milliseconds(5000))) return;
  if (log->file != SYSFILE_CLOSED) sysfile_write(&log->file, text, (uint32_t)strlen(text));
  // The debugger output of this platform is the standard error stream.
  fputs(text, stderr);
  if (log->list_box) add_to_list_box(log->list_box, text);
  if (log->mutex) log->mutex->unlock();
}

void log_printf(DEBUG_LOG* log, const char* format, ...) {
  char text[1056];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  log_write(log, text);
}
