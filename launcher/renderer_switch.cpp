// The renderer library: loading, switching by the mode setting, dropping and closing.
#include "launcher/renderer_switch.h"

#include "launcher/app.h"
#include "launcher/launcher_settings.h"
#include "platform/system/library.h"
#include "renderer/draw_interface.h"

namespace {

// Keeps at most one renderer library loaded and hands its interface to the profile's context. A
// switch compares the mode setting with the last one seen, drops the old renderer, loads the
// library named for the new mode, opens its display and then publishes the interface. The library
// handle, interface pointer and last mode are shared between these steps.
constexpr int32_t NO_MODE = -100;   // no mode setting has this value

plat_library g_renderer_library = nullptr;
DRAW_INTERFACE* g_draw = nullptr;
int32_t g_last_mode = NO_MODE;

// The interface comes from the library, so both pointers are cleared together and g_draw never
// outlives the code behind it.
void free_renderer_library() {
  if (g_renderer_library) plat_free_library(g_renderer_library);
  g_renderer_library = nullptr;
  g_draw = nullptr;
}

void clear_context_draw(LAUNCH_PROFILE* profile) {
  if (profile && profile->context) profile->context->draw = nullptr;
}

}  // namespace

DRAW_INTERFACE* renderer_interface() { return g_draw; }

int renderer_load(const char* library_name) {
  free_renderer_library();
  g_renderer_library = plat_load_library(library_name);
  if (!g_renderer_library) return 0;
  auto init = reinterpret_cast<ZRDRAW_INIT_FN>(plat_find_symbol(g_renderer_library, "ZRDraw_Init"));
  DRAW_INTERFACE* draw = init ? init() : nullptr;
  if (!draw) {
    free_renderer_library();
    return 0;
  }
  g_draw = draw;
  return 1;
}

void renderer_unload() {
  if (!g_renderer_library) return;
  // Must run while the library is still loaded, since the call goes through the library's own
  // interface.
  if (g_draw && g_draw->op.drop_display) g_draw->op.drop_display();
  free_renderer_library();
}

void renderer_close() {
  if (g_renderer_library) {
    if (g_draw && g_draw->op.close_display) g_draw->op.close_display();
    free_renderer_library();
  }
  g_last_mode = NO_MODE;
}

int renderer_switch(LAUNCH_PROFILE* profile) {
  const int32_t mode = launcher_setting_get_int(str_load_format(TEXT_RENDERER_MODE), -1);
  if (mode == -1) return 0;
  if (mode == g_last_mode) return 1;
  g_last_mode = mode;
  if (g_renderer_library) {
    renderer_unload();
    clear_context_draw(profile);
  }
  HEAP_STRING name =
      launcher_setting_get_string(str_load_format(TEXT_RENDERER_LIBRARY, static_cast<int>(mode)), str_format("undefined"));
  const int loaded = renderer_load(str_text(name));
  // Freed before the result is checked, so the failure return does not leak it.
  str_free(name);
  if (!loaded) return 0;
  const int exclusive = launcher_setting_get_int(str_load_format(TEXT_EXCLUSIVE_MODE), 1);
  if (!g_draw->op.open_display || !g_draw->op.open_display(g_launch_app->window, exclusive)) return 0;
  // Published only once the display has opened, so a failed open never reaches the context.
  if (profile && profile->context) profile->context->draw = g_draw;
  return 1;
}
