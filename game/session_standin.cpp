// Stand-in for the game session until it is built: takes the renderer, texts and
// sound device from the context, sets the display mode, keeps a cleared screen and
// ends the session when Escape is pressed.
#include "common/settings_source.h"
#include "common/sound_device.h"
#include "engine/module_globals.h"
#include "engine/static_registration.h"
#include "renderer/draw_interface.h"

DRAW_INTERFACE* g_draw_interface = nullptr;
plat_texts g_text_library = nullptr;
SOUND_DEVICE* g_sound_device = nullptr;

namespace {
constexpr plat_wparam kKeyEscape = 0x1B;
bool g_session_ended = false;
bool g_screen_cleared = false;

int standin_input_message(plat_hwnd, uint32_t message, plat_wparam wparam, plat_lparam, plat_lresult*) {
  if (message == MSG_KEYDOWN && wparam == kKeyEscape) g_session_ended = true;
  if (message == MSG_SETFOCUS) g_screen_cleared = false;   // redraw when the window comes back
  return 1;                                                 // never consumes a message
}

void clear_screen() {
  DRAW_INTERFACE* draw = g_draw_interface;
  if (!draw || !draw->primary) return;
  if (draw->op.fill_rect && draw->op.present_rect) {
    draw->op.fill_rect(0, 0, draw->width, draw->height, 0);
    draw->op.present_rect(0, 0, draw->width, draw->height);
  }
  g_screen_cleared = true;
}

int standin_play() {
  if (!g_screen_cleared) clear_screen();
  if (g_session_ended && g_module_profile) g_module_profile->next_module = -1;
  return 1;
}
}  // namespace

int game_module_init() {
  MODULE_CONTEXT* context = module_context();
  if (!context || !context->draw) return 0;
  g_draw_interface = context->draw;
  g_text_library = context->texts;
  g_sound_device = context->sound_device;
  settings_read_mode();
  g_draw_interface->op.reset_screen_clip();
  if (!g_draw_interface->op.set_display_mode(g_draw_interface->width, g_draw_interface->height)) return 0;
  g_session_ended = false;
  g_screen_cleared = false;
  message_list_add(PRIORITY_INPUT, standin_input_message);
  tick_list_add(PRIORITY_GAME, standin_play);
  return 1;
}

int game_module_done() {
  message_list_remove(standin_input_message);
  tick_list_remove(standin_play);
  if (g_draw_interface) g_draw_interface->op.release_primary();
  return 1;
}

namespace {
StaticRegistration g_game_init(LIST_POST_WINDOW, PRIORITY_GAME, callback_ptr(game_module_init));
StaticRegistration g_game_done(LIST_DONE, PRIORITY_GAME, callback_ptr(game_module_done));
}  // namespace
