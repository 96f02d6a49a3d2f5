// The 1024x768 renderer library loaded as the launcher loads it, with a popup window of
// its own and the display mode set, for the benchmarks that draw real frames.
#pragma once
#include <cstdlib>

#include "platform/display/window.h"
#include "platform/system/library.h"
#include "renderer/draw_interface.h"

// Null when the library, its entry point, the window or the display mode is missing.
inline DRAW_INTERFACE* load_bench_renderer(const char* class_name, const char* title, int width, int height) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  plat_library library = plat_load_library(ZRD1024_PATH);
  if (!library) return nullptr;
  auto init = reinterpret_cast<ZRDRAW_INIT_FN>(plat_find_symbol(library, "ZRDraw_Init"));
  if (!init) return nullptr;
  plat_window_class window_class = {};
  window_class.procedure = plat_def_window_proc;
  window_class.class_name = class_name;
  plat_register_class(&window_class);
  plat_hwnd window = plat_create_window(class_name, title, WINDOW_STYLE_POPUP, 0, 0, width, height, nullptr, nullptr);
  DRAW_INTERFACE* draw = init();
  if (!window || !draw || !draw->op.open_display(window, 0) || !draw->op.set_display_mode(width, height)) return nullptr;
  return draw;
}
