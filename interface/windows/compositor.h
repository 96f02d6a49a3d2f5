// The screen compositor: the screen and window grids' bits, the invalidation that
// windows, overlays and controls use, and the frame that copies marked cells.
#pragma once
#include <cstdint>
#include "engine/maths/dirty_grid.h"

class WINDOW;
struct BLIT_TARGET;

// Screen grid bits: 0x01-0x08 belong to the map view, 0x10-0x40 to the compositor.
enum : uint8_t {
  SCREEN_TERRAIN = 0x01,     // repaint the terrain into the background layer
  SCREEN_DRAWN = 0x02,       // the frame layer holds pixels drawn over the background
  SCREEN_SHADOW = 0x04,      // the depth layer holds shadow flags
  SCREEN_RESTORE = 0x08,     // restore the cell in this frame
  SCREEN_FOGGED = 0x10,      // copy to the display with fog darkening
  SCREEN_PLAIN = 0x20,       // copy to the display as it is
  SCREEN_AGAIN = 0x40,       // remove next frame: becomes 0x18 after the copy
  SCREEN_SCRATCH = 0x80,     // never left set
  SCREEN_FIELD_BITS = 0x1E,  // what panels clear under themselves
};
// Window grid bits.
enum : uint8_t {
  WINDOW_REDRAWN = 0x01,     // redrawn into its window's surface: blit copies it
  WINDOW_REDRAW = 0x02,      // the owning window must redraw it
  WINDOW_SCRATCH = 0x80,
};

// Rectangles are four i32 (left, top, right, bottom), inclusive, in screen pixels.
void rect_set(int32_t rect[4], int32_t left, int32_t top, int32_t right, int32_t bottom);
void rect_copy(int32_t destination[4], const int32_t source[4]);
// Widens to whole 16 x 8 cells.
void rect_align_cells(int32_t rect[4], int32_t left, int32_t top, int32_t right, int32_t bottom);
// A scan of the screen cells to copy (fogged or plain) in the cell window, right and bottom
// exclusive.
DIRTY_SCAN_PAIR screen_copy_scan(int32_t left, int32_t top, int32_t right, int32_t bottom);
// An any-bit scan of the window's cells for bits, taking the bits off every cell it finds.
DIRTY_SCAN window_cells_scan(const WINDOW* window, uint8_t bits);

// For every cell of the rectangle (clipped to the grid) sharing a bit with mask:
// flags = (flags & keep) | set.
void dirty_grid_modify(DIRTY_GRID* grid, const int32_t rect[4], uint8_t mask, uint8_t keep, uint8_t set);
// Sets flags in the screen grid over the part of the rectangle that no window above
// the field view covers.
void screen_invalidate_rect(uint8_t flags, const int32_t rect[4]);
// Sets flags in the window grid over the part of the rectangle that no window of
// greater z than z covers.
void windows_invalidate_rect(uint8_t flags, const int32_t rect[4], int32_t z);
// Asks the window to redraw the rectangle (bit 0x02 where nothing above covers it).
void window_redraw_rect(WINDOW* window, const int32_t rect[4]);

// One screen frame (ticked: a game tick ran in it): redraw requests, the field when
// it is due, the windows' dirty cells; then, while the launcher's window is active,
// the marked cells, the windows and the cursor reach the display after the start of
// the vertical blank. A lock of the primary that fails is tried again next frame.
void screen_frame(int ticked);
// Copies the frame layer's marked cells to the display: overlays and the cursor are
// painted in first; fog-marked cells go through the fog map.
void screen_copy_cells();
// Copies a rectangle (x, y, width, height) of a window's surface to the display at
// the window's origin plus (x, y), clipped to the screen, with the cursor shown on
// it but never left in the surface.
void screen_blit_clipped(int x, int y, int width, int height, int window_left, int window_top,
                         const BLIT_TARGET* surface);
