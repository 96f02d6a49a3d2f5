// The renderer library: chosen by the renderer-mode setting before every module load.
#pragma once
#include "common/module_protocol.h"

// Before-load hook: keeps the renderer while the mode is unchanged; otherwise drops
// the old one and loads and opens the one named for the new mode. 0 cancels the load.
int renderer_switch(LAUNCH_PROFILE* profile);
// Loads a renderer library and takes its interface; 0 when it or ZRDraw_Init is missing.
int renderer_load(const char* library_name);
// Drops the display (the display mode stays) and frees the library.
void renderer_unload();
// Closes the display (restoring the display mode) and frees the library: shutdown.
// The next switch then loads a renderer whatever the mode.
void renderer_close();
// The loaded renderer's interface, or null.
DRAW_INTERFACE* renderer_interface();
