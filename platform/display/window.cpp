// Window classes, top-level windows over SDL, the mouse cursor and the headless test.
#include "platform/display/window.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/errors_internal.h"
#include "platform/display/window_internal.h"
#include "platform/display/display_test_seam.h"

namespace {

// The window procedure is reached through `info`, the lookup goes through `name`.
// `info.class_name` is null in a stored entry, so read the name from `name`.
struct registered_class {
  std::string name;
  plat_window_class info;
};

// It is not recursive, so functions here leave the guarded scope before they send a message or
// call another function that locks.
std::mutex g_lock;                        // guards the class list, the window list and the cursor state
std::vector<registered_class> g_classes;
std::vector<plat_window*> g_windows;      // live windows

// Stock handles: only their identity matters.
char g_application_icon_token;
char g_arrow_cursor_token;

plat_cursor g_cursor = &g_arrow_cursor_token;
int g_cursor_count = 0;                   // shown while >= 0
bool g_cursor_shown = true;               // what SDL was last told
std::thread::id g_video_thread;           // the thread that started video
bool g_video_thread_known = false;

// The most negative int stands for "no position given". plat_create_window replaces it for x and y
// separately, so one of them can be fixed while SDL places the other.
constexpr int DEFAULT_POSITION = (int)0x80000000;

// Signals keep their default handlers: SDL would otherwise turn Ctrl+C into a quit
// event that a launcher which swallows close requests never acts on.
const bool g_hints_set = [] {
  // Runs during static initialization, since the hint has to be in place before SDL_InitSubSystem
  // installs its handlers.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return true;
}();

// Ignores case, so "Main" finds "MAIN". The caller holds g_lock, and the pointer is good only
// until g_classes next grows, because push_back can move the entries.
registered_class* find_class(const char* name) {
  for (registered_class& c : g_classes)
    if (strcasecmp(c.name.c_str(), name) == 0) return &c;
  return nullptr;
}

// Compares the pointer with the list and does not dereference it, so a handle whose window has
// been deleted may be asked about. The caller holds g_lock.
bool alive_locked(plat_hwnd window) {
  return window && std::find(g_windows.begin(), g_windows.end(), window) != g_windows.end();
}

// Tells SDL whether the cursor shows; caller holds g_lock.
void apply_cursor_locked() {
  // Both conditions must hold: a null cursor hides it at any count, and a count of -1 hides it
  // whatever the cursor is.
  const bool visible = g_cursor != nullptr && g_cursor_count >= 0;
  // Before video starts, g_cursor_shown is left alone, so the wish stays pending in g_cursor and
  // g_cursor_count until plat_video_init applies it.
  if (visible == g_cursor_shown || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  g_cursor_shown = visible;
}

}  // namespace

// May be called repeatedly: once the subsystem runs it returns 1 at once. The thread that makes
// the successful first call becomes the video thread.
int plat_video_init() {
  (void)g_hints_set;
  std::lock_guard<std::mutex> guard(g_lock);
  if (SDL_WasInit(SDL_INIT_VIDEO)) return 1;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    plat_set_error(ERROR_CODE_GENERAL_FAILURE, SDL_GetError());
    return 0;
  }
  SDL_StopTextInput();   // characters come from plat_translate_message, never from an input method
  g_video_thread = std::this_thread::get_id();
  g_video_thread_known = true;
  // Take SDL's real state first; apply_cursor_locked skips the call when it believes nothing
  // changed, and cursor changes made before the start would otherwise be lost.
  g_cursor_shown = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
  apply_cursor_locked();
  return 1;
}

int plat_is_video_thread() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  if (!g_video_thread_known) {
    // Video was started outside this layer: the first thread that asks runs it.
    g_video_thread = std::this_thread::get_id();
    g_video_thread_known = true;
  }
  return g_video_thread == std::this_thread::get_id() ? 1 : 0;
}

int plat_window_alive(plat_hwnd window) {
  std::lock_guard<std::mutex> guard(g_lock);
  return alive_locked(window) ? 1 : 0;
}

plat_hwnd plat_window_for_sdl_id(uint32_t id) {
  std::lock_guard<std::mutex> guard(g_lock);
  for (plat_window* w : g_windows)
    if (w->sdl_id == id) return w;
  return nullptr;
}

// The lock covers only the lookup, so the caller must make sure the window is not destroyed while
// it uses the returned pointer.
SDL_Window* plat_window_sdl(plat_hwnd window) {
  std::lock_guard<std::mutex> guard(g_lock);
  return alive_locked(window) ? window->sdl : nullptr;
}

plat_icon plat_application_icon() { return &g_application_icon_token; }
plat_cursor plat_arrow_cursor() { return &g_arrow_cursor_token; }

int plat_register_class(const plat_window_class* window_class) {
  if (!window_class || !window_class->class_name || !window_class->class_name[0] || !window_class->procedure) {
    plat_set_error(ERROR_CODE_INVALID_PARAMETER, nullptr);
    return 0;
  }
  std::lock_guard<std::mutex> guard(g_lock);
  if (find_class(window_class->class_name)) {
    plat_set_error(ERROR_CODE_CLASS_EXISTS, nullptr);
    return 0;
  }
  registered_class c{window_class->class_name, *window_class};
  g_classes.push_back(c);
  // Until this line the stored copy still points at the caller's string, which need not outlive
  // the call.
  g_classes.back().info.class_name = nullptr;   // the copy owns its name in `name`
  return 1;
}

// Looks up the class, starts video if needed, makes a hidden SDL window, lists it, and lets the
// procedure accept it through MSG_CREATE before it may be shown.
plat_hwnd plat_create_window(const char* class_name, const char* title, uint32_t style,
                             int x, int y, int width, int height, void* menu, void* instance) {
  (void)menu;
  (void)instance;
  // Copied out under the lock because the entry `c` points to may move once the lock is released.
  plat_wndproc procedure = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    registered_class* c = class_name ? find_class(class_name) : nullptr;
    if (!c) {
      plat_set_error(ERROR_CODE_NO_WINDOW_CLASS, nullptr);
      return nullptr;
    }
    procedure = c->info.procedure;
  }
  if (!plat_video_init()) return nullptr;

  // Hidden at first, so a window that its procedure refuses does not flash up.
  uint32_t flags = SDL_WINDOW_HIDDEN;
  if (style & WINDOW_STYLE_POPUP) flags |= SDL_WINDOW_BORDERLESS;
  if (x == DEFAULT_POSITION) x = SDL_WINDOWPOS_UNDEFINED;
  if (y == DEFAULT_POSITION) y = SDL_WINDOWPOS_UNDEFINED;
  SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, std::max(width, 1), std::max(height, 1), flags);
  if (!sdl) {
    plat_set_error(ERROR_CODE_GENERAL_FAILURE, SDL_GetError());
    return nullptr;
  }

  // The window is tied to the queue of the thread that creates it, and records the clamped size: a
  // request of 0 x 480 is kept as 1 x 480.
  plat_window* window = new plat_window{
      sdl, SDL_GetWindowID(sdl), procedure, style, plat_thread_queue(), 0, std::max(width, 1), std::max(height, 1)};
  {
    // Listed before MSG_CREATE is sent, so that the procedure can already use the handle with
    // functions that check for a live window.
    std::lock_guard<std::mutex> guard(g_lock);
    g_windows.push_back(window);
  }
  // A procedure that answers -1 to MSG_CREATE refuses the window.
  if (plat_send_message(window, MSG_CREATE, 0, 0) == -1) {
    // The refused window takes the normal way out, so its procedure also receives MSG_DESTROY.
    plat_destroy_window(window);
    return nullptr;
  }
  if (style & WINDOW_STYLE_VISIBLE) plat_show_window(window, SHOW_NORMAL);
  return window;
}

// Works in two locked steps with the message between them: mark the window, tell the procedure,
// then unlist and free it. Dead and null handles are ignored.
void plat_destroy_window(plat_hwnd window) {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (!alive_locked(window) || window->destroying) return;
    // Set under the same lock as the test above, so only one call gets past it, even if the
    // procedure destroys the window again from within MSG_DESTROY.
    window->destroying = 1;
  }
  // Sent without the lock and while the window is still listed, so the procedure can still use the
  // handle.
  plat_send_message(window, MSG_DESTROY, 0, 0);
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // The find cannot miss: only the call that set `destroying` removes the entry. From here on
    // lookups treat the handle as dead.
    g_windows.erase(std::find(g_windows.begin(), g_windows.end(), window));
  }
  // Comes before the delete, so that no queued message is left holding a handle to freed memory.
  plat_discard_window_messages(window);
  SDL_DestroyWindow(window->sdl);
  delete window;
}

void plat_show_window(plat_hwnd window, int show_command) {
  SDL_Window* sdl = plat_window_sdl(window);
  if (!sdl) return;
  if (show_command == SHOW_HIDE) {
    SDL_HideWindow(sdl);
  } else {
    // Every command other than SHOW_HIDE ends here, SHOW_DEFAULT included.
    SDL_ShowWindow(sdl);
    SDL_RaiseWindow(sdl);
  }
}

void plat_update_window(plat_hwnd window) {
  // Nothing is painted by the system: the display code presents the window's contents.
  (void)window;
}

void plat_set_window_title(plat_hwnd window, const char* title) {
  if (SDL_Window* sdl = plat_window_sdl(window)) SDL_SetWindowTitle(sdl, title ? title : "");
}

int plat_set_window_pos(plat_hwnd window, int x, int y, int width, int height, uint32_t flags) {
  SDL_Window* sdl = plat_window_sdl(window);
  if (!sdl) {
    plat_set_error(ERROR_CODE_INVALID_HANDLE, nullptr);
    return 0;
  }
  // The two flags are negative: with neither set the window is both moved and sized.
  // WINDOW_POS_NOZORDER is not consulted, as stacking is not changed here.
  if (!(flags & WINDOW_POS_NOMOVE)) SDL_SetWindowPosition(sdl, x, y);
  if (!(flags & WINDOW_POS_NOSIZE)) plat_window_resize(window, width, height);
  return 1;
}

void plat_window_resize(plat_hwnd window, int width, int height) {
  SDL_Window* sdl = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (!alive_locked(window)) return;
    window->width = std::max(width, 1);
    window->height = std::max(height, 1);
    sdl = window->sdl;
  }
  // Called after the lock is released, so anything that needs g_lock during the resize is not held
  // up.
  SDL_SetWindowSize(sdl, std::max(width, 1), std::max(height, 1));
}

void plat_window_given_size(plat_hwnd window, int* width, int* height) {
  std::lock_guard<std::mutex> guard(g_lock);
  const bool alive = alive_locked(window);
  if (width) *width = alive ? window->width : 0;
  if (height) *height = alive ? window->height : 0;
}

void plat_window_test_system_resize(plat_hwnd window, int width, int height) {
  // Leaves `width` and `height` untouched, so plat_window_given_size still reports the program's
  // size, as after a resize by the window manager.
  if (SDL_Window* sdl = plat_window_sdl(window)) SDL_SetWindowSize(sdl, std::max(width, 1), std::max(height, 1));
}

void plat_get_window_size(plat_hwnd window, int* width, int* height) {
  int w = 0, h = 0;
  if (SDL_Window* sdl = plat_window_sdl(window)) SDL_GetWindowSize(sdl, &w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

int plat_set_window_fullscreen(plat_hwnd window, int fullscreen) {
  SDL_Window* sdl = plat_window_sdl(window);
  if (!sdl) return 0;
  if (!fullscreen) return SDL_SetWindowFullscreen(sdl, 0) == 0 ? 1 : 0;
  // Ask for a display mode of the window's size; fall back to covering the desktop.
  SDL_DisplayMode mode{};
  // Only width and height are filled in; format and refresh rate stay zero, which leaves their
  // choice to SDL.
  SDL_GetWindowSize(sdl, &mode.w, &mode.h);
  SDL_SetWindowDisplayMode(sdl, &mode);
  if (SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) == 0) return 1;
  return SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 ? 1 : 0;
}

plat_cursor plat_set_cursor(plat_cursor cursor) {
  std::lock_guard<std::mutex> guard(g_lock);
  plat_cursor previous = g_cursor;
  g_cursor = cursor;
  apply_cursor_locked();
  return previous;
}

int plat_show_cursor(int show) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Calls nest: from 0, two hides give -2, and it takes two shows to return to 0 and make the
  // cursor visible again.
  g_cursor_count += show ? 1 : -1;
  apply_cursor_locked();
  return g_cursor_count;
}

int plat_clip_cursor(const plat_rect* rect) {
  SDL_Window* sdl = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // The confinement goes to the oldest live window. With no window there is nothing to confine,
    // and the call still reports success.
    if (!g_windows.empty()) sdl = g_windows.front()->sdl;
  }
  if (!sdl) return 1;
  if (!rect) {
    SDL_SetWindowMouseRect(sdl, nullptr);
    return 1;
  }
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(sdl, &wx, &wy);
  // SDL wants the area relative to the window. With the window at x 60, a rectangle from 100 to
  // 740 becomes left 40, width 640. An empty rectangle becomes one pixel wide or high.
  const SDL_Rect area{rect->left - wx, rect->top - wy, std::max(rect->right - rect->left, 1),
                      std::max(rect->bottom - rect->top, 1)};
  // Held only while the window has the focus; unsupported by some drivers (the cursor
  // then stays free).
  SDL_SetWindowMouseRect(sdl, &area);
  return 1;
}

uint32_t plat_double_click_time() { return 500; }

int plat_headless() {
  // The variable only has to exist; its value is not looked at.
  if (std::getenv("CI")) return 1;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && strcasecmp(driver, "dummy") == 0) return 1;
  }
  // Before video starts there is no current driver to ask, so the requested one decides.
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  return wanted && strcasecmp(wanted, "dummy") == 0 ? 1 : 0;
}
