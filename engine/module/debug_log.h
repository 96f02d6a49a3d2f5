// The debug-log channel a launcher may hand to the module through its profile.
#pragma once
#include <cstdint>
#include <mutex>
#include "engine/files/sysfile.h"
#include "platform/display/window.h"

// A log channel: any of its outputs may be missing. The mutex serialises writers
// when the launcher shares the log with threads of its own.
struct DEBUG_LOG {
  SYSFILE file;             // -1: no log file
  plat_hwnd list_box;       // a list box showing the log; null: none
  std::timed_mutex* mutex;  // null: writers are not serialised
};

// List-box messages the log sends (the list box answers LOG_LIST_ERROR when full).
enum : uint32_t { LOG_LIST_ADD = 0x0180, LOG_LIST_DELETE = 0x0182, LOG_LIST_SELECT = 0x0186 };
constexpr plat_lresult LOG_LIST_ERROR = -1;

// Writes text to every output of the log; drops it when the mutex is not had
// within 5000 ms. A null log is ignored.
void log_write(DEBUG_LOG* log, const char* text);
// Formats (at most 1055 characters) and writes.
void log_printf(DEBUG_LOG* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
