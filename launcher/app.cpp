// The launcher application: static registrations, entry, window, loop, filter and shutdown.
#include "launcher/app.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/callback_lists.h"
#include "common/framework_profile.h"
#include "common/settings_source.h"
#include "launcher/module_switch.h"
#include "launcher/profile.h"
#include "launcher/renderer_switch.h"
#include "launcher/sound_device.h"
#include "platform/system/com.h"
#include "platform/display/msgbox.h"
#include "platform/net/net_session.h"
#include "platform/system/profile.h"
#include "platform/system/texts.h"
#include "platform/display/window.h"

// Runs the program from static set-up to shutdown. Callbacks are registered on priority lists
// before the entry point, and launcher_winmain walks these lists around the window: pre-window,
// creation, post-window, message loop, done. The tick list runs when no message waits and drives
// the game module, while each window message goes through the message list before the default
// procedure. The steps share the record g_app, reached through g_launch_app, and launcher_stop
// releases what launcher_start set up.
LAUNCH_APP* g_launch_app = nullptr;

namespace {

constexpr char DEFAULT_PROFILE_PATH[] = ".\\PolTest.ini";
constexpr int PROFILE_PATH_SIZE = 256;

// Has to stand before g_statics, whose constructor fills this record: objects in one source file
// are constructed in the order of their definitions.
LAUNCH_APP g_app;
plat_texts g_text_library = nullptr;   // kept here too: the context block is freed before it
bool g_run_failed = false;

// No pointer to the new node is kept here; from now on the list holds it.
void register_callback(int list, void* callback) {
  callback_list_insert(new PRIORITY_NODE{}, &g_priority_lists.heads[list], LAUNCHER_PRIORITY, callback);
}

void construct_app(LAUNCH_APP& app) {
  // The assignment resets the fields that are not set below, the window handle among them.
  app = LAUNCH_APP{};
  app.window_class.style = 0;   // no double-click messages
  app.window_class.procedure = launcher_wndproc;
  app.window_class.class_name = "KORINCLASS";
  app.style = WINDOW_STYLE_POPUP;
  app.width = 200;
  app.height = 200;
  app.active = 1;
}

// Runs before the entry point: the sound device, the registrations, the record.
struct LauncherStatics {
  LauncherStatics() {
    sound_device_construct();
    register_callback(LIST_PRE_WINDOW, callback_ptr(launcher_pre_window));
    register_callback(LIST_POST_WINDOW, callback_ptr(launcher_start));
    register_callback(LIST_DONE, callback_ptr(launcher_stop));
    register_callback(LIST_MESSAGE, callback_ptr(launcher_filter_message));
    construct_app(g_app);
    g_launch_app = &g_app;
  }
} g_statics;

// Waiting messages go before ticks. The loop ends when plat_get_message returns 0, as after a quit
// message, or when the tick walk returns 0.
void run_message_loop() {
  for (;;) {
    plat_msg message;
    if (plat_peek_message(&message, 0)) {
      if (!plat_get_message(&message)) return;
      plat_translate_message(&message);
      plat_dispatch_message(&message);
    } else {
      // Cleared before each walk, so a tick callback has to ask for its sleep anew each turn and
      // an old wait does not linger.
      g_app.idle_ms = 0;
      if (!callback_list_walk(LIST_TICK)) return;
      // A module with nothing due sleeps here rather than spinning the loop.
      if (g_app.idle_ms) plat_wait_message(g_app.idle_ms);
    }
  }
}

// Reads [StartUp] TextResource and loads that string table into the context block.
int load_text_library(LAUNCH_PROFILE* profile) {
  char name[PROFILE_PATH_SIZE];
  // Needs the ini path stored by profile_read and an allocated context, so it runs after both.
  plat_profile_get_string("StartUp", "TextResource", ".", name, sizeof name, profile->ini_path);
  g_text_library = plat_load_text_library(name);
  if (!g_text_library) return 0;
  profile->context->texts = g_text_library;
  return 1;
}

}  // namespace

int launcher_run_failed() { return g_run_failed ? 1 : 0; }
void launcher_note_failure() { g_run_failed = true; }

void launcher_error_box(const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  // A text that is too long is cut and still terminated; a negative result is a formatting error,
  // and the box then stays empty instead of showing a broken buffer.
  if (std::vsnprintf(text, sizeof text, format, arguments) < 0) text[0] = '\0';
  va_end(arguments);
  // Before the window exists the owner is null, so early failures can be shown too.
  plat_message_box(g_launch_app ? g_launch_app->window : nullptr, text, "KorStart Error", BOX_OK | BOX_ICON_ERROR);
}

int launcher_winmain(void* instance, void* /*previous_instance*/, const char* command_line, int show_command) {
  if (!g_launch_app) {
    plat_message_box(nullptr, "Problem with process description.", "Fatal Error", BOX_OK | BOX_ICON_ERROR);
    return 0;
  }
  // An earlier run's failure must not show up in launcher_run_failed for this one.
  g_run_failed = false;
  g_launch_app->instance = instance;
  g_launch_app->command_line = command_line;
  g_launch_app->active = 1;
  // This return and the one after a failed window skip the done list; launcher_start has not run
  // by then.
  if (!callback_list_walk(LIST_PRE_WINDOW)) return 0;
  if (!launcher_create_window(show_command)) {
    plat_message_box(nullptr, "Internal-init process failed", "Error", BOX_OK | BOX_ICON_ERROR);
    return 0;
  }
  // From here on the result is 1 even if start-up fails, and g_run_failed carries the failure. The
  // done list is walked either way, so launcher_stop has to cope with a launcher_start that ended
  // early.
  if (callback_list_walk(LIST_POST_WINDOW))
    run_message_loop();
  else
    g_run_failed = true;
  callback_list_walk(LIST_DONE);
  return 1;
}

int launcher_pre_window() {
  // The program carries no icon resource: the class icon stays none until creation.
  g_launch_app->window_class.icon = nullptr;
  // Null asks launcher_create_window for the default cursor.
  g_launch_app->window_class.cursor = nullptr;
  std::snprintf(g_launch_app->title, sizeof g_launch_app->title, "%s", "Starting...");
  return 1;
}

int launcher_create_window(int show_command) {
  LAUNCH_APP& app = *g_launch_app;
  plat_window_class& window_class = app.window_class;
  if (!window_class.instance) window_class.instance = app.instance;
  if (!window_class.cursor) window_class.cursor = plat_arrow_cursor();
  if (!window_class.icon) window_class.icon = plat_application_icon();
  plat_register_class(&window_class);   // a class already registered by an earlier run is fine
  app.window = plat_create_window(window_class.class_name, app.title, app.style, app.x, app.y, app.width, app.height,
                                  app.menu, app.instance);
  if (!app.window) return 0;
  plat_show_window(app.window, show_command);
  plat_update_window(app.window);
  return 1;
}

// The order matters: the profile comes first, then the context it points to, then the text
// library, which is stored in that context. A return of 0 frees nothing here and leaves that to
// launcher_stop.
int launcher_start() {
  plat_com_init();
  const char* command_line = g_launch_app->command_line;
  // main joins the arguments with spaces, so the whole command line is one path, and a path with
  // spaces needs no quotes inside it.
  const char* path = command_line && command_line[0] ? command_line : DEFAULT_PROFILE_PATH;
  if (!profile_load(path)) return 0;
  LAUNCH_PROFILE* profile = g_launch_profile;
  // Set after profile_load, which clears the hook, and before the first tick can reach
  // module_switch.
  profile->before_load = renderer_switch;
  profile->context = static_cast<MODULE_CONTEXT*>(std::calloc(1, sizeof(MODULE_CONTEXT)));
  if (!profile->context) return 0;
  if (!load_text_library(profile)) return 0;
  settings_read_mode();
  sound_device_start(g_launch_app->window);
  profile->context->sound_device = g_sound_device;
  profile->context->texts = g_text_library;
  profile->context->net_session = nullptr;
  profile->context->result_code = 0;
  plat_set_window_title(g_launch_app->window, profile->process_name);
  return 1;
}

plat_lresult launcher_wndproc(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam) {
  // The quit message ends run_message_loop; the callbacks below still see the destroy message.
  if (message == MSG_DESTROY) plat_post_quit_message(0);
  if (message == MSG_SETFOCUS) g_launch_app->active = 1;
  if (message == MSG_KILLFOCUS) g_launch_app->active = 0;
  // The filter answers a close request as handled without storing anything: 0.
  plat_lresult result = 0;
  int handled = 0;
  callback_list_walk_message(window, message, wparam, lparam, &result, &handled);
  if (handled) return result;
  return plat_def_window_proc(window, message, wparam, lparam);
}

// Returning 0 means handled, and 1 passes the message on.
int launcher_filter_message(plat_hwnd, uint32_t message, plat_wparam, plat_lparam, plat_lresult* result) {
  switch (message) {
    case MSG_CLOSE:
      return 0;   // the user cannot close the window: the launcher ends through its loop
    case MSG_SETCURSOR:
      // The default procedure would put the class's arrow back, so the message is answered as
      // handled with result 1.
      plat_set_cursor(nullptr);   // the game module draws its own cursor
      *result = 1;
      return 0;
    default:
      return 1;
  }
}

// The module goes first, because its Done may still use the context, the texts and the sound
// device. The null tests allow for a start-up that stopped halfway.
int launcher_stop() {
  module_unload();
  if (g_launch_profile && g_launch_profile->context) {
    // The session was created by the module before the game; it lives until exit.
    if (g_launch_profile->context->net_session) net_session_release(g_launch_profile->context->net_session);
    g_launch_profile->context->net_session = nullptr;
    // Freed before profile_free, which frees the profile holding the pointer to it.
    std::free(g_launch_profile->context);
    g_launch_profile->context = nullptr;
  }
  profile_free();
  renderer_close();
  sound_device_close();
  if (g_text_library) {
    plat_free_text_library(g_text_library);
    g_text_library = nullptr;
  }
  plat_com_uninit();
  return 1;
}
