// The renderer's device operations: display, display mode, primary surface and the
// screen clip, as they sit in the record's slots 0-3, 5-7 and 58.
#pragma once
#include "platform/display/window.h"

// Clip := whole screen, ring origin := 0, ring rows := height; geometry := build constants.
void reset_screen_clip();
// Closes any open display, then opens one for the window; 1 on success. A failed
// cooperative level leaves the display object in the record.
int open_display(plat_hwnd window, int exclusive);
// Releases the primary, restores the display mode when exclusive, releases the display.
void close_display();
// Releases the primary and the display, leaving the display mode as it is.
void drop_display();
// Mode (when exclusive), window size, a new primary and its pixel format; 1 on
// success. The clip becomes the given size, never more than the layers.
int set_display_mode(int width, int height);
void release_primary();
// Locks the primary (restoring a lost one); 1 with locked surface and pitch set, 0
// without a primary or when the lock cannot be had.
int lock_primary();
// Unlocks the primary (which shows it) and clears the locked-surface field.
void unlock_primary();

// Keeps the primary locked for a scope; locks only when it is not locked already,
// and unlocks only what it locked.
class PrimaryLockScope {
 public:
  PrimaryLockScope();
  ~PrimaryLockScope();
  PrimaryLockScope(const PrimaryLockScope&) = delete;
  PrimaryLockScope& operator=(const PrimaryLockScope&) = delete;
  // Whether the primary is locked now (by this scope or an outer one).
  bool locked() const { return locked_; }
  // The only pixels written under this scope: a scope that took the lock itself
  // uploads just them when it unlocks.
  void wrote_only(int x, int y, int w, int h) {
    rect_[0] = x, rect_[1] = y, rect_[2] = w, rect_[3] = h;
    has_rect_ = true;
  }

 private:
  bool locked_ = false;
  bool owner_ = false;
  bool has_rect_ = false;
  int rect_[4] = {};
};
