// Windows, the per-thread message queue and the mouse cursor, over SDL.
// Message numbers, key codes and parameter packing follow the numbering that the
// module protocol and the key map files use.
#pragma once
#include <cstdint>

struct plat_window;                 // one top-level window
typedef plat_window* plat_hwnd;
typedef uintptr_t plat_wparam;
typedef intptr_t plat_lparam;
typedef intptr_t plat_lresult;

// Window procedure: answers one message sent or dispatched to a window.
typedef plat_lresult (*plat_wndproc)(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam);

// Message numbers.
enum : uint32_t {
  MSG_NULL = 0x0000,
  MSG_CREATE = 0x0001,
  MSG_DESTROY = 0x0002,
  MSG_MOVE = 0x0003,
  MSG_SIZE = 0x0005,
  MSG_ACTIVATE = 0x0006,
  MSG_SETFOCUS = 0x0007,
  MSG_KILLFOCUS = 0x0008,
  MSG_PAINT = 0x000F,
  MSG_CLOSE = 0x0010,
  MSG_QUIT = 0x0012,
  MSG_SHOWWINDOW = 0x0018,
  MSG_ACTIVATEAPP = 0x001C,
  MSG_SETCURSOR = 0x0020,
  MSG_KEYDOWN = 0x0100,
  MSG_KEYUP = 0x0101,
  MSG_CHAR = 0x0102,
  MSG_SYSKEYDOWN = 0x0104,
  MSG_SYSKEYUP = 0x0105,
  MSG_SYSCHAR = 0x0106,
  MSG_MOUSEMOVE = 0x0200,
  MSG_LBUTTONDOWN = 0x0201,
  MSG_LBUTTONUP = 0x0202,
  MSG_LBUTTONDBLCLK = 0x0203,
  MSG_RBUTTONDOWN = 0x0204,
  MSG_RBUTTONUP = 0x0205,
  MSG_RBUTTONDBLCLK = 0x0206,
  MSG_MBUTTONDOWN = 0x0207,
  MSG_MBUTTONUP = 0x0208,
  MSG_MOUSEWHEEL = 0x020A,
  MSG_USER = 0x0400,
};

// Button and modifier flags carried in wParam of mouse messages.
enum : uint32_t {
  MOUSE_FLAG_LBUTTON = 0x0001,
  MOUSE_FLAG_RBUTTON = 0x0002,
  MOUSE_FLAG_SHIFT = 0x0004,
  MOUSE_FLAG_CONTROL = 0x0008,
  MOUSE_FLAG_MBUTTON = 0x0010,
};

// Window styles and show commands.
enum : uint32_t {
  WINDOW_STYLE_POPUP = 0x80000000u,
  WINDOW_STYLE_VISIBLE = 0x10000000u,
};
enum : int { SHOW_HIDE = 0, SHOW_NORMAL = 1, SHOW_DEFAULT = 10 };

// set_window_pos flags.
enum : uint32_t { WINDOW_POS_NOSIZE = 0x0001, WINDOW_POS_NOMOVE = 0x0002, WINDOW_POS_NOZORDER = 0x0004 };

// Stock resources a class may name; handles are opaque.
typedef void* plat_icon;
typedef void* plat_cursor;
plat_icon plat_application_icon();
plat_cursor plat_arrow_cursor();

struct plat_window_class {
  uint32_t style;
  plat_wndproc procedure;
  int32_t class_extra;
  int32_t window_extra;
  void* instance;
  plat_icon icon;
  plat_cursor cursor;
  void* background;
  const char* menu_name;
  const char* class_name;
};

struct plat_rect { int32_t left, top, right, bottom; };

struct plat_msg {
  plat_hwnd window;
  uint32_t message;
  plat_wparam wparam;
  plat_lparam lparam;
  uint32_t time;
  int32_t x, y;
};

// Packs a mouse position the way mouse messages carry it: x | y << 16 (window pixels;
// MSG_MOUSEWHEEL too, whose wParam holds the flags and, in its high word, the signed
// distance, 120 per notch away from the user).
inline plat_lparam plat_pack_point(int x, int y) {
  return (plat_lparam)(((uint32_t)(uint16_t)x) | ((uint32_t)(uint16_t)y << 16));
}
inline int plat_point_x(plat_lparam l) { return (int16_t)(l & 0xFFFF); }
inline int plat_point_y(plat_lparam l) { return (int16_t)((l >> 16) & 0xFFFF); }

// Registers a class by name; 1 on success, 0 when the name is taken or missing.
int plat_register_class(const plat_window_class* window_class);
// Creates a window of a registered class; sends MSG_CREATE. Null on failure.
plat_hwnd plat_create_window(const char* class_name, const char* title, uint32_t style,
                             int x, int y, int width, int height, void* menu, void* instance);
// Destroys the window; sends MSG_DESTROY to its procedure.
void plat_destroy_window(plat_hwnd window);
void plat_show_window(plat_hwnd window, int show_command);
void plat_update_window(plat_hwnd window);
void plat_set_window_title(plat_hwnd window, const char* title);
// Moves and sizes the window (flags as above); 1 on success.
int plat_set_window_pos(plat_hwnd window, int x, int y, int width, int height, uint32_t flags);
void plat_get_window_size(plat_hwnd window, int* width, int* height);
// Makes the window full screen at its size (1) or a normal window (0).
int plat_set_window_fullscreen(plat_hwnd window, int fullscreen);

// Message queue of the calling thread. SDL events are turned into messages when
// the queue is asked.
// Peek: 1 when a message waits (copied to msg; removed only when remove is non-zero).
int plat_peek_message(plat_msg* msg, int remove);
// Get: waits for a message and removes it; returns 0 for MSG_QUIT, else 1.
int plat_get_message(plat_msg* msg);
// Translate: a key-down message queues the character message of its key, if any, in
// front of the queue (US layout; shift, caps lock and control as the thread's key
// state holds them, which follows the key messages taken out of the queue).
int plat_translate_message(const plat_msg* msg);
// Dispatch: calls the target window's procedure and returns its answer.
plat_lresult plat_dispatch_message(const plat_msg* msg);
// Send: calls the window procedure at once (synchronous).
plat_lresult plat_send_message(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam);
// Post: queues a message for the window.
int plat_post_message(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam);
void plat_post_quit_message(int exit_code);
// Default handling of a message the procedure does not answer itself.
plat_lresult plat_def_window_proc(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam);

// Cursor: set (null hides the system cursor over the window), show/hide counter,
// confine to a rectangle of screen pixels (null releases).
plat_cursor plat_set_cursor(plat_cursor cursor);
int plat_show_cursor(int show);
int plat_clip_cursor(const plat_rect* rect);
// Current cursor position in window pixels (the last one input reported).
void plat_get_cursor_pos(int* x, int* y);
// The longest time in ms between the two clicks of a double click.
uint32_t plat_double_click_time();


// Whether the platform runs without a display (dummy video driver or CI).
int plat_headless();
