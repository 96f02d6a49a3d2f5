// Message boxes: a panel centred on the screen with a text and one or two buttons that
// answers with {'/CTL', its tag, button 1 or 2, 0} once it has closed. Their pictures
// come from msgb.dat, loaded with the first open box and freed with the last.
#pragma once
#include <cstdint>

#include "interface/panels/panel.h"

// Records of msgb.dat.
enum : uint32_t {
  MSGB_PALETTE = 0,        // of the background
  MSGB_RECTS = 1,          // 2 the text, 3 a single button, 4 and 5 two buttons
  MSGB_BACKGROUND = 2,     // its box sizes the box
  MSGB_TEXT_FONT = 3,
  MSGB_TEXT_PALETTE = 4,
  MSGB_BUTTON_FONT = 5,
  MSGB_ACTIVE_PALETTE = 6,
  MSGB_NORMAL_PALETTE = 7,
};
constexpr uint32_t MSGB_RECT_ENTRIES = 6;
constexpr uint8_t MSGB_TEXT_ID = 99;

class MESSAGE_BOX : public PANEL {
 public:
  // Its own tag's events: the answer is posted again and the box closes and frees itself.
  int control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) override;
  int key(const INPUT_EVENT* event) override;   // Escape answers 2, Enter 1
  void draw_background() override;

  int32_t first_text_id = 0;
  int32_t second_text_id = 0;
  MESSAGE_BOX* next_open = nullptr;   // the toolkit's list of open boxes
};

// Makes and opens a box (tag "i_msgb") with the text and the buttons of the two
// interface text ids: two when the second is neither 0 nor 1 and differs from the
// first, else one that answers 1. The toolkit owns the box: it is freed at its answer,
// by close_message_box, or here when the open fails (null, after the loader's report
// when msgb.dat is missing or bad; nothing counted, registered or shown). Openers keep
// no pointer beyond the call: they find an open box by its tag.
MESSAGE_BOX* open_message_box(uint32_t tag, const char* text, int32_t first_text_id, int32_t second_text_id,
                              int32_t modal);
MESSAGE_BOX* open_message_box(uint32_t tag, int32_t text_id, int32_t first_text_id, int32_t second_text_id,
                              int32_t modal);
// Adds button id in rectangle rect_index with the text; null when the entry is missing.
CONTROL* message_box_add_button(MESSAGE_BOX* box, uint8_t id, uint32_t rect_index, const char* text);
// Closes and frees an open box; the pack goes with the last one. Null is accepted.
void close_message_box(MESSAGE_BOX* box);
// Closes the open box with the tag, if there is one; 1 when one was closed.
int close_message_box_by_tag(uint32_t tag);
// Closes every open box (the session's end).
void close_all_message_boxes();
// Boxes open now.
int32_t message_boxes_open();
// The z a new box takes: above the highest window below 420, at least 320; -1 when
// every window is at 420 or above.
int32_t message_box_z();
