// Settings readers over the profile ini and the settings store.
#include "common/settings_source.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/framework_profile.h"
#include "platform/system/profile.h"
#include "platform/system/settings_store.h"

// Reads settings from the profile ini or the settings store, as one mode flag decides. The flag
// starts at 0, the store, so the profile must be set and settings_read_mode called before ini
// values are seen. Both readers take ownership of the key, and in store mode the integer reader
// goes through the string reader.
int g_settings_mode = 0;

namespace {

const char* ini_path() {
  LAUNCH_PROFILE* profile = framework_profile();
  return profile ? profile->ini_path : nullptr;
}

// Reads value name of the store key named by text 67 into value; 1 when read.
int read_store_value(const char* name, char (&value)[SETTING_VALUE_SIZE]) {
  HEAP_STRING path = str_load_format(TEXT_SETTINGS_KEY);
  plat_store_key* key = nullptr;
  int read = 0;
  if (plat_store_open_key(str_text(path), &key)) {
    // Goes in as the room in value and is then used as the length read: 5 puts the NUL at index 5,
    // 256 at index 255.
    uint32_t size = SETTING_VALUE_SIZE;
    if (plat_store_read_value(key, name, value, &size)) {
      // The text ends at its first NUL or at its length, whichever comes first.
      value[size < SETTING_VALUE_SIZE ? size : SETTING_VALUE_SIZE - 1] = '\0';
      read = 1;
    }
    plat_store_close_key(key);
  }
  str_free(path);
  return read;
}

}  // namespace

void settings_read_mode() {
  const char* path = ini_path();
  g_settings_mode = path ? plat_profile_get_int("debug", "useinifile", 0, path) : 0;
}

HEAP_STRING settings_get_string(HEAP_STRING key, HEAP_STRING default_value) {
  HEAP_STRING section = str_load_format(TEXT_SETTINGS_SECTION);
  char value[SETTING_VALUE_SIZE];
  // Points into default_value or at a literal, so default_value may be freed only after the copy
  // below.
  const char* fallback = str_text(default_value);
  const char* path = ini_path();
  bool read = false;
  if (key.text && g_settings_mode) {
    if (path) {
      plat_profile_get_string(str_text(section), key.text, fallback, value, sizeof value, path);
      read = true;
    }
  } else if (key.text) {
    read = read_store_value(key.text, value) != 0;
  }
  if (!read) {
    std::strncpy(value, fallback, sizeof value - 1);
    value[sizeof value - 1] = '\0';
  }
  str_free(section);
  str_free(key);
  str_free(default_value);
  // Passing the value through "%s" keeps its percent signs as plain text, and 255 characters fit
  // the formatting buffer uncut.
  return str_format("%s", value);
}

int32_t settings_get_int(HEAP_STRING key, int32_t default_value) {
  if (g_settings_mode) {
    HEAP_STRING section = str_load_format(TEXT_SETTINGS_SECTION);
    const char* path = ini_path();
    int32_t value = default_value;
    if (key.text && path) value = plat_profile_get_int(str_text(section), key.text, default_value, path);
    str_free(section);
    str_free(key);
    return value;
  }
  // The "!" default marks a missing value, so a stored "0" still counts as 0. The key is freed
  // inside this call and must not be freed again here.
  HEAP_STRING text = settings_get_string(key, str_format("!"));
  const int32_t value = std::strcmp(str_text(text), "!") == 0 ? default_value : plat_leading_integer(str_text(text));
  str_free(text);
  return value;
}
