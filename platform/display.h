// The display: a 16-bit display mode for the launcher's window and one primary
// surface whose memory persists between frames. The surface reaches the screen
// through an SDL streaming texture when it is unlocked.
#pragma once
#include <cstdint>
#include "platform/window.h"

struct plat_display;
struct plat_surface;

// Result codes of display and surface calls.
enum : int32_t {
  DISPLAY_OK = 0,
  DISPLAY_ERROR = -1,
  DISPLAY_SURFACE_BUSY = -2,
  DISPLAY_SURFACE_LOST = -3,
};
enum : uint32_t { DISPLAY_COOP_NORMAL = 0x08, DISPLAY_COOP_EXCLUSIVE_FULLSCREEN = 0x11 };

// Creates the display object for the default screen; null on failure.
plat_display* plat_display_create();
// Cooperative level for a window: DISPLAY_COOP_EXCLUSIVE_FULLSCREEN or DISPLAY_COOP_NORMAL.
int32_t plat_display_set_cooperative(plat_display* display, plat_hwnd window, uint32_t level);
// Sets the display mode (bits must be 16); the window is sized to it.
int32_t plat_display_set_mode(plat_display* display, int width, int height, int bits);
int32_t plat_display_restore_mode(plat_display* display);
// Waits for the start of the next vertical blank.
int32_t plat_display_wait_vblank(plat_display* display);
void plat_display_release(plat_display* display);

// The primary surface, sized to the window's client area.
int32_t plat_display_create_primary(plat_display* display, plat_surface** surface);
// Pixel masks of the surface (RGB565, or RGB555 when TOLVAR_PIXEL_FORMAT=555).
int32_t plat_surface_get_masks(plat_surface* surface, uint32_t* red, uint32_t* green, uint32_t* blue);
int32_t plat_surface_get_size(plat_surface* surface, int* width, int* height);
// Locks the whole surface: pixels and pitch in bytes.
int32_t plat_surface_lock(plat_surface* surface, void** pixels, int32_t* pitch);
// Unlocks: uploads the buffer, presents it (at most once per vertical blank) and,
// when TOLVAR_CAPTURE names a file, writes the surface there as PNG.
int32_t plat_surface_unlock(plat_surface* surface);
int32_t plat_surface_restore(plat_surface* surface);
void plat_surface_release(plat_surface* surface);

// Test hooks: make the next locks report a lost surface, and make restores fail.
void plat_display_test_lose_surface(plat_surface* surface, int lost, int restore_fails);

// Writes a 16-bit image as PNG (mask layout as given). 1 on success.
int plat_write_png16(const char* path, const uint16_t* pixels, int width, int height, int pitch_bytes,
                     uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);
