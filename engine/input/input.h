// Input events: one ring of 256 events fed by window messages and the toolkit, the
// screen's hot regions that mouse events are aimed at, and the pointer state.
#pragma once
#include <cstdint>
#include "platform/display/window.h"

// A four-character tag as the toolkit writes it ('/KBD'): the first character in
// the highest byte.
constexpr uint32_t make_tag(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
         uint32_t(uint8_t(text[3]));
}
constexpr uint32_t INPUT_ID_KEYBOARD = make_tag("/KBD");   // 0x2F4B4244
constexpr uint32_t INPUT_ID_CONTROL = make_tag("/CTL");
constexpr uint32_t INPUT_ID_SKIP_1 = 0xFFFFFFFFu;          // events with these ids are never delivered
constexpr uint32_t INPUT_ID_SKIP_2 = 0xFFFFFFFEu;

// '/KBD' codes: a key press is 256 + virtual key, a release 512 + virtual key, a
// character its code (below 256).
constexpr uint32_t INPUT_KEY_DOWN = 256;
constexpr uint32_t INPUT_KEY_UP = 512;

// One event: a region's id with one event bit and a region-relative point, a
// '/KBD' key with the pointer position, or a toolkit tag with its own meaning.
struct INPUT_EVENT {
  uint32_t id;
  uint32_t code;
  int32_t x;
  int32_t y;
};
static_assert(sizeof(INPUT_EVENT) == 16, "an input event is 16 bytes");

constexpr int INPUT_RING_SIZE = 256;   // at most 255 events wait at a time

// Region flags: the event bits a region wants, then state bits.
enum : uint32_t {
  REGION_MOVE = 0x001,
  REGION_ENTER = 0x002,
  REGION_LEAVE = 0x004,
  REGION_LEFT_DOWN = 0x008,
  REGION_LEFT_UP = 0x010,
  REGION_RIGHT_DOWN = 0x020,
  REGION_RIGHT_UP = 0x040,
  REGION_LEFT_DOUBLE = 0x080,    // nothing produces double clicks
  REGION_RIGHT_DOUBLE = 0x100,
  REGION_DISABLED = 0x200,       // receives nothing and stops nothing
  REGION_OPAQUE = 0x400,         // stops delivery to the regions below it
  REGION_OWNED = 0x8000,         // made by hot_region_add, freed when removed
};

// A rectangle of the window that receives mouse events under its tag. A point is
// inside when x <= px < x + width and y <= py < y + height.
struct HOT_REGION {
  uint32_t id;
  int32_t x, y, width, height;
  uint32_t flags;
  int32_t priority;
  HOT_REGION* next;   // the region list, by descending priority
};

// Input mode bits.
enum : int32_t { INPUT_MODE_MOUSE = 1, INPUT_MODE_KEYBOARD = 2 };

// Input state, readable by all: the mode (0 at load), the pointer in window pixels
// (changed only by mouse moves) and the two buttons (0 or 1).
extern int32_t g_input_mode;
extern int32_t g_pointer_x, g_pointer_y;
extern int32_t g_left_button, g_right_button;

// Sets the input mode; the message handler joins the handle list when a mode with
// mouse or keyboard is set from 0, and leaves it when a mode with neither is set.
void input_set_mode(int32_t mode);
// The handle-list callback: mouse messages become region events, key messages
// '/KBD' events. Always 1: it never handles a message and never writes result.
int input_window_message(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam,
                         plat_lresult* result);

// Appends an event; a full ring drops the new event and keeps the waiting ones.
void input_event_push(uint32_t id, uint32_t code, int32_t x, int32_t y);
// 0 when no event waits; otherwise copies the next event to out and, when take is
// non-zero, removes it. Events with the skip ids are passed over (and consumed).
int input_event_pop(INPUT_EVENT* out, int take);

// Creates an owned region and returns its id; id 0 picks the first free id from
// 0x4FFFFFFF up. A region of the same id is removed first. 0 when out of memory.
uint32_t hot_region_add(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags, uint32_t id,
                        int32_t priority);
// Unlinks the region (freeing it when owned); 0 when there is none.
int hot_region_remove(uint32_t id);
// The first region of the id, or null.
HOT_REGION* hot_region_find(uint32_t id);
// Unlinks the region if it is linked, sets its priority and links it again; how
// owners link the regions they embed.
void hot_region_set_priority(HOT_REGION* region, int32_t priority);
// Unlinks a region the caller owns, if it is linked; frees nothing.
void hot_region_unlink(HOT_REGION* region);
