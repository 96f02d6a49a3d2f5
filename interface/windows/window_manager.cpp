// The window and overlay lists, the focus and the routing of events to windows.
#include "interface/windows/window_manager.h"

#include <cassert>
#include <cmath>

#include "controls/field/field_view.h"
#include "controls/input_pump.h"
#include "engine/input/input.h"
#include "engine/input/interface_texts.h"
#include "engine/input/keyboard.h"
#include "engine/maths/math.h"
#include "engine/module/module_globals.h"
#include "game/game_state.h"
#include "interface/cursor/cursor.h"
#include "controls/panel/hint_line.h"
#include "world/view/screen_waves.h"

// Keeps windows and overlays in two doubly linked lists sorted by z and brings input, cursor and
// hint questions to the right window. The walks for these start at the top window and end at the
// first taker or at a modal window; a focus window is asked before them, and for most questions it
// is the only one asked. A walk reads the below link before it calls a handler, because a handler
// may hide its own window, which nulls its links. The lists, the focus and the scroll direction
// sit in g_window_manager, which the per-frame functions windows_update and edge_scroll share with
// the event functions.
WINDOW_MANAGER g_window_manager;

namespace {

WINDOW_MANAGER& wm = g_window_manager;

// Inserts item directly above the first item from the top whose z <= its own, or at
// the bottom; T is WINDOW or OVERLAY.
template <typename T>
void link_by_z(T* item, T*& top, T*& bottom) {
  // With z 30, 20, 10 from the top, a new 20 stops at the old 20 and goes between 30 and it: the
  // strict comparison puts the newcomer above its equals.
  T* at = top;
  while (at && at->z > item->z) at = at->below;
  if (at) {
    item->below = at;
    item->above = at->above;
    if (at->above) at->above->below = item; else top = item;
    at->above = item;
  } else {
    // Every linked item has a higher z, or the list is empty; in the second case item becomes the
    // top as well.
    item->above = bottom;
    item->below = nullptr;
    if (bottom) bottom->below = item; else top = item;
    bottom = item;
  }
}

template <typename T>
void unlink_item(T* item, T*& top, T*& bottom) {
  // A missing neighbour means the item is that end of the list, so the end pointer moves instead.
  // On an item that is not linked this would clear both ends, so callers test for membership
  // first.
  if (item->above) item->above->below = item->below; else top = item->below;
  if (item->below) item->below->above = item->above; else bottom = item->above;
  item->above = item->below = nullptr;
}

// A lone item has no neighbours either, so only being the top tells it from an unlinked one. This
// relies on unlink_item nulling both links.
template <typename T>
bool linked(const T* item, const T* top) { return item && (item->above || item->below || item == top); }

// z never falls on the way up, so the first larger z proves that no match follows: in 10, 20, 40 a
// search for 30 gives up at 40.
template <typename T>
T* find_by_priority(T* bottom, int32_t z) {
  for (T* item = bottom; item; item = item->above) {
    if (item->z == z) return item;
    if (item->z > z) return nullptr;
  }
  return nullptr;
}

// Equal z does not count: in 10, 20, 20, 40 from the bottom, asking for 20 gives the item at 40.
template <typename T>
T* find_above(T* bottom, int32_t z) {
  for (T* item = bottom; item; item = item->above)
    if (item->z > z) return item;
  return nullptr;
}

// The focus window whose on_capture_lost is running, so that the drop it asks for
// itself (through focus_drop_if) does not call it a second time.
WINDOW* g_losing_focus = nullptr;

// Takes the focus from the focus window: it hears of it while it is still the focus,
// once, and the focus becomes null unless its handler gave the focus elsewhere.
void drop_focus() {
  WINDOW* old = wm.focus;
  if (!old || old == g_losing_focus) return;
  // The outer value is kept because the calls can nest: a handler may give the focus to another
  // window, which then loses it before the first handler has returned.
  WINDOW* outer = g_losing_focus;
  g_losing_focus = old;
  old->on_capture_lost();
  g_losing_focus = outer;
  if (wm.focus == old) wm.focus = nullptr;
}

}  // namespace

bool window_is_shown(const WINDOW* window) { return linked(window, wm.top_window); }

int window_show(WINDOW* window, int32_t z) {
  assert(!window_is_shown(window) && "window shown twice");
  // The assert is gone when NDEBUG is defined, so the test is repeated; linking a window twice
  // would break the chain.
  if (!window || window_is_shown(window)) return 0;
  window->z = z;
  link_by_z(window, wm.top_window, wm.bottom_window);
  // The window is linked before the focus drops, so a handler that tries to hand the focus to a
  // window below this one is refused by focus_set.
  if (window->modal && wm.focus) drop_focus();
  const int result = window->on_shown();
  wm.field_redraw_request = 1;
  return result;
}

void window_hide(WINDOW* window) {
  if (!window_is_shown(window)) {
    wm.field_redraw_request = 1;
    return;
  }
  if (wm.focus == window) drop_focus();
  window->on_hidden();
  // on_hidden may have hidden it already.
  if (window_is_shown(window)) unlink_item(window, wm.top_window, wm.bottom_window);
  wm.field_redraw_request = 1;
}

// A window without a region is passed over even for tag 0, although window_tag gives 0 for it.
WINDOW* window_find_by_id(uint32_t tag) {
  for (WINDOW* w = wm.bottom_window; w; w = w->above)
    if (w->region && w->region->id == tag) return w;
  return nullptr;
}

WINDOW* window_find_by_priority(int32_t z) { return find_by_priority(wm.bottom_window, z); }
WINDOW* window_find_above(int32_t z) { return find_above(wm.bottom_window, z); }

bool overlay_is_shown(const OVERLAY* overlay) { return linked(overlay, wm.top_overlay); }

int overlay_show(OVERLAY* overlay, int32_t z) {
  assert(!overlay_is_shown(overlay) && "overlay shown twice");
  if (!overlay || overlay_is_shown(overlay)) return 0;
  overlay->z = z;
  link_by_z(overlay, wm.top_overlay, wm.bottom_overlay);
  overlay->on_shown();
  wm.field_redraw_request = 1;
  return 1;
}

void overlay_hide(OVERLAY* overlay) {
  if (overlay_is_shown(overlay)) {
    // Unlinking first means that an overlay_hide called from on_hidden finds nothing to do and
    // does not recurse.
    unlink_item(overlay, wm.top_overlay, wm.bottom_overlay);
    overlay->on_hidden();
  }
  wm.field_redraw_request = 1;
}

OVERLAY* overlay_find_by_priority(int32_t z) { return find_by_priority(wm.bottom_overlay, z); }
OVERLAY* overlay_find_above(int32_t z) { return find_above(wm.bottom_overlay, z); }

// The walk ends before it tests the window itself, so a modal window can take the focus. Null
// walks the whole list and is refused while any modal window is shown; focus_drop_if makes no such
// test.
int focus_set(WINDOW* window) {
  for (WINDOW* w = wm.top_window; w && w != window; w = w->below)
    if (w->modal) return 0;
  drop_focus();
  wm.focus = window;
  if (window) window->on_capture();
  return 1;
}

void focus_drop_if(WINDOW* window) {
  if (window && wm.focus == window) drop_focus();
}

void windows_mouse_event(const INPUT_EVENT* event) {
  if (wm.focus) {
    // The region test keeps an event with id 0 from a focus window without a region, whose tag is
    // also 0. An event for another region is dropped.
    if (window_tag(wm.focus) == event->id && wm.focus->region) wm.focus->mouse(event);
    return;
  }
  for (WINDOW* w = wm.top_window; w;) {
    WINDOW* next = w->below;
    if (w->region && w->region->id == event->id) {
      w->mouse(event);
      return;
    }
    // Tested after the match, so a modal window still gets its own mouse events.
    if (w->modal) return;
    w = next;
  }
}

int windows_key(const INPUT_EVENT* event) {
  if (wm.focus) return wm.focus->key(event);
  for (WINDOW* w = wm.top_window; w;) {
    WINDOW* next = w->below;
    // The handler may hide the window or change its modal flag, so what the walk needs afterwards
    // is read before the call.
    const bool modal = w->modal != 0;
    if (w->key(event)) return 1;
    if (modal) return 0;
    w = next;
  }
  return 0;
}

// Unlike keys, control events go on past a focus window that answers 0 and is not modal. The walk
// then starts at the top and can ask that same window a second time.
int windows_control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) {
  if (WINDOW* focus = wm.focus) {
    const bool modal = focus->modal != 0;
    if (focus->control_event(panel_tag, control_id, notification, value)) return 1;
    if (modal) return 0;
  }
  for (WINDOW* w = wm.top_window; w;) {
    WINDOW* next = w->below;
    const bool modal = w->modal != 0;
    if (w->control_event(panel_tag, control_id, notification, value)) return 1;
    if (modal) return 0;
    w = next;
  }
  return 0;
}

void windows_broadcast(int dx, int dy) {
  for (WINDOW* w = wm.top_window; w;) {
    WINDOW* next = w->below;
    w->field_scrolled(dx, dy);
    w = next;
  }
}

void windows_cursor(int x, int y, CURSOR_REQUEST* request) {
  *request = CURSOR_REQUEST{0, 0, 0};
  if (WINDOW* focus = wm.focus) {
    // No rectangle test is made, here or in the walk: x 80 for a window with left 100 arrives as
    // -20, and the window itself has to decline it.
    focus->cursor_at(x - focus->left, y - focus->top, request);
    return;
  }
  // scroll_direction counts from 1 because 0 means none, while the cursor's direction counts from
  // 0.
  if (wm.scroll_direction) {
    *request = CURSOR_REQUEST{1, 0, wm.scroll_direction - 1};
    return;
  }
  for (WINDOW* w = wm.top_window; w;) {
    WINDOW* next = w->below;
    const bool modal = w->modal != 0;
    if (w->cursor_at(x - w->left, y - w->top, request) || modal) return;
    w = next;
  }
}

void windows_update(int ticked) {
  int32_t covered = 0;
  for (WINDOW* w = wm.top_window; w;) {
    WINDOW* next = w->below;
    const int32_t modal = w->modal;
    w->tick(ticked, covered);
    // Added after the tick, so a modal window counts as covered only when another modal window
    // lies above it.
    covered |= modal;
    w = next;
  }
  for (OVERLAY* o = wm.top_overlay; o;) {
    OVERLAY* next = o->below;
    o->tick(ticked);
    o = next;
  }
  if (ticked || g_game.pause_flags) {
    HINT_RECORD record{};
    int32_t x = 0, y = 0;
    cursor_position(&x, &y);
    if (WINDOW* focus = wm.focus) {
      focus->hint_at(x - focus->left, y - focus->top, &record);
    } else {
      for (WINDOW* w = wm.top_window; w;) {
        WINDOW* next = w->below;
        const bool modal = w->modal != 0;
        if (w->hint_at(x - w->left, y - w->top, &record) || modal) break;
        w = next;
      }
    }
    // Called even when no window answered, so the hint line also hears of an empty record.
    hint_line_set(&record);
  }
  if (ticked) update_screen_waves();
}

int (*g_pointer_in_window)() = [] { return plat_window_has_mouse(module_window()); };

void edge_scroll() {
  // Cleared before the clip test, so windows_cursor does not go on showing an old direction while
  // a window holds the clip.
  wm.scroll_direction = 0;
  if (wm.clip_nesting) return;
  int dx = 0, dy = 0;
  // A pointer outside the window, or none at all, stands at no edge.
  if (g_pointer_in_window()) {
    const int x = g_pointer_x, y = g_pointer_y;
    const int w = wm.screen_width, h = wm.screen_height;
    const int speed = wm.edge_scroll_speed;
    // The speed grows with the depth into the border, and horizontally it is doubled: at speed 32,
    // x 0 gives -576 >> 3 = -72 and x = w - 1 gives 512 >> 3 = 64, while y 0 gives -36.
    if (x < EDGE_SCROLL_BORDER) dx = ((x - EDGE_SCROLL_BORDER) * speed * 2) >> 3;
    else if (x > w - EDGE_SCROLL_BORDER) dx = ((x - w + EDGE_SCROLL_BORDER) * speed * 2) >> 3;
    if (y < EDGE_SCROLL_BORDER) dy = ((y - EDGE_SCROLL_BORDER) * speed) >> 3;
    else if (y > h - EDGE_SCROLL_BORDER) dy = ((y - h + EDGE_SCROLL_BORDER) * speed) >> 3;
  }
  if (dx || dy) {
    const double turn = 2 * MATH_PI;
    const double a = math_atan2(dy, dx);
    // Rounds the angle to the nearest eighth of a turn, clockwise from the right since y grows
    // downwards. Right gives 8.5, cut to 8, & 7 = 0, so 1; down gives 10.5, so 3; up gives 6.5, so
    // 7. The added turn keeps the value positive for the truncation.
    wm.scroll_direction = (int(std::trunc((a + turn) / turn * 8 + 0.5)) & 7) + 1;
  }
  // The keys come in after the direction is set, so scrolling by keys alone shows no scroll
  // cursor. Opposite keys cancel out.
  if (key_held(SCAN_LEFT)) dx -= 2 * wm.key_scroll_speed;
  if (key_held(SCAN_RIGHT)) dx += 2 * wm.key_scroll_speed;
  if (key_held(SCAN_UP)) dy -= wm.key_scroll_speed;
  if (key_held(SCAN_DOWN)) dy += wm.key_scroll_speed;
  if (dx || dy) field_scroll_by(dx, dy);
}

int hint_from_text_id(const WINDOW* window, int32_t hint_text_id, int32_t value, HINT_RECORD* record) {
  // Leaves the record as the caller had it; the other two cases set just the fields that their
  // kind uses.
  if (hint_text_id == 0) return 0;
  if (hint_text_id > 0) {
    record->kind = HINT_TEXT;
    record->text = interface_text(hint_text_id);
    return 1;
  }
  record->kind = HINT_CALLBACK;
  record->callback = panel_hint_text;
  record->words[0] = 0;   // no caller fills the first word: it is never left to chance
  record->words[1] = hint_text_id;
  record->words[2] = int32_t(window_tag(window));
  record->words[3] = value;
  return 1;
}
