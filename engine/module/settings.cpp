// The game module's settings over the framework's readers, and the writer.
#include "engine/module/settings.h"

#include <cstring>

#include "common/framework_profile.h"
#include "common/settings_source.h"
#include "platform/system/profile.h"
#include "platform/system/settings_store.h"

HEAP_STRING setting_get_string(HEAP_STRING key, HEAP_STRING default_value) {
  return settings_get_string(key, default_value);
}

int32_t setting_get_int(HEAP_STRING key, int32_t default_value) { return settings_get_int(key, default_value); }

namespace {

// Without a framework profile there is no ini path, so the write is dropped silently.
void write_ini(const char* key, const char* value) {
  LAUNCH_PROFILE* profile = framework_profile();
  if (!profile) return;
  HEAP_STRING section = str_load_format(TEXT_SETTINGS_SECTION);
  plat_profile_write_string(str_text(section), key, value, profile->ini_path);
  str_free(section);
}

void write_store(const char* key, const char* value) {
  HEAP_STRING path = str_load_format(TEXT_SETTINGS_KEY);
  plat_store_key* store = nullptr;
  // The key is opened, never created: without it the write is lost.
  if (plat_store_open_key(str_text(path), &store)) {
    char buffer[SETTING_VALUE_SIZE];
    // strncpy adds no terminator when the value fills the buffer, so the last byte is set by hand.
    // A longer value is cut to SETTING_VALUE_SIZE - 1 characters.
    strncpy(buffer, value, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = 0;
    plat_store_write_value(store, key, buffer);
    plat_store_close_key(store);
  }
  str_free(path);
}

}  // namespace

// Takes ownership of both strings: they are freed on every path, even when a key without text
// skips the write. A nonzero g_settings_mode selects the ini file, zero the store.
void setting_set_string(HEAP_STRING key, HEAP_STRING value) {
  if (key.text) {
    if (g_settings_mode) write_ini(key.text, str_text(value));
    else write_store(key.text, str_text(value));
  }
  str_free(key);
  str_free(value);
}
