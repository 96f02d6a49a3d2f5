// The records that cross between the launcher and the modules it loads: the
// application record, the profile handed to every module and the context block
// that survives module switches.
#pragma once
#include <cstdint>
#include "platform/display/window.h"
#include "platform/system/texts.h"
#include "platform/system/library.h"

struct SOUND_DEVICE;
struct DRAW_INTERFACE;
struct DEBUG_LOG;
struct NET_SESSION;

// The launcher's application record (one, static in the launcher).
struct LAUNCH_APP {
  void* instance;
  const char* command_line;
  plat_hwnd window;
  plat_window_class window_class;
  char title[256];
  uint32_t style;
  int32_t x, y;
  int32_t width, height;
  void* menu;
  int32_t active;   // 1 while the window has the keyboard focus
  // Set by a module's play call that has nothing to do for a while: the loop then waits
  // up to this many milliseconds for a message before it calls again (0: at once).
  uint32_t idle_ms;
};

struct LAUNCH_PROFILE;
typedef int (*MODULE_INIT_FN)(LAUNCH_PROFILE* profile);
typedef int (*MODULE_PLAY_FN)();
typedef int (*MODULE_DONE_FN)();
typedef int (*MODULE_HANDLE_FN)(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam,
                                plat_lresult* result);
typedef int (*PROFILE_HOOK_FN)(LAUNCH_PROFILE* profile);

constexpr int MODULE_COUNT = 16;

// The launcher's profile, one for the whole run; modules write only next_module
// and title_prefix.
struct LAUNCH_PROFILE {
  int32_t next_module;            // 0 none, > 0 load that module, < 0 unload
  const char* title_prefix;
  plat_library module_library;
  char ini_path[256];
  char process_name[64];
  char module_names[MODULE_COUNT][256];
  LAUNCH_APP* app;
  struct MODULE_CONTEXT* context;
  uint32_t spare;
  DEBUG_LOG* debug_log;           // always null in this launcher
  int32_t current_module;         // 0 none
  MODULE_INIT_FN module_init;
  MODULE_PLAY_FN module_play;
  MODULE_DONE_FN module_done;
  MODULE_HANDLE_FN module_handle;
  PROFILE_HOOK_FN before_unload;
  PROFILE_HOOK_FN before_load;
};

// One player's result row (96 bytes).
struct MODULE_PLAYER_ROW {
  char name[32];
  int32_t colour;
  uint8_t spare[8];
  int32_t side;
  int32_t kills[5];
  int32_t losses[5];
  int32_t score;
  int32_t rank;       // 0..10
};
static_assert(sizeof(MODULE_PLAYER_ROW) == 96, "player row is 96 bytes");

constexpr int MODULE_PLAYERS = 12;

// The context block: allocated zeroed at launcher start-up, freed at exit.
struct MODULE_CONTEXT {
  int32_t multiplayer;
  int32_t start_kind;          // 0 new mission, otherwise load the prepared saved game
  int32_t net_tick_ms;
  int32_t net_ticks_per_turn;
  uint32_t spare;
  int32_t result_code;
  int32_t outcome;
  int32_t detail;
  MODULE_PLAYER_ROW players[MODULE_PLAYERS];
  int32_t elapsed_seconds;
  char save_name[256];
  SOUND_DEVICE* sound_device;
  DRAW_INTERFACE* draw;
  plat_texts texts;
  NET_SESSION* net_session;
};

// The module's four exports, bound by name.
#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))
