// Inside the platform layer: setting the calling thread's last error.
#pragma once
#include <cstdint>

// Error numbers the layer reports (the system's numbering, kept for callers that print them).
enum : uint32_t {
  ERROR_CODE_FILE_NOT_FOUND = 2,
  ERROR_CODE_PATH_NOT_FOUND = 3,
  ERROR_CODE_TOO_MANY_OPEN_FILES = 4,
  ERROR_CODE_ACCESS_DENIED = 5,
  ERROR_CODE_INVALID_HANDLE = 6,
  ERROR_CODE_NOT_ENOUGH_MEMORY = 8,
  ERROR_CODE_NO_MORE_FILES = 18,
  ERROR_CODE_WRITE_PROTECT = 19,
  ERROR_CODE_GENERAL_FAILURE = 31,
  ERROR_CODE_INVALID_PARAMETER = 87,
  ERROR_CODE_DISK_FULL = 112,
  ERROR_CODE_MODULE_NOT_FOUND = 126,
  ERROR_CODE_PROCEDURE_NOT_FOUND = 127,
  ERROR_CODE_ALREADY_EXISTS = 183,
  ERROR_CODE_BAD_EXECUTABLE = 193,
  ERROR_CODE_NAME_TOO_LONG = 206,
  ERROR_CODE_IO_DEVICE = 1117,
  ERROR_CODE_NO_WINDOW_CLASS = 1407,
  ERROR_CODE_CLASS_EXISTS = 1410,
};

// Sets the last error number and its text (null: a generic text for the number).
void plat_set_error(uint32_t code, const char* text);
// Sets the last error from an errno value (number mapped, text from strerror).
void plat_set_error_errno(int errno_value);
