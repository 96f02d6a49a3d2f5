// The log the test libraries write: one line per call, appended to $TESTMOD_LOG.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Appends one formatted line; nothing when TESTMOD_LOG is unset.
inline void test_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void test_log(const char* format, ...) {
  const char* path = std::getenv("TESTMOD_LOG");
  if (!path) return;
  std::FILE* file = std::fopen(path, "a");
  if (!file) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(file, format, arguments);
  va_end(arguments);
  std::fputc('\n', file);
  std::fclose(file);
}

// How many lines of the log begin with prefix.
inline int test_log_count(const char* prefix) {
  const char* path = std::getenv("TESTMOD_LOG");
  std::FILE* file = path ? std::fopen(path, "r") : nullptr;
  if (!file) return 0;
  int count = 0;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, file)) {
    if (std::strncmp(buffer, prefix, std::strlen(prefix)) == 0) ++count;
  }
  std::fclose(file);
  return count;
}

// An integer from the environment, or fallback when unset.
inline int test_env_int(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && value[0] ? std::atoi(value) : fallback;
}
