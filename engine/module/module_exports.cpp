// The game module's four exports: each walks one of the module's own callback lists.
#include "common/callback_lists.h"
#include "common/framework_profile.h"
#include "engine/module/module_globals.h"

namespace {
const char kTitlePrefix[] = "MORGame: ";
}

MODULE_EXPORT int KorModule_Init(LAUNCH_PROFILE* profile) {
  g_module_profile = profile;
  g_module_app = profile ? profile->app : nullptr;
  g_module_debug_log = profile ? profile->debug_log : nullptr;
  framework_set_profile(profile);
  if (profile) profile->title_prefix = kTitlePrefix;
  if (!callback_list_walk(LIST_PRE_WINDOW)) return 0;
  return callback_list_walk(LIST_POST_WINDOW);
}

MODULE_EXPORT int KorModule_Play() { return callback_list_walk(LIST_TICK); }

MODULE_EXPORT int KorModule_Done() {
  callback_list_walk(LIST_DONE);
  return 1;
}

// Answers 1 when every callback passed the message on, otherwise the stored result.
MODULE_EXPORT int KorModule_Handle(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam,
                                   plat_lresult* result) {
  plat_lresult local = 0;
  plat_lresult* answer = result ? result : &local;
  int handled = 0;
  callback_list_walk_message(window, message, wparam, lparam, answer, &handled);
  return handled ? static_cast<int>(*answer) : 1;
}
