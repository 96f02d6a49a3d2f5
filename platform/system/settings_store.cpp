// The settings store: key paths are sections and values are keys of one ini-style file.
#include "platform/system/settings_store.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/system/errors_internal.h"
#include "platform/system/ini_file.h"

// Each operation works on the whole file: it finds the store's path from the environment, parses
// the file into memory and looks up or changes one section. A change is then written back in full.
// An open key holds just its section name, so nothing is cached between calls, and a key that is
// already open follows the environment if the path changes. Keys are heap objects that the caller
// gives back through plat_store_close_key.
struct plat_store_key {
  std::string path;   // the section, as the key was opened
};

namespace {

std::string home_dir() {
  if (const char* home = std::getenv("HOME"); home && home[0]) return home;
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
  return ".";
}

// The first variable that is set and not empty decides. With only HOME=/home/u set, the result is
// /home/u/.config/tolvar/registry.ini.
std::string store_path() {
  if (const char* file = std::getenv("TOLVAR_REGISTRY"); file && file[0]) return file;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0])
    return std::string(config) + "/tolvar/registry.ini";
  return home_dir() + "/.config/tolvar/registry.ini";
}

// Creates the folders above the store file.
bool make_parent_dirs(const std::string& file) {
  // The search starts at 1 so that the leading slash of an absolute path does not yield an empty
  // folder name. For /a/b/c.ini it makes /a, then /a/b, and leaves the last part alone because
  // that is the file.
  for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
    const std::string dir = file.substr(0, slash);
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Reads the store before a change; a missing file is an empty store, an unreadable one an
// error, so that a store we could not read is never replaced.
bool read_store(const std::string& file, plat_ini::ini_text& text) {
  if (plat_ini::read_file(file, text)) return true;
  text = plat_ini::ini_text{};
  if (access(file.c_str(), F_OK) != 0) return true;
  plat_set_error(ERROR_CODE_ACCESS_DENIED, "settings store unreadable");
  return false;
}

// The folders come first because the file cannot be created inside a missing one.
bool write_store(const std::string& file, const plat_ini::ini_text& text) {
  if (!make_parent_dirs(file) || !plat_ini::write_file(file, text)) {
    plat_set_error(ERROR_CODE_ACCESS_DENIED, ("settings store not written: " + file).c_str());
    return false;
  }
  return true;
}

}  // namespace

const char* plat_store_file() {
  // The returned pointer stays good until the same thread calls again; each thread has its own
  // string.
  thread_local std::string path;
  path = store_path();
  return path.c_str();
}

int plat_store_open_key(const char* path, plat_store_key** key) {
  // Cleared before the other checks, so a failed open leaves the caller with null.
  if (key) *key = nullptr;
  if (!path || !key) return 0;
  plat_ini::ini_text text;
  if (!plat_ini::read_file(store_path(), text) || plat_ini::find_section(text, path) < 0) {
    plat_set_error(ERROR_CODE_FILE_NOT_FOUND, "settings key not found");
    return 0;
  }
  *key = new plat_store_key{path};
  return 1;
}

int plat_store_read_value(plat_store_key* key, const char* name, char* buffer, uint32_t* size) {
  if (!key || !name || !size) return 0;
  plat_ini::ini_text text;
  std::string value;
  if (!plat_ini::read_file(store_path(), text) || !plat_ini::get_value(text, key->path, name, value)) {
    plat_set_error(ERROR_CODE_FILE_NOT_FOUND, "settings value not found");
    return 0;
  }
  // A text value is stored with its terminator, which the size counts.
  const uint32_t needed = (uint32_t)value.size() + 1;
  // A null buffer serves as a size query: the call returns 0, but *size receives the room needed,
  // 5 for the value "dark".
  if (!buffer || *size < needed) {
    *size = needed;
    plat_set_error(ERROR_CODE_INVALID_PARAMETER, "settings value larger than the buffer");
    return 0;
  }
  std::memcpy(buffer, value.c_str(), needed);
  *size = needed;
  return 1;
}

int plat_store_write_value(plat_store_key* key, const char* name, const char* value) {
  // Names and values are checked before the file is touched, so a rejected write leaves the store
  // as it was.
  if (!key || !name || !value || !plat_ini::writable_key(name) || !plat_ini::writable_value(value)) {
    plat_set_error(ERROR_CODE_INVALID_PARAMETER, nullptr);
    return 0;
  }
  const std::string file = store_path();
  plat_ini::ini_text text;
  if (!read_store(file, text)) return 0;
  plat_ini::set_value(text, key->path, name, value);
  return write_store(file, text) ? 1 : 0;
}

void plat_store_close_key(plat_store_key* key) { delete key; }

int plat_store_create_key(const char* path) {
  if (!path || !path[0] || !plat_ini::writable_section(path)) {
    plat_set_error(ERROR_CODE_INVALID_PARAMETER, nullptr);
    return 0;
  }
  const std::string file = store_path();
  plat_ini::ini_text text;
  if (!read_store(file, text)) return 0;
  // An existing section counts as success and the file is not rewritten.
  if (plat_ini::find_section(text, path) >= 0) return 1;
  plat_ini::add_section(text, path);
  return write_store(file, text) ? 1 : 0;
}
