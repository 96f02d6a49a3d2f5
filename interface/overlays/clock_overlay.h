// The floating clocks (the game mode's countdown, the drop panel's) and the blinking
// pause mark.
#pragma once
#include <cstdint>

#include "interface/overlays/overlay.h"

class CLOCK_OVERLAY : public OVERLAY {
 public:
  void paint_screen() override;               // the text with the clock font
  void paint_window(WINDOW* window) override;
  int32_t value = 0;                           // game ticks
};

class PAUSE_MARK : public OVERLAY {
 public:
  void tick(int ticked) override;   // swaps its two pictures every 1001 ms
  void on_shown() override;         // restarts the blink
  uint32_t last_switch = 0;
  uint32_t phase = 0;
};

extern CLOCK_OVERLAY g_mode_clock;
extern PAUSE_MARK g_pause_mark;

// "%2i:%02i": minutes and seconds of value / 25 seconds; a negative value shows 0.
void clock_text(int32_t value, char out[16]);
// Shows the clock at (x, y), or when shown already takes the new value and marks it.
void clock_show(CLOCK_OVERLAY* clock, int32_t x, int32_t y, int32_t value, int32_t z);
void clock_hide(CLOCK_OVERLAY* clock);
void mode_clock_show(int32_t value);   // at (10, 40), z 30
void mode_clock_hide();
void pause_mark_show();                // at (10, screen height - 192), z 40
void pause_mark_hide();
