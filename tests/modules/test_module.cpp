// A stand-in game module for the launcher tests. Its behaviour comes from environment
// variables named after the module (<name>_NEXT for testmod_a is testmod_a_NEXT):
//   <name>_INIT_RESULT  what Init returns (default 1)
//   <name>_NEXT         number written into next_module at the first Play of a load
//                       ("self": the module's own number)
//   <name>_NEXT_LOADS   how many loads of this module write it (default 1)
//   <name>_SET_MODE     renderer mode written into the profile's settings at the first
//                       Play of the first load
//   <name>_POST         1: the first Play of the first load posts MSG_USER to the window
//   <name>_PLAYS        the Play call of a load that returns 0 (default 3)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/module_protocol.h"
#include "platform/system/profile.h"
#include "platform/display/window.h"
#include "renderer/draw_interface.h"
#include "tests/modules/test_log.h"

namespace {

LAUNCH_PROFILE* g_profile = nullptr;
int g_plays = 0;
int g_load = 0;   // 1 for the first load in this run, 2 for the second ...

int own_number() { return g_profile ? g_profile->current_module : 0; }

[[maybe_unused]] void on_first_play() {
  if (const char* next = std::getenv(TESTMOD_NAME "_NEXT")) {
    if (g_load <= test_env_int(TESTMOD_NAME "_NEXT_LOADS", 1))
      g_profile->next_module = std::strcmp(next, "self") == 0 ? own_number() : std::atoi(next);
  }
  if (g_load != 1) return;
  if (const char* mode = std::getenv(TESTMOD_NAME "_SET_MODE"))
    plat_profile_write_string("Settings", "RendererMode", mode, g_profile->ini_path);
  if (test_env_int(TESTMOD_NAME "_POST", 0) && g_profile->app)
    plat_post_message(g_profile->app->window, MSG_USER, 7, 0);
}

}  // namespace

#ifndef TESTMOD_NO_INIT
MODULE_EXPORT int KorModule_Init(LAUNCH_PROFILE* profile) {
  g_profile = profile;
  g_plays = 0;
  const DRAW_INTERFACE* draw = profile->context ? profile->context->draw : nullptr;
  test_log("%s init %d draw=%d", TESTMOD_NAME, own_number(), draw ? draw->width : 0);
  g_load = test_log_count(TESTMOD_NAME " init ");   // this load included
  return test_env_int(TESTMOD_NAME "_INIT_RESULT", 1);
}
#endif

#ifndef TESTMOD_NO_PLAY
MODULE_EXPORT int KorModule_Play() {
  ++g_plays;
  test_log("%s play", TESTMOD_NAME);
  if (g_plays == 1) on_first_play();
  return g_plays >= test_env_int(TESTMOD_NAME "_PLAYS", 3) ? 0 : 1;
}
#endif

#ifndef TESTMOD_NO_DONE
MODULE_EXPORT int KorModule_Done() {
  test_log("%s done", TESTMOD_NAME);
  return 1;
}
#endif

#ifndef TESTMOD_NO_HANDLE
MODULE_EXPORT int KorModule_Handle(plat_hwnd, uint32_t message, plat_wparam wparam, plat_lparam, plat_lresult*) {
  if (message >= MSG_USER) test_log("%s handle %u %u", TESTMOD_NAME, message, static_cast<unsigned>(wparam));
  return 1;   // passes every message on
}
#endif
