// The display: a 16-bit display mode for the launcher's window and one primary
// surface whose memory persists between frames. The surface reaches the screen
// through an SDL streaming texture when it is unlocked.
#pragma once
#include <cstdint>
#include "platform/display/window.h"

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
// The screen's mode as this process set it: 1 and its size while a mode set by an
// exclusive display is in force (it outlives a display released without restoring),
// 0 while the desktop's mode is.
int plat_display_current_mode(int* width, int* height);
// Waits for the start of the next vertical blank (without a real display, the next
// 1/60 s boundary of the millisecond clock), then shows a frame that an unlock
// uploaded but did not present.
int32_t plat_display_wait_vblank(plat_display* display);
void plat_display_release(plat_display* display);

// The one primary surface: the display mode's size when exclusive, else the size
// the program last gave the window (whatever the window manager granted). Fails
// while the display already has one.
int32_t plat_display_create_primary(plat_display* display, plat_surface** surface);
// Pixel masks of the surface (RGB565, or RGB555 when TOLVAR_PIXEL_FORMAT=555).
int32_t plat_surface_get_masks(plat_surface* surface, uint32_t* red, uint32_t* green, uint32_t* blue);
int32_t plat_surface_get_size(plat_surface* surface, int* width, int* height);
// Locks the whole surface: pixels and pitch in bytes. The contents persist between
// locks. DISPLAY_SURFACE_BUSY while it is locked, DISPLAY_SURFACE_LOST while lost.
int32_t plat_surface_lock(plat_surface* surface, void** pixels, int32_t* pitch);
// Unlocks: uploads the buffer, presents it (at most once per vertical blank) and,
// when TOLVAR_CAPTURE names a file, writes the surface there as PNG.
int32_t plat_surface_unlock(plat_surface* surface);
// As unlock, for a caller that wrote nothing outside the rectangle (clipped to the
// surface): only it is uploaded, the rest of the screen stays as last uploaded.
int32_t plat_surface_unlock_rect(plat_surface* surface, int x, int y, int width, int height);
int32_t plat_surface_restore(plat_surface* surface);
void plat_surface_release(plat_surface* surface);


// Writes a 16-bit image as PNG (mask layout as given). 1 on success.
int plat_write_png16(const char* path, const uint16_t* pixels, int width, int height, int pitch_bytes,
                     uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);
