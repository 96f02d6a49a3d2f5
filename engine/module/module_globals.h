// The game module's globals filled by its Init export and read by the rest of the module.
#pragma once
#include "common/module_protocol.h"

extern LAUNCH_PROFILE* g_module_profile;   // the launcher's profile
extern LAUNCH_APP* g_module_app;           // instance, main window and active flag
extern DEBUG_LOG* g_module_debug_log;      // null with this launcher
extern DRAW_INTERFACE* g_draw_interface;   // the renderer, taken from the context by the game init
extern SOUND_DEVICE* g_sound_device;       // the launcher's sound device, taken from the context at game
                                           // start (null before, and when the launcher has none)

// The context block of the profile, or null before Init.
inline MODULE_CONTEXT* module_context() { return g_module_profile ? g_module_profile->context : nullptr; }
// The launcher's main window, or null before Init.
inline plat_hwnd module_window() { return g_module_app ? g_module_app->window : nullptr; }
