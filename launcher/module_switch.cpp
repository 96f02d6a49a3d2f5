// Loading, binding, initialising and unloading the game module.
#include "launcher/module_switch.h"

#include "common/module_protocol.h"
#include "launcher/app.h"
#include "launcher/profile.h"
#include "platform/system/library.h"

namespace {

// Whether the loaded module's Init was called: Done belongs only to such a module.
bool g_module_initialised = false;

// Finds an export or shows why it is missing.
void* bind_export(plat_library library, const char* name) {
  void* address = plat_find_symbol(library, name);
  if (!address) launcher_error_box("Can't retrive %s function address.\n", name);
  return address;
}

// Stops at the first missing export, so only one box appears. Entry points bound before it stay
// set until module_unload clears them.
int bind_exports(LAUNCH_PROFILE* profile) {
  plat_library library = profile->module_library;
  void* address = bind_export(library, "KorModule_Init");
  if (!address) return 0;
  profile->module_init = reinterpret_cast<MODULE_INIT_FN>(address);
  if (!(address = bind_export(library, "KorModule_Play"))) return 0;
  profile->module_play = reinterpret_cast<MODULE_PLAY_FN>(address);
  if (!(address = bind_export(library, "KorModule_Done"))) return 0;
  profile->module_done = reinterpret_cast<MODULE_DONE_FN>(address);
  if (!(address = bind_export(library, "KorModule_Handle"))) return 0;
  profile->module_handle = reinterpret_cast<MODULE_HANDLE_FN>(address);
  return 1;
}

}  // namespace

void module_unload() {
  LAUNCH_PROFILE* profile = g_launch_profile;
  // The number is above 0 only while a library is loaded, so a repeated call ends here.
  if (!profile || profile->current_module <= 0) return;
  // Done has to run before the library is freed, since its code lies in it.
  if (profile->module_done && g_module_initialised) profile->module_done();
  if (profile->module_library) {
    if (profile->before_unload) profile->before_unload(profile);
    plat_free_library(profile->module_library);
    profile->module_library = nullptr;
  }
  // These would point into the freed library; launcher_forward_message and launcher_idle test
  // theirs for null before calling.
  profile->module_init = nullptr;
  profile->module_play = nullptr;
  profile->module_done = nullptr;
  profile->module_handle = nullptr;
  profile->current_module = 0;
  g_module_initialised = false;
}

int module_switch() {
  LAUNCH_PROFILE* profile = g_launch_profile;
  if (!profile) return 0;
  // Taken before module_unload, so a number written by the old module's Done does not change which
  // module is loaded now.
  const int32_t number = profile->next_module;
  if (number <= 0) {
    module_unload();
    profile->next_module = 0;
    return 1;
  }
  module_unload();
  if (number > MODULE_COUNT) {
    profile->next_module = 0;
    launcher_error_box("Invalid module number %i.\n", static_cast<int>(number));
    return 0;
  }
  // The hook runs between two modules, when none is loaded.
  if (profile->before_load && !profile->before_load(profile)) return 0;
  const char* name = profile->module_names[number - 1];
  plat_library library = plat_load_library(name);
  if (!library) {
    launcher_error_box("Can't load %s: %i\n", name, static_cast<int>(plat_last_error()));
    return 0;
  }
  // Library and number are recorded before binding, because module_unload needs both to clean up
  // after a missing export.
  profile->module_library = library;
  profile->current_module = number;
  // Cleared before Init runs, so Init may ask for another module, which launcher_idle then finds
  // on its next turn.
  profile->next_module = 0;
  if (!bind_exports(profile)) {
    module_unload();
    return 0;
  }
  // Set before the call, so Done also runs after an Init that returns 0.
  g_module_initialised = true;
  if (profile->module_init(profile)) return 1;
  module_unload();
  return 0;
}
