// Command modes: what a click on the field or the minimap and a button of the bottom
// panel mean. Exactly one is current: the unit-order mode or the aviation-call mode.
// The modes only queue commands; they never touch units.
#pragma once
#include <cstdint>

#include "interface/windows/window.h"

struct INPUT_EVENT;

struct COMMAND_MODE {
  virtual ~COMMAND_MODE() = default;
  virtual int enter() { return 1; }   // 0 when the mode cannot be entered
  virtual void leave() {}
  virtual int key(const INPUT_EVENT*) { return 0; }
  virtual int command(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value);
  virtual int left_click(int32_t, int32_t) { return 0; }   // 1 when taken: no band starts
  virtual int right_click(int32_t, int32_t) { return 0; }
  virtual int unused_slot() { return 0; }
  virtual int order_at(int32_t, int32_t) { return 0; }     // a map point from the minimap
  virtual void selection_changed() {}
  virtual void planes_changed() {}
  virtual void draw_minimap() {}
  virtual void frame_update();                             // mode_support_buttons
  virtual int cursor_at(int32_t, int32_t, int32_t, CURSOR_REQUEST*) { return 0; }
  virtual void hint_at(int32_t control_id, uint32_t panel_tag, char* buffer);   // mode_hint_at
};

// Leaves the current mode and enters mode; null leaves none current and answers 0;
// a mode that refuses to enter gives way to the unit-order mode (answer 0).
int set_command_mode(COMMAND_MODE* mode);
// A plane slot's planes or limit changed.
void command_mode_planes_changed(COMMAND_MODE* mode);

// The bottom-panel buttons both modes share (menu, plane kinds, spy); 1 when handled.
int panel_command(int32_t control_id);
// The selection's signature, kept between frames by mode_support_buttons.
void mode_forget_signature();
