// The launcher's profile: the profile ini, the idle turn and message forwarding.
#include "launcher/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/callback_lists.h"
#include "common/framework_profile.h"
#include "launcher/app.h"
#include "launcher/module_switch.h"
#include "platform/system/profile.h"

// Holds the one launcher profile and ties it to the callback lists. profile_load allocates it,
// reads the ini and registers the tick and message callbacks; these switch or play the module on
// idle turns and hand window messages to it, until profile_free releases the profile and removes
// them.
LAUNCH_PROFILE* g_launch_profile = nullptr;

namespace {

constexpr char SECTION_STARTUP[] = "StartUp";
constexpr int PROFILE_KEY_SIZE = 64;   // process and module names: at most 63 characters

}  // namespace

int profile_read(const char* ini_path) {
  LAUNCH_PROFILE* profile = g_launch_profile;
  // A longer path would be cut and might name another file.
  if (!profile || std::strlen(ini_path) >= sizeof profile->ini_path) return 0;
  std::snprintf(profile->ini_path, sizeof profile->ini_path, "%s", ini_path);
  plat_profile_get_string(SECTION_STARTUP, "ProcessName", "!", profile->process_name, PROFILE_KEY_SIZE, ini_path);
  // The mark is the default for a missing ProcessName, so a real name cannot begin with it.
  if (profile->process_name[0] == '!') return 0;
  // Module1 goes to module_names[0], and a missing key leaves an empty name.
  for (int n = 1; n <= MODULE_COUNT; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "Module%i", n);
    plat_profile_get_string(SECTION_STARTUP, key, "", profile->module_names[n - 1], PROFILE_KEY_SIZE, ini_path);
  }
  profile->next_module = plat_profile_get_int(SECTION_STARTUP, "StartModule", 0, ini_path);
  return 1;
}

int profile_load(const char* ini_path) {
  LAUNCH_PROFILE* profile = static_cast<LAUNCH_PROFILE*>(std::calloc(1, sizeof(LAUNCH_PROFILE)));
  if (!profile) return 0;
  // Published before the read because profile_read works on the global; after a failed read it
  // stays there for profile_free.
  g_launch_profile = profile;
  framework_set_profile(profile);
  profile->debug_log = nullptr;
  profile->app = g_launch_app;
  profile->before_unload = nullptr;
  profile->before_load = nullptr;
  if (!profile_read(ini_path)) {
    launcher_error_box("Can't load profile %s.\n", ini_path);
    return 0;
  }
  tick_list_add(LAUNCHER_PRIORITY, launcher_idle);
  message_list_add(LAUNCHER_PRIORITY, launcher_forward_message);
  return 1;
}

void profile_free() {
  // Does nothing after launcher_stop has unloaded the module; otherwise the module has to go while
  // its profile still exists.
  module_unload();
  std::free(g_launch_profile);
  g_launch_profile = nullptr;
  framework_set_profile(nullptr);
  tick_list_remove(launcher_idle);
  message_list_remove(launcher_forward_message);
}

int launcher_idle() {
  LAUNCH_PROFILE* profile = g_launch_profile;
  if (!profile) return 0;
  // A switch takes a turn of its own, and play starts on the next. A negative number unloads, and
  // the turn after it ends the loop because no module is left.
  if (profile->next_module != 0) {
    if (module_switch()) return 1;
    launcher_note_failure();
    return 0;
  }
  if (profile->current_module <= 0 || !profile->module_play) return 0;
  return profile->module_play() != 0 ? 1 : 0;
}

int launcher_forward_message(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam,
                             plat_lresult* result) {
  LAUNCH_PROFILE* profile = g_launch_profile;
  // Without a loaded module each message passes on to the default procedure or other callbacks.
  if (!profile || !profile->module_handle) return 1;
  return profile->module_handle(window, message, wparam, lparam, result) == 0 ? 0 : 1;
}
