// The launcher's settings getters.
#include "launcher/launcher_settings.h"

#include "common/settings_source.h"

// Forwards both getters unchanged to the common settings source, which takes over the key and the
// default string.
HEAP_STRING launcher_setting_get_string(HEAP_STRING key, HEAP_STRING default_value) {
  return settings_get_string(key, default_value);
}

int32_t launcher_setting_get_int(HEAP_STRING key, int32_t default_value) {
  return settings_get_int(key, default_value);
}
