// The window manager: the z-ordered window and overlay lists, the focus window, the
// stacking rules that route mouse, key and control events, edge scrolling and hints.
#pragma once
#include <cstdint>
#include "engine/maths/dirty_grid.h"
#include "interface/overlays/overlay.h"
#include "interface/windows/window.h"

struct INPUT_EVENT;

// The toolkit's global state (one instance). Both lists run from the bottom (lowest
// z) to the top through the above links; of equal z the later shown lies above.
struct WINDOW_MANAGER {
  WINDOW* top_window;
  WINDOW* bottom_window;
  OVERLAY* top_overlay;
  OVERLAY* bottom_overlay;
  WINDOW* focus;                  // the focus window or null
  int32_t redraw_all_windows;     // the next screen frame calls every window's redraw_all
  int32_t field_redraw_request;   // the next screen frame redraws the map view
  int32_t restore_pending;        // the launcher's window was inactive during a screen frame
  int32_t clip_nesting;           // cursor clips taken by windows
  int32_t edge_scroll_speed;      // settings 65 and 66, 32 by default
  int32_t key_scroll_speed;
  int32_t scroll_direction;       // 0 none, 1..8 the direction of the running edge scroll
  int32_t screen_width, screen_height;
  DIRTY_GRID screen_grid;         // the frame layer and what reaches the display
  DIRTY_GRID window_grid;         // the windows' own surfaces
};

extern WINDOW_MANAGER g_window_manager;

// The pointer closer than this to a screen edge scrolls the field.
constexpr int EDGE_SCROLL_BORDER = 9;

// Sets the window's z and links it above every window of lower or equal z. A modal
// window takes the focus away. Returns on_shown's result; a window that is already
// in the list is refused with 0 (asserted in debug builds).
int window_show(WINDOW* window, int32_t z);
// Takes the window out of the list (its focus first, on_hidden while still linked);
// a window not in the list only asks for a field redraw.
void window_hide(WINDOW* window);
// Whether the window is in the list.
bool window_is_shown(const WINDOW* window);
// From the bottom up: the first window whose region has the tag, or null.
WINDOW* window_find_by_id(uint32_t tag);
// From the bottom up: the window of exactly this z, or null.
WINDOW* window_find_by_priority(int32_t z);
// The lowest window whose z is greater than z, or null.
WINDOW* window_find_above(int32_t z);

// The same on the overlay list; overlays never touch the focus, and an overlay is
// unlinked before its on_hidden runs.
int overlay_show(OVERLAY* overlay, int32_t z);
void overlay_hide(OVERLAY* overlay);
bool overlay_is_shown(const OVERLAY* overlay);
OVERLAY* overlay_find_by_priority(int32_t z);
OVERLAY* overlay_find_above(int32_t z);

// Gives the window the focus: 0 when a modal window lies above it. The old focus
// (the same window included) loses it first. A window out of the list is accepted
// when no modal window is shown.
int focus_set(WINDOW* window);
// Takes the focus away when the window holds it.
void focus_drop_if(WINDOW* window);

// Event delivery, once per queued event. A focus window sees every event first and
// is the only one that gets mouse events; a modal window stops every walk below it.
void windows_mouse_event(const INPUT_EVENT* event);
int windows_key(const INPUT_EVENT* event);
int windows_control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value);
// Every window, top down, hears that the field scrolled.
void windows_broadcast(int dx, int dy);
// The cursor wanted at a screen point.
void windows_cursor(int x, int y, CURSOR_REQUEST* request);

// Once per frame: every window and overlay ticks (windows told whether a modal
// window covers them); on a tick or while paused the hint under the cursor goes to
// the hint line; on a tick the screen waves advance.
void windows_update(int ticked);
// Once per frame: scrolls the field when the pointer is near a screen edge or an
// arrow key is held, unless a window holds the cursor clip. The edges count only while
// the pointer is in the launcher's window (pointer_in_window).
void edge_scroll();
// Whether the launcher's window has the mouse focus with the pointer inside it (never
// without a display, where the pointer rests at 0, 0). Tests replace it.
extern int (*g_pointer_in_window)();

// A window's or control's hint answer from a hint text id: 0 answers nothing, a
// positive id the interface text, a negative one a kind-3 record with the callback
// panel_hint_text and the words (0, id, the window's tag, value). 1 when answered.
int hint_from_text_id(const WINDOW* window, int32_t hint_text_id, int32_t value, HINT_RECORD* record);
