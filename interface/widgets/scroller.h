// The scroller (a list's vertical scroll bar with two arrow buttons and a knob that
// stretches with the visible share) and the slider (a horizontal value reported once
// the pointer has rested). Both take their pictures from their panel's picture pack.
#pragma once
#include <cstdint>

#include "interface/panels/control.h"

class PUSH_BUTTON;

// State bits of both.
enum : uint8_t { WIDGET_HOVER = 1, WIDGET_PRESSED = 2 };

// Hover, press and capture of both: the press captures the pointer, the release over the
// widget while captured clicks (plays the click sound and returns true).
bool widget_press_mouse(CONTROL* control, uint8_t& state, const INPUT_EVENT* event);

class MN_SCROLLER : public CONTROL {
 public:
  MN_SCROLLER(uint8_t id, uint32_t rect_index, int32_t hint_text_id);
  void attach(intptr_t attach_value) override;   // makes the arrow buttons (ids + 1, + 2)
  void draw() override;
  void mouse(const INPUT_EVENT* event) override;
  int control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) override;

  // Sets the top by the pointer's row while pressed and over the track.
  void follow(int32_t pointer_y);
  // Moves top to the value limited to 0 .. total - visible; notifies and marks a change.
  void move_to(int32_t new_top);
  // The track in panel pixels; false when its table entry is missing.
  bool track(int32_t out[4]) const;

  int32_t total = 0;
  int32_t visible = 0;
  int32_t top = 0;
  uint32_t rect_index;
  PUSH_BUTTON* up_button = nullptr;   // the panel's children, never freed here
  PUSH_BUTTON* down_button = nullptr;
  uint8_t state = 0;
};

// Stores the range: a top that would show past the end moves back, never below 0.
// Nothing is redrawn.
void mn_scroller_set_range(MN_SCROLLER* scroller, int32_t top, int32_t visible, int32_t total);

struct MN_SLIDER_SETTINGS {
  int32_t maximum;        // the lower end is 0; below 1 the value never moves
  int32_t value;
  int32_t report_delay;   // ms the value must rest before it is reported
};

class MN_SLIDER : public CONTROL {
 public:
  MN_SLIDER(uint8_t id, int32_t x, int32_t y, int32_t width, int32_t height, const MN_SLIDER_SETTINGS& settings,
            int32_t hint_text_id);
  void attach(intptr_t attach_value) override;
  void detach() override;   // reports the final value with value word 1
  void tick(int ticked, int covered) override;
  void draw() override;
  void mouse(const INPUT_EVENT* event) override;

  void report();
  int32_t inner_width() const { return track[2] - track[0] + 1; }

  uint8_t state = 0;
  uint8_t enabled = 1;
  int32_t maximum;
  int32_t value;
  int32_t report_delay;
  uint32_t changed_at = 0;   // ms of the last unreported change; 0 nothing pending
  int32_t track[4];          // the inner track (panel pixels)
  int32_t hit_area[4];       // painted into the mask; the knob's rows
};
