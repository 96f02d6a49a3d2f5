// Profile (ini) files: case-insensitive reads of strings and integers, and writes that keep the rest of the file.
#include "platform/system/profile.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/system/errors_internal.h"
#include "platform/system/files.h"
#include "platform/system/ini_file.h"

namespace {

// The host path of a profile path (backslashes and any letter case); empty when it does not fit.
std::string host_path(const char* file) {
  char resolved[4096];
  if (!file || !plat_resolve_path(file, resolved, sizeof resolved)) return std::string();
  return resolved;
}

// Whether a value stands in one pair of matching quotes, which profile reads drop.
bool enclosed_in_quotes(const std::string& value) {
  return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
}

// The value of a key, without one pair of enclosing quotes (a quoted value keeps
// its blanks); false when the file, the section or the key is missing.
bool lookup(const char* section, const char* key, const char* file, std::string& value) {
  if (!section || !key) return false;
  const std::string path = host_path(file);
  plat_ini::ini_text text;
  if (path.empty() || !plat_ini::read_file(path, text) || !plat_ini::get_value(text, section, key, value)) return false;
  if (enclosed_in_quotes(value)) value = value.substr(1, value.size() - 2);
  return true;
}

uint32_t copy_out(const std::string& value, char* buffer, uint32_t size) {
  if (!buffer || size == 0) return 0;
  const size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return (uint32_t)n;
}

}  // namespace

int32_t plat_leading_integer(const char* text) {
  if (!text) return 0;
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return (int32_t)value;
}

uint32_t plat_profile_get_string(const char* section, const char* key, const char* default_value,
                                 char* buffer, uint32_t size, const char* file) {
  std::string value;
  if (!lookup(section, key, file, value)) value = default_value ? default_value : "";
  return copy_out(value, buffer, size);
}

int32_t plat_profile_get_int(const char* section, const char* key, int32_t default_value, const char* file) {
  std::string value;
  if (!lookup(section, key, file, value)) return default_value;
  return plat_leading_integer(value.c_str());
}

int plat_profile_write_string(const char* section, const char* key, const char* value, const char* file) {
  // A null key removes the section, a null value removes the key.
  if (!section || !plat_ini::writable_section(section) || (key && !plat_ini::writable_key(key)) ||
      (value && (!plat_ini::writable_value(value) || enclosed_in_quotes(value)))) {
    plat_set_error(ERROR_CODE_INVALID_PARAMETER, "profile name or value holds a line break or separator");
    return 0;
  }
  const std::string path = host_path(file);
  if (path.empty()) {
    plat_set_error(ERROR_CODE_INVALID_PARAMETER, nullptr);
    return 0;
  }
  plat_ini::ini_text text;
  if (!plat_ini::read_file(path, text) && plat_file_exists(file)) {
    plat_set_error(ERROR_CODE_ACCESS_DENIED, "profile file unreadable");
    return 0;   // never replace a file we could not read
  }
  if (!key) plat_ini::remove_section(text, section);
  else if (!value) plat_ini::remove_key(text, section, key);
  else plat_ini::set_value(text, section, key, value);
  if (!plat_ini::write_file(path, text)) {
    plat_set_error(ERROR_CODE_ACCESS_DENIED, "profile file not written");
    return 0;
  }
  return 1;
}
