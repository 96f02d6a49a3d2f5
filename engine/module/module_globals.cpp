// Definitions of the game module's globals.
#include "engine/module/module_globals.h"

LAUNCH_PROFILE* g_module_profile = nullptr;
LAUNCH_APP* g_module_app = nullptr;
DEBUG_LOG* g_module_debug_log = nullptr;
DRAW_INTERFACE* g_draw_interface = nullptr;
SOUND_DEVICE* g_sound_device = nullptr;
