// The base window's operation bodies and the capture of its input region.
#include "interface/windows/window.h"

#include "engine/input/input.h"
#include "interface/windows/window_manager.h"
#include "platform/display/window.h"

namespace {
// Gives windows default operations that do nothing or answer 0, so a derived window overrides only
// what it needs. The two capture operations do more: they move the window's region between two
// priority bands, and losing capture with buttons held also ends the cursor clip and gives up the
// focus.
constexpr int32_t REGION_PRIORITY = 32768;           // every window's region: z + this
constexpr int32_t REGION_PRIORITY_CAPTURED = 42768;  // the focus window's region
}  // namespace

void WINDOW::tick(int, int) {}
void WINDOW::redraw_all() {}
int WINDOW::on_shown() { return 0; }
void WINDOW::on_hidden() {}
void WINDOW::mouse(const INPUT_EVENT*) {}
int WINDOW::control_event(uint32_t, int32_t, int32_t, int32_t) { return 0; }
int WINDOW::key(const INPUT_EVENT*) { return 0; }
void WINDOW::on_capture_lost() { window_on_capture_lost(this); }
void WINDOW::on_capture() { window_on_capture(this); }
void WINDOW::redraw_dirty() {}
void WINDOW::blit() {}
void WINDOW::draw_background() {}
void WINDOW::draw() {}
void WINDOW::field_scrolled(int, int) {}
void WINDOW::field_drawn() {}
int WINDOW::cursor_at(int, int, CURSOR_REQUEST*) { return 0; }
int WINDOW::hint_at(int, int, HINT_RECORD*) { return 0; }

uint32_t window_tag(const WINDOW* window) { return window && window->region ? window->region->id : 0; }

void window_on_capture(WINDOW* window) {
  // The bands lie 10000 apart: with z 10 the region goes from 32778 to 42778.
  if (window->region) hot_region_set_priority(window->region, window->z + REGION_PRIORITY_CAPTURED);
}

void window_on_capture_lost(WINDOW* window) {
  if (window->region) hot_region_set_priority(window->region, window->z + REGION_PRIORITY);
  if (window->held_buttons == 0) return;
  // Cleared before the focus is dropped, so a nested call would stop at the test above.
  window->held_buttons = 0;
  plat_clip_cursor(nullptr);
  // hud_init zeroes this count, so a later release must not take it below zero.
  if (g_window_manager.clip_nesting > 0) --g_window_manager.clip_nesting;
  focus_drop_if(window);
}
