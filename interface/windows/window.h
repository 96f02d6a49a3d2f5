// The base of every window: its place in the window list, screen rectangle, input
// region, z and the 17 operations the window manager and the compositor call.
#pragma once
#include <cstdint>

struct HOT_REGION;
struct INPUT_EVENT;

// The cursor a window asks for at a point: kind (0 interface, 1 scroll, ...),
// variant and direction.
struct CURSOR_REQUEST {
  int32_t kind;
  int32_t variant;
  int32_t direction;
};

// Kinds of hint records.
enum : uint8_t { HINT_NONE = 0, HINT_TEXT_BARS = 1, HINT_TEXT = 2, HINT_CALLBACK = 3 };

// Fills buffer (256 bytes) with the hint text of a kind-3 record and returns it.
typedef char* (*HINT_TEXT_FN)(int32_t first, int32_t hint_id, uint32_t region_tag, int32_t value, char* buffer);

// A window's answer to "what is the hint here": kind 1 a text with four bars (a
// value word and a fill percentage each), kind 2 a text, kind 3 a callback with
// its four words.
struct HINT_RECORD {
  uint8_t kind;
  const char* text;        // kinds 1 and 2
  HINT_TEXT_FN callback;   // kind 3
  int32_t words[4];        // kind 1: bar values; kind 3: the callback's words
  uint8_t bars[4];         // kind 1: fill percentages
};

// Window operations, in slot order; point arguments are relative to the window's
// top-left corner. The base bodies do nothing unless said.
class WINDOW {
 public:
  // Links and rectangle clear, no region, z 0, hint text id 1, not modal.
  WINDOW() = default;
  WINDOW(const WINDOW&) = delete;
  WINDOW& operator=(const WINDOW&) = delete;
  virtual ~WINDOW() = default;

  virtual void tick(int ticked, int covered);   // covered: a modal window lies above
  virtual void redraw_all();
  virtual int on_shown();                       // window_show returns the result
  virtual void on_hidden();
  virtual void mouse(const INPUT_EVENT* event);
  virtual int control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value);  // base: 0
  virtual int key(const INPUT_EVENT* event);    // base: 0
  virtual void on_capture_lost();               // base: window_on_capture_lost
  virtual void on_capture();                    // base: window_on_capture
  virtual void redraw_dirty();
  virtual void blit();
  virtual void draw_background();
  virtual void draw();
  virtual void field_scrolled(int dx, int dy);
  virtual void field_drawn();
  virtual int cursor_at(int x, int y, CURSOR_REQUEST* request);   // base: 0
  virtual int hint_at(int x, int y, HINT_RECORD* record);         // base: 0

  WINDOW* above = nullptr;   // next window of higher z; null at the top or out of the list
  WINDOW* below = nullptr;   // next window of lower z
  int32_t left = 0, top = 0, right = 0, bottom = 0;   // inclusive screen rectangle
  HOT_REGION* region = nullptr;   // its tag is the window's identity for event routing
  int32_t z = 0;
  int32_t hint_text_id = 1;       // 0 none, > 0 an interface text, < 0 a callback hint
  uint32_t held_buttons = 0;      // the buttons held while the window holds the cursor clip
  int32_t modal = 0;
};

// The tag of the window's region, 0 when it has none.
uint32_t window_tag(const WINDOW* window);
// The window's region sees the pointer before every other window's: priority z + 42768.
void window_on_capture(WINDOW* window);
// Back to priority z + 32768; a held cursor clip is released and the focus dropped.
void window_on_capture_lost(WINDOW* window);
