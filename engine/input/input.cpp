// The input ring, the hot-region list and the window-message handler that feeds them.
#include "engine/input/input.h"

#include "common/callback_lists.h"
#include "engine/module/memory.h"
#include "engine/module/static_registration.h"

// Turns mouse and key messages into events queued in a fixed ring, which callers drain with
// input_event_pop. Mouse messages are matched against a linked list of rectangles in descending
// priority, so a front region is served first and an opaque one can shield those behind it. Button
// messages are aimed with the pointer left by the last move, not with their own coordinates.
// input_set_mode has to enable a device before its messages produce events.
int32_t g_input_mode = 0;
int32_t g_pointer_x = 0, g_pointer_y = 0;
int32_t g_left_button = 0, g_right_button = 0;

namespace {

INPUT_EVENT g_ring[INPUT_RING_SIZE];
uint32_t g_write = 0;   // equal indexes: empty
uint32_t g_read = 0;

HOT_REGION* g_regions = nullptr;   // descending priority

constexpr uint32_t FIRST_FREE_ID = 0x4FFFFFFF;

// Half-open edges: x 10 with width 5 covers 10 to 14, so touching regions share no point and a
// zero width matches nothing.
bool contains(const HOT_REGION* r, int32_t px, int32_t py) {
  return r->x <= px && px < r->x + r->width && r->y <= py && py < r->y + r->height;
}

bool enabled(const HOT_REGION* r) { return (r->flags & REGION_DISABLED) == 0; }

void link(HOT_REGION* region) {
  // Behind every region of the same or higher priority: the earlier inserted stays in front.
  HOT_REGION** at = &g_regions;
  while (*at && (*at)->priority >= region->priority) at = &(*at)->next;
  region->next = *at;
  *at = region;
}

// Unlinks region; false when it was not in the list.
bool unlink(HOT_REGION* region) {
  for (HOT_REGION** at = &g_regions; *at; at = &(*at)->next) {
    if (*at == region) {
      *at = region->next;
      region->next = nullptr;
      return true;
    }
  }
  return false;
}

// Walks front to back; an opaque region ends the walk only when it wants this bit, otherwise the
// click passes through it.
void button_events(uint32_t bit) {
  for (HOT_REGION* r = g_regions; r; r = r->next) {
    if (!enabled(r) || !contains(r, g_pointer_x, g_pointer_y)) continue;
    if (r->flags & bit) {
      input_event_push(r->id, bit, g_pointer_x - r->x, g_pointer_y - r->y);
      if (r->flags & REGION_OPAQUE) return;
    }
  }
}

// Leaves get a pass of their own so that they reach the ring before the enters and moves of the
// same step.
void motion_events(int32_t ox, int32_t oy, int32_t nx, int32_t ny) {
  for (HOT_REGION* r = g_regions; r; r = r->next) {
    if (enabled(r) && (r->flags & REGION_LEAVE) && contains(r, ox, oy) && !contains(r, nx, ny))
      input_event_push(r->id, REGION_LEAVE, nx - r->x, ny - r->y);
  }
  bool moves = true;
  for (HOT_REGION* r = g_regions; r; r = r->next) {
    if (!enabled(r) || !contains(r, nx, ny)) continue;
    if ((r->flags & REGION_ENTER) && !contains(r, ox, oy)) input_event_push(r->id, REGION_ENTER, nx - r->x, ny - r->y);
    if (moves && (r->flags & REGION_MOVE)) input_event_push(r->id, REGION_MOVE, nx - r->x, ny - r->y);
    // Comes after the region's own push, so an opaque region still gets its move; regions behind
    // it lose moves but not enters.
    if (r->flags & REGION_OPAQUE) moves = false;
  }
}

void mouse_message(uint32_t message, plat_wparam wparam, plat_lparam lparam) {
  switch (message) {
    case MSG_MOUSEMOVE: {
      const int32_t nx = int32_t(uint32_t(lparam) & 0xFFFF);
      const int32_t ny = int32_t((uint32_t(lparam) >> 16) & 0xFFFF);
      // Must run before the pointer is updated: with the old and new point equal, no region would
      // see an enter or leave.
      motion_events(g_pointer_x, g_pointer_y, nx, ny);
      g_pointer_x = nx;
      g_pointer_y = ny;
      break;
    }
    case MSG_LBUTTONDOWN: button_events(REGION_LEFT_DOWN); break;
    case MSG_LBUTTONUP: button_events(REGION_LEFT_UP); break;
    case MSG_LBUTTONDBLCLK: button_events(REGION_LEFT_DOUBLE); break;
    case MSG_RBUTTONDOWN: button_events(REGION_RIGHT_DOWN); break;
    case MSG_RBUTTONUP: button_events(REGION_RIGHT_UP); break;
    case MSG_RBUTTONDBLCLK: button_events(REGION_RIGHT_DOUBLE); break;
    default: return;
  }
  // Taken from the flags that each handled mouse message carries, so even a move corrects the
  // button state.
  g_left_button = (wparam & MOUSE_FLAG_LBUTTON) ? 1 : 0;
  g_right_button = (wparam & MOUSE_FLAG_RBUTTON) ? 1 : 0;
}

void key_message(uint32_t message, plat_wparam wparam) {
  switch (message) {
    case MSG_KEYDOWN:
    case MSG_SYSKEYDOWN:
      // Key 65 is pushed as 321 here and as 577 on release, while a MSG_CHAR of 65 stays 65.
      input_event_push(INPUT_ID_KEYBOARD, INPUT_KEY_DOWN + uint32_t(wparam), g_pointer_x, g_pointer_y);
      break;
    case MSG_KEYUP:
    case MSG_SYSKEYUP:
      input_event_push(INPUT_ID_KEYBOARD, INPUT_KEY_UP + uint32_t(wparam), g_pointer_x, g_pointer_y);
      break;
    case MSG_CHAR:
    case MSG_SYSCHAR:
      input_event_push(INPUT_ID_KEYBOARD, uint32_t(wparam), g_pointer_x, g_pointer_y);
      break;
    default:
      break;
  }
}

}  // namespace

void input_set_mode(int32_t mode) {
  const bool wants = (mode & (INPUT_MODE_MOUSE | INPUT_MODE_KEYBOARD)) != 0;
  // Going from mouse to keyboard leaves the handler registered as it is, so it is not added twice.
  if (wants && g_input_mode == 0) message_list_add(PRIORITY_INPUT, input_window_message);
  if (!wants && g_input_mode != 0) message_list_remove(input_window_message);
  g_input_mode = mode;
}

int input_window_message(plat_hwnd, uint32_t message, plat_wparam wparam, plat_lparam lparam, plat_lresult*) {
  if (message >= MSG_MOUSEMOVE && message <= MSG_RBUTTONDBLCLK) {
    if (g_input_mode & INPUT_MODE_MOUSE) mouse_message(message, wparam, lparam);
  } else if (g_input_mode & INPUT_MODE_KEYBOARD) {
    key_message(message, wparam);
  }
  return 1;
}

void input_event_push(uint32_t id, uint32_t code, int32_t x, int32_t y) {
  // One slot stays unused, since equal indexes mean empty: with g_read 0 and g_write 255, next is
  // 0 and the event is dropped.
  const uint32_t next = (g_write + 1) % INPUT_RING_SIZE;
  if (next == g_read) return;   // full: the waiting events stay, this one is dropped
  g_ring[g_write] = INPUT_EVENT{id, code, x, y};
  g_write = next;
}

int input_event_pop(INPUT_EVENT* out, int take) {
  // Runs even for a peek, so g_read may move with take 0.
  while (g_read != g_write && (g_ring[g_read].id == INPUT_ID_SKIP_1 || g_ring[g_read].id == INPUT_ID_SKIP_2))
    g_read = (g_read + 1) % INPUT_RING_SIZE;
  if (g_read == g_write) return 0;
  if (out) *out = g_ring[g_read];
  if (take) g_read = (g_read + 1) % INPUT_RING_SIZE;
  return 1;
}

uint32_t hot_region_add(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags, uint32_t id,
                        int32_t priority) {
  if (id == 0) {
    id = FIRST_FREE_ID;
    while (hot_region_find(id)) ++id;
  } else {
    // Happens before the allocation, so the removed region is not restored if that fails.
    hot_region_remove(id);
  }
  auto* region = static_cast<HOT_REGION*>(mem_alloc(sizeof(HOT_REGION), "hot_region"));
  if (!region) return 0;
  *region = HOT_REGION{id, x, y, width, height, flags | REGION_OWNED, priority, nullptr};
  link(region);
  return id;
}

int hot_region_remove(uint32_t id) {
  HOT_REGION* region = hot_region_find(id);
  if (!region) return 0;
  unlink(region);
  // Without this flag the memory stays with its owner; with it, pointers kept from hot_region_find
  // are dead after this.
  if (region->flags & REGION_OWNED) mem_free(region);
  return 1;
}

HOT_REGION* hot_region_find(uint32_t id) {
  for (HOT_REGION* r = g_regions; r; r = r->next)
    if (r->id == id) return r;
  return nullptr;
}

void hot_region_set_priority(HOT_REGION* region, int32_t priority) {
  if (!region) return;
  // Linking again goes behind equals, so even an unchanged priority moves the region to the back
  // of its group.
  unlink(region);
  region->priority = priority;
  link(region);
}

void hot_region_unlink(HOT_REGION* region) {
  if (region) unlink(region);
}
