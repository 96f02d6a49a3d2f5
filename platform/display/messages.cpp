// The per-thread message queue: SDL events become window messages, which are peeked, got,
// translated into characters and dispatched to window procedures.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/system/clock.h"
#include "platform/display/virtual_keys.h"
#include "platform/display/window.h"
#include "platform/display/window_internal.h"

// Turns SDL events into window messages and delivers them from per-thread queues. The video thread
// polls SDL, converts each event into an input record and posts the result to the queue of the
// window it belongs to; other threads can post there too, under the queue's lock. Key state
// belongs to the thread that takes the messages and changes only as they are removed, so
// translation sees the keys as they were at that message, not as they are now. Pointer position
// and buttons are shared by all threads behind a separate lock.
struct plat_message_queue {
  std::mutex lock;
  std::condition_variable ready;
  std::deque<plat_msg> messages;
};

namespace {

// Key state of this thread, updated as key messages leave the queue: bit 0x80 down,
// bit 0x01 toggled (caps lock).
thread_local uint8_t t_keys[256];
thread_local bool t_caps_seeded = false;
// Made on first use by own_queue. Shared ownership lets another holder keep the queue alive after
// this thread has ended.
thread_local std::shared_ptr<plat_message_queue> t_queue;

// Last pointer position and buttons seen in input (window pixels).
std::mutex g_pointer_lock;
int g_pointer_x = 0, g_pointer_y = 0;
// Held buttons as MOUSE_FLAG bits, guarded by g_pointer_lock. Motion and button input write it;
// wheel events read it.
uint32_t g_buttons = 0;

constexpr plat_lparam HIT_CLIENT = 1;
constexpr uint32_t KEY_REPEAT_COUNT = 1;
constexpr uint32_t KEY_EXTENDED_BIT = 1u << 24;
constexpr uint32_t KEY_ALT_CONTEXT_BIT = 1u << 29;
constexpr uint32_t KEY_PREVIOUS_DOWN_BIT = 1u << 30;
constexpr uint32_t KEY_RELEASED_BIT = 1u << 31;
constexpr int WHEEL_NOTCH = 120;

plat_message_queue& own_queue() {
  if (!t_queue) t_queue = std::make_shared<plat_message_queue>();
  return *t_queue;
}

void push_message(plat_message_queue& queue, const plat_msg& msg, bool front = false) {
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    if (front) queue.messages.push_front(msg);
    else queue.messages.push_back(msg);
  }
  // Notified after the lock is released, so a woken waiter does not block on it straight away.
  queue.ready.notify_all();
}

// Stamps the time and pointer position of the moment the message is made, not of when it is taken.
// It locks g_pointer_lock, which is not recursive, so a caller must not hold that lock.
plat_msg make_message(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam) {
  plat_msg msg{};
  msg.window = window;
  msg.message = message;
  msg.wparam = wparam;
  msg.lparam = lparam;
  msg.time = plat_tick_count();
  std::lock_guard<std::mutex> guard(g_pointer_lock);
  msg.x = g_pointer_x;
  msg.y = g_pointer_y;
  return msg;
}

// Queues a message for a live window's thread; 0 when the window is gone.
int post_to_window(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam) {
  if (!plat_window_alive(window) || !window->queue) return 0;
  push_message(*window->queue, make_message(window, message, wparam, lparam));
  return 1;
}

// Mouse-message wParam: buttons held and the shift and control keys.
plat_wparam mouse_flags(uint32_t buttons, uint32_t modifiers) {
  // Button bits already have the message's layout; the mask keeps stray bits from passing as shift
  // or control.
  uint32_t flags = buttons & (MOUSE_FLAG_LBUTTON | MOUSE_FLAG_RBUTTON | MOUSE_FLAG_MBUTTON);
  if (modifiers & INPUT_MOD_SHIFT) flags |= MOUSE_FLAG_SHIFT;
  if (modifiers & INPUT_MOD_CONTROL) flags |= MOUSE_FLAG_CONTROL;
  return flags;
}

uint32_t button_message(int button, int pressed) {
  switch (button) {
    case INPUT_BUTTON_LEFT: return pressed ? MSG_LBUTTONDOWN : MSG_LBUTTONUP;
    case INPUT_BUTTON_RIGHT: return pressed ? MSG_RBUTTONDOWN : MSG_RBUTTONUP;
    case INPUT_BUTTON_MIDDLE: return pressed ? MSG_MBUTTONDOWN : MSG_MBUTTONUP;
    // The caller posts nothing for MSG_NULL.
    default: return MSG_NULL;
  }
}

// Key-message lParam: repeat count, scan code, extended flag, alt context, previous state, transition.
plat_lparam key_lparam(int scancode, int pressed, int repeat, bool alt) {
  int extended = 0;
  const int scan = plat_scan_from_sdl_scancode(scancode, &extended);
  // Right control (scan 0x1D, extended) pressed without alt gives 0x011D0001; its release adds
  // bits 30 and 31, giving 0xC11D0001. sided_key reads the scan code and bit 24 back out.
  uint32_t bits = KEY_REPEAT_COUNT | (uint32_t)(scan & 0xFF) << 16;
  if (extended) bits |= KEY_EXTENDED_BIT;
  if (alt) bits |= KEY_ALT_CONTEXT_BIT;
  if (!pressed) bits |= KEY_PREVIOUS_DOWN_BIT | KEY_RELEASED_BIT;
  else if (repeat) bits |= KEY_PREVIOUS_DOWN_BIT;
  return (plat_lparam)bits;
}

// SDL's combined masks cover both sides, so either shift, control or alt key sets the bit.
uint32_t modifiers_of(uint16_t sdl_mod) {
  uint32_t m = 0;
  if (sdl_mod & KMOD_SHIFT) m |= INPUT_MOD_SHIFT;
  if (sdl_mod & KMOD_CTRL) m |= INPUT_MOD_CONTROL;
  if (sdl_mod & KMOD_ALT) m |= INPUT_MOD_ALT;
  return m;
}

uint32_t sdl_buttons(uint32_t state) {
  uint32_t b = 0;
  if (state & SDL_BUTTON_LMASK) b |= MOUSE_FLAG_LBUTTON;
  if (state & SDL_BUTTON_RMASK) b |= MOUSE_FLAG_RBUTTON;
  if (state & SDL_BUTTON_MMASK) b |= MOUSE_FLAG_MBUTTON;
  return b;
}

int input_button(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return INPUT_BUTTON_LEFT;
    case SDL_BUTTON_MIDDLE: return INPUT_BUTTON_MIDDLE;
    case SDL_BUTTON_RIGHT: return INPUT_BUTTON_RIGHT;
    // Extra buttons give 0, which makes input_from_sdl drop the event.
    default: return 0;
  }
}

uint32_t button_flag(int button) {
  switch (button) {
    case INPUT_BUTTON_LEFT: return MOUSE_FLAG_LBUTTON;
    case INPUT_BUTTON_MIDDLE: return MOUSE_FLAG_MBUTTON;
    case INPUT_BUTTON_RIGHT: return MOUSE_FLAG_RBUTTON;
    default: return 0;
  }
}

// One SDL event into the platform's input record; false for events that make no message.
bool input_from_sdl(const SDL_Event& e, plat_input_event& in) {
  in = plat_input_event{};
  switch (e.type) {
    case SDL_WINDOWEVENT:
      in.window = plat_window_for_sdl_id(e.window.windowID);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        in.kind = INPUT_FOCUS;
        in.pressed = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        in.kind = INPUT_CLOSE;
        return true;
      }
      // Other window events, such as moves and resizes, make no message here.
      return false;
    case SDL_MOUSEMOTION:
      in.kind = INPUT_MOTION;
      in.window = plat_window_for_sdl_id(e.motion.windowID);
      in.x = e.motion.x;
      in.y = e.motion.y;
      in.buttons = sdl_buttons(e.motion.state);
      in.modifiers = modifiers_of(SDL_GetModState());
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      in.kind = INPUT_BUTTON;
      in.window = plat_window_for_sdl_id(e.button.windowID);
      in.button = input_button(e.button.button);
      in.pressed = e.type == SDL_MOUSEBUTTONDOWN;
      in.x = e.button.x;
      in.y = e.button.y;
      std::lock_guard<std::mutex> guard(g_pointer_lock);
      // The event names only the button that changed, so the held set is worked out from the last
      // known one: with left held, pressing right gives left and right, and releasing left then
      // leaves right. g_buttons itself is stored later, in plat_input_to_messages, after this
      // guard is gone.
      in.buttons = in.pressed ? g_buttons | button_flag(in.button) : g_buttons & ~button_flag(in.button);
      in.modifiers = modifiers_of(SDL_GetModState());
      return in.button != 0;
    }
    case SDL_MOUSEWHEEL: {
      in.kind = INPUT_WHEEL;
      in.window = plat_window_for_sdl_id(e.wheel.windowID);
      // SDL negates the amounts when the direction is flipped; negating again gives the same sign
      // for both settings.
      in.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      std::lock_guard<std::mutex> guard(g_pointer_lock);
      // The position comes from the last motion or button input.
      in.x = g_pointer_x;
      in.y = g_pointer_y;
      in.buttons = g_buttons;
      in.modifiers = modifiers_of(SDL_GetModState());
      // A purely horizontal scroll has y 0 and makes no message.
      return in.wheel != 0;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      in.kind = INPUT_KEY;
      in.window = plat_window_for_sdl_id(e.key.windowID);
      in.scancode = e.key.keysym.scancode;
      in.pressed = e.type == SDL_KEYDOWN;
      in.repeat = e.key.repeat;
      in.modifiers = modifiers_of(e.key.keysym.mod);
      return true;
    default:
      return false;
  }
}

// SDL wants its events pumped on the thread that set up video, so other threads rely on their
// queue alone.
bool is_sdl_thread() { return plat_is_video_thread() != 0; }

void convert_sdl_event(const SDL_Event& e) {
  plat_input_event in;
  // Events whose SDL window id maps to no platform window are dropped.
  if (input_from_sdl(e, in) && in.window) plat_input_to_messages(&in);
}

// Moves every waiting SDL event into the message queues.
void pump_sdl_events() {
  if (!is_sdl_thread()) return;
  if (!t_caps_seeded) {
    // Caps lock may be on before the first key message arrives, so its starting state is read from
    // SDL once per thread. From then on note_key_state flips it.
    t_caps_seeded = true;
    if (SDL_GetModState() & KMOD_CAPS) t_keys[KEY_CAPS_LOCK] |= 0x01;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) convert_sdl_event(e);
}

// The left/right variant of a generic shift, control or alt key message.
int sided_key(int vk, plat_lparam lparam) {
  // The shift keys differ by scan code (0x2A left, 0x36 right) and are not extended; control and
  // alt share one scan code per pair and differ only in the extended bit 24.
  const bool right = vk == KEY_SHIFT ? ((lparam >> 16) & 0xFF) == 0x36 : ((lparam >> 24) & 1) != 0;
  switch (vk) {
    case KEY_SHIFT: return right ? KEY_RIGHT_SHIFT : KEY_LEFT_SHIFT;
    case KEY_CONTROL: return right ? KEY_RIGHT_CONTROL : KEY_LEFT_CONTROL;
    case KEY_ALT: return right ? KEY_RIGHT_ALT : KEY_LEFT_ALT;
    default: return vk;
  }
}

// Updates the thread's key state for a message leaving the queue.
void note_key_state(const plat_msg& msg) {
  const int vk = (int)(msg.wparam & 0xFF);
  switch (msg.message) {
    case MSG_KEYDOWN:
    case MSG_SYSKEYDOWN:
      // Only the first press toggles: auto-repeat carries the previous-down bit and would
      // otherwise flip caps lock again and again.
      if (vk == KEY_CAPS_LOCK && !(msg.lparam & KEY_PREVIOUS_DOWN_BIT)) t_keys[vk] ^= 0x01;
      t_keys[vk] |= 0x80;
      // Marks the sided key as well as the generic one. For keys without sides both writes hit the
      // same entry.
      t_keys[sided_key(vk, msg.lparam)] |= 0x80;
      break;
    case MSG_KEYUP:
    case MSG_SYSKEYUP:
      t_keys[vk] &= 0x7F;
      t_keys[sided_key(vk, msg.lparam)] &= 0x7F;
      break;
    // The mask keeps bit 0, so the caps lock toggle survives the loss of focus.
    case MSG_KILLFOCUS:
      // Releases that happen elsewhere never reach us.
      for (uint8_t& k : t_keys) k &= 0x7F;
      break;
    default:
      break;
  }
}

bool key_down(int vk) { return (t_keys[vk] & 0x80) != 0; }

// Takes the first waiting message; false when there is none.
bool take_message(plat_message_queue& queue, plat_msg* msg, bool remove) {
  plat_msg first;
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    if (queue.messages.empty()) return false;
    first = queue.messages.front();
    if (remove) queue.messages.pop_front();
  }
  // A peek that leaves the message in place must not touch the key state, or one caps lock press
  // would toggle it twice. This runs outside the lock because t_keys belongs to this thread.
  if (remove) note_key_state(first);
  if (msg) *msg = first;
  return true;
}

}  // namespace

std::shared_ptr<plat_message_queue> plat_thread_queue() {
  // Makes sure the queue exists, so the returned pointer is not null.
  own_queue();
  return t_queue;
}

void plat_discard_window_messages(plat_hwnd window) {
  if (!window || !window->queue) return;
  std::lock_guard<std::mutex> guard(window->queue->lock);
  std::deque<plat_msg>& messages = window->queue->messages;
  // Erasing invalidates deque iterators, so the walk goes on from the one that erase returns.
  // Messages without a window, such as MSG_QUIT, stay queued.
  for (auto it = messages.begin(); it != messages.end();)
    it = it->window == window ? messages.erase(it) : it + 1;
}

void plat_input_to_messages(const plat_input_event* in) {
  if (!in || !plat_window_alive(in->window)) return;
  plat_hwnd window = in->window;
  switch (in->kind) {
    case INPUT_FOCUS:
      post_to_window(window, MSG_ACTIVATEAPP, in->pressed ? 1 : 0, 0);
      // Queued behind earlier keys, so the key state is cleared only when MSG_KILLFOCUS is taken
      // in its turn.
      post_to_window(window, in->pressed ? MSG_SETFOCUS : MSG_KILLFOCUS, 0, 0);
      break;
    case INPUT_CLOSE:
      post_to_window(window, MSG_CLOSE, 0, 0);
      break;
    case INPUT_MOTION: {
      {
        // The lock must end before the calls below: make_message takes it again, and the window
        // procedure may ask for the cursor position.
        std::lock_guard<std::mutex> guard(g_pointer_lock);
        g_pointer_x = in->x;
        g_pointer_y = in->y;
        g_buttons = in->buttons;
      }
      // Sent and not queued, so the window procedure runs during the pump, before the move is
      // queued. The low word holds the hit code, the high word the mouse message.
      plat_send_message(window, MSG_SETCURSOR, (plat_wparam)window, HIT_CLIENT | (plat_lparam)MSG_MOUSEMOVE << 16);
      post_to_window(window, MSG_MOUSEMOVE, mouse_flags(in->buttons, in->modifiers), plat_pack_point(in->x, in->y));
      break;
    }
    case INPUT_BUTTON: {
      const uint32_t message = button_message(in->button, in->pressed);
      if (message == MSG_NULL) break;
      {
        std::lock_guard<std::mutex> guard(g_pointer_lock);
        // Stored before posting, so that make_message stamps the message with the position of this
        // click.
        g_pointer_x = in->x;
        g_pointer_y = in->y;
        g_buttons = in->buttons;
      }
      post_to_window(window, message, mouse_flags(in->buttons, in->modifiers), plat_pack_point(in->x, in->y));
      break;
    }
    case INPUT_WHEEL: {
      // Going through 16 bits stops a negative value from spreading beyond the high word: one
      // notch back is -120, which becomes 0xFF88.
      const uint32_t delta = (uint16_t)(int16_t)(in->wheel * WHEEL_NOTCH);
      post_to_window(window, MSG_MOUSEWHEEL, mouse_flags(in->buttons, in->modifiers) | (plat_wparam)delta << 16,
                     plat_pack_point(in->x, in->y));
      break;
    }
    case INPUT_KEY: {
      const int vk = plat_vk_from_sdl_scancode(in->scancode);
      // Keys outside the key table make no message.
      if (vk == 0) break;
      const bool alt = (in->modifiers & INPUT_MOD_ALT) != 0;
      // With alt held, presses and releases both use the sys variants; plat_translate_message
      // takes alt from the message kind.
      const uint32_t message = in->pressed ? (alt ? MSG_SYSKEYDOWN : MSG_KEYDOWN) : (alt ? MSG_SYSKEYUP : MSG_KEYUP);
      post_to_window(window, message, (plat_wparam)vk, key_lparam(in->scancode, in->pressed, in->repeat, alt));
      break;
    }
  }
}

// Pumps first, so input that has just arrived can be returned by this same call. It does not wait
// when the queue is empty.
int plat_peek_message(plat_msg* msg, int remove) {
  pump_sdl_events();
  return take_message(own_queue(), msg, remove != 0) ? 1 : 0;
}

int plat_get_message(plat_msg* msg) {
  plat_message_queue& queue = own_queue();
  plat_msg got;
  for (;;) {
    pump_sdl_events();
    if (take_message(queue, &got, true)) break;
    if (is_sdl_thread()) {
      // Wake for SDL events; messages posted by other threads are seen within the timeout.
      SDL_Event e;
      // The wait takes the event out of SDL's queue, so it has to be converted here or it would be
      // lost.
      if (SDL_WaitEventTimeout(&e, 10)) convert_sdl_event(e);
    } else {
      std::unique_lock<std::mutex> guard(queue.lock);
      // The condition is tested before sleeping, so a post that came in since take_message is not
      // slept through.
      queue.ready.wait_for(guard, std::chrono::milliseconds(100), [&] { return !queue.messages.empty(); });
    }
  }
  if (msg) *msg = got;
  // The quit message is still copied out, so the caller can read the exit code from wparam.
  return got.message == MSG_QUIT ? 0 : 1;
}

int plat_wait_message(uint32_t timeout_ms) {
  plat_message_queue& queue = own_queue();
  const uint32_t start = plat_time_ms();
  for (;;) {
    pump_sdl_events();
    // Only looks: the message stays queued for a later peek or get.
    if (take_message(queue, nullptr, false)) return 1;
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const uint32_t spent = plat_time_ms() - start;
    // A timeout of 0 pumps and looks once, then returns. A timeout of 25 waits in slices of at
    // most 10, 10 and 5 ms.
    if (spent >= timeout_ms) return 0;
    // Slices as in get: posts of other threads are seen within one.
    const uint32_t slice = std::min<uint32_t>(timeout_ms - spent, 10);
    if (is_sdl_thread() && !plat_headless()) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, int(slice))) convert_sdl_event(e);
    } else {
      // Without a display no input arrives: a plain sleep that a post ends early.
      std::unique_lock<std::mutex> guard(queue.lock);
      queue.ready.wait_for(guard, std::chrono::milliseconds(slice), [&] { return !queue.messages.empty(); });
    }
  }
}

int plat_translate_message(const plat_msg* msg) {
  if (!msg || (msg->message != MSG_KEYDOWN && msg->message != MSG_SYSKEYDOWN)) return 0;
  const int vk = (int)(msg->wparam & 0xFF);
  // The key state is that of the last message removed, so translate a message before taking the
  // next one.
  const bool control = key_down(KEY_CONTROL);
  const bool alt = msg->message == MSG_SYSKEYDOWN;
  int ch = plat_char_from_vk(vk, key_down(KEY_SHIFT), t_keys[KEY_CAPS_LOCK] & 0x01);
  // Control turns a letter into its place in the alphabet: control and C give 3. Other keys, or
  // alt held as well, give no character.
  if (control) ch = (!alt && vk >= KEY_A && vk <= KEY_Z) ? vk - KEY_A + 1 : 0;
  if (ch == 0) return 0;
  // The character comes right after its key-down, ahead of later input.
  plat_msg out = make_message(msg->window, alt ? MSG_SYSCHAR : MSG_CHAR, (plat_wparam)ch, msg->lparam);
  push_message(own_queue(), out, true);
  return 1;
}

plat_lresult plat_dispatch_message(const plat_msg* msg) {
  // Messages without a window, such as MSG_QUIT, reach no procedure.
  if (!msg || !msg->window) return 0;
  return plat_send_message(msg->window, msg->message, msg->wparam, msg->lparam);
}

// Calls the procedure directly on the calling thread, past the queue, and so without updating the
// key state.
plat_lresult plat_send_message(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam) {
  if (!plat_window_alive(window) || !window->procedure) return 0;
  return window->procedure(window, message, wparam, lparam);
}

int plat_post_message(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam) {
  // Without a window the message goes to the calling thread's own queue; plat_dispatch_message
  // will ignore it.
  if (!window) {
    push_message(own_queue(), make_message(nullptr, message, wparam, lparam));
    return 1;
  }
  return post_to_window(window, message, wparam, lparam);
}

void plat_post_quit_message(int exit_code) {
  // Goes to the back of the queue, so messages already waiting are handled before the loop ends.
  push_message(own_queue(), make_message(nullptr, MSG_QUIT, (plat_wparam)(intptr_t)exit_code, 0));
}

plat_lresult plat_def_window_proc(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam) {
  (void)wparam;
  (void)lparam;
  // Closing is the one default action: a procedure that handles MSG_CLOSE itself and does not pass
  // it on keeps its window.
  if (message == MSG_CLOSE) plat_destroy_window(window);
  return 0;
}

// Reports the last position seen in input, in window pixels, without asking SDL; it is 0, 0 before
// any input. Either pointer may be null.
void plat_get_cursor_pos(int* x, int* y) {
  std::lock_guard<std::mutex> guard(g_pointer_lock);
  if (x) *x = g_pointer_x;
  if (y) *y = g_pointer_y;
}
