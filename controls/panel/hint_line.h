// The hint line: the small panel at the bottom that shows what lies under the pointer, a
// text with the key labels filled in and up to four bars with their numbers.
#pragma once
#include <cstdint>

#include "interface/overlays/overlay.h"
#include "interface/panels/panel.h"

class TEXT_LABEL;

constexpr int HINT_BARS = 4;
constexpr int32_t HINT_TEXT_MAX = 255;
constexpr int32_t HINT_BAR_HIDDEN = -1;    // a bar fill: the bar is not drawn
constexpr uint32_t HINT_KEEP_MS = 200;     // a hint stays this long after it was last asked for

class HINT_LINE : public PANEL {
 public:
  void draw_background() override;   // interface picture 5, its top-left at the panel origin
  void draw() override;              // the background, the text label, then the bars

  OVERLAY overlay;                    // interface picture 6
  uint32_t expiry = 0;                // clock ms
  char text[HINT_TEXT_MAX + 1] = {};
  int32_t bar_values[HINT_BARS] = {-1, -1, -1, -1};   // -1 none
  // Fill widths in pixels, HINT_BAR_HIDDEN hidden. Wider than a byte: a bar's rectangle
  // may pass 127 pixels.
  int32_t bar_fills[HINT_BARS] = {HINT_BAR_HIDDEN, HINT_BAR_HIDDEN, HINT_BAR_HIDDEN, HINT_BAR_HIDDEN};
  TEXT_LABEL* label = nullptr;
};
extern HINT_LINE g_hint_line;

// Opens the line at the bottom of the screen in the size of interface picture 5, its
// right edge at 639 plus the picture's x; 0 when the pictures are missing or the panel
// cannot be made.
int hint_line_open();
// Deletes its controls and destroys it; nothing when it is closed.
void hint_line_close();
// The window manager's hint of this frame (or an empty one): kind 1 text with bars, 2 a
// text (an empty one is ignored), 3 a callback's text; the line clears 200 ms after the
// last hint.
void hint_line_set(const HINT_RECORD* record);
// Shows the text with every ~key_<action>~ word replaced by its key's label and every
// other mark-up group dropped, cut at 255 characters.
void hint_line_set_text(const char* text);
// Bar i with a number (-1 none) and a fill percentage: 255 or below 0 hides it, 0 shows
// it empty, above 100 fills it. An unchanged bar marks nothing.
void hint_line_set_bar(int i, int32_t value, int32_t percent);
// The filtering on its own: the text as shown, within HINT_TEXT_MAX characters.
void hint_filter_text(const char* text, char* out);
