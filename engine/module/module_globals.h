// The game module's globals filled by its Init export and read by the rest of the module.
#pragma once
#include "common/module_protocol.h"

extern LAUNCH_PROFILE* g_module_profile;   // the launcher's profile
extern LAUNCH_APP* g_module_app;           // instance, main window and active flag
extern DEBUG_LOG* g_module_debug_log;      // null with this launcher
// Module links, taken from the context block by the game init and kept until the module
// is freed: the renderer, the sound device (null when the launcher has none) and the
// text-resource library.
extern DRAW_INTERFACE* g_draw_interface;
extern SOUND_DEVICE* g_sound_device;
extern plat_texts g_text_library;

// The context block of the profile, or null before Init.
inline MODULE_CONTEXT* module_context() { return g_module_profile ? g_module_profile->context : nullptr; }
// The launcher's main window, or null before Init.
inline plat_hwnd module_window() { return g_module_app ? g_module_app->window : nullptr; }
