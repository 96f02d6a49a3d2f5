// Inside the platform layer: the SDL window behind a plat_hwnd, SDL start-up, and
// the input records that SDL events become before they are turned into messages.
#pragma once
#include <cstdint>
#include <memory>
#include "platform/display/window.h"

struct SDL_Window;
struct plat_message_queue;

// One top-level window: its SDL window, procedure and the queue of the thread that made it.
struct plat_window {
  SDL_Window* sdl;
  uint32_t sdl_id;
  plat_wndproc procedure;
  uint32_t style;
  std::shared_ptr<plat_message_queue> queue;
  int destroying;   // set while MSG_DESTROY runs, so a second destroy does nothing
  // The size the program last gave the window; the window manager may grant another.
  int width, height;
};

// The SDL window of a live window; null for null or destroyed windows.
SDL_Window* plat_window_sdl(plat_hwnd window);
// Starts SDL's video subsystem once (signals keep their default handlers). 1 when it runs.
int plat_video_init();
// 1 on the thread that runs SDL video, the only one that may pump SDL's events.
int plat_is_video_thread();
// 1 while the window exists (between creation and the end of its destruction).
int plat_window_alive(plat_hwnd window);
// Sizes a live window as the program asks and remembers that size.
void plat_window_resize(plat_hwnd window, int width, int height);
// The size the program last gave a live window (0 x 0 for none).
void plat_window_given_size(plat_hwnd window, int* width, int* height);
// The live window of an SDL window id; null when none.
plat_hwnd plat_window_for_sdl_id(uint32_t id);
// The message queue of the calling thread (made on first use).
std::shared_ptr<plat_message_queue> plat_thread_queue();
// Drops the messages still queued for a window that is being destroyed.
void plat_discard_window_messages(plat_hwnd window);

// One input happening, as SDL reports it, in the platform's own terms.
enum plat_input_kind : int {
  INPUT_FOCUS,    // pressed: 1 gained, 0 lost
  INPUT_CLOSE,    // the user asked to close the window
  INPUT_MOTION,   // x, y
  INPUT_BUTTON,   // button, pressed, x, y
  INPUT_WHEEL,    // wheel notches (positive away from the user), x, y
  INPUT_KEY,      // scancode (SDL), pressed, repeat
};
enum : uint32_t { INPUT_MOD_SHIFT = 1, INPUT_MOD_CONTROL = 2, INPUT_MOD_ALT = 4 };
enum : int { INPUT_BUTTON_LEFT = 1, INPUT_BUTTON_MIDDLE = 2, INPUT_BUTTON_RIGHT = 3 };

struct plat_input_event {
  plat_input_kind kind;
  plat_hwnd window;
  int x, y;
  int button;
  int pressed;
  int repeat;
  int wheel;
  int scancode;
  uint32_t buttons;     // MOUSE_FLAG_LBUTTON / RBUTTON / MBUTTON held after the event
  uint32_t modifiers;   // INPUT_MOD_* held
};

// Turns one input into the messages it makes (queued for the window's thread; a
// mouse move first sends MSG_SETCURSOR). SDL events take this road; tests feed it directly.
void plat_input_to_messages(const plat_input_event* input);
