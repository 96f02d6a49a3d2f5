// The base of overlays: small pictures and texts above the field and the windows,
// kept in the window manager's overlay list by z.
#pragma once
#include <cstdint>

class WINDOW;
struct RLE_SPRITE;

// Overlay operations, in slot order.
class OVERLAY {
 public:
  OVERLAY() = default;
  OVERLAY(const OVERLAY&) = delete;
  OVERLAY& operator=(const OVERLAY&) = delete;
  virtual ~OVERLAY() = default;

  virtual void tick(int ticked);
  virtual void draw_screen();                 // paint into the frame layer where it is about to be copied
  virtual void draw_window(WINDOW* window);   // paint into a window's surface where it redraws
  virtual void invalidate();                  // mark the rectangle on the screen and in the windows
  virtual void on_shown();                    // base: invalidate
  virtual void on_hidden();                   // base: invalidate
  virtual int dirty_flags();                  // base: 0x22
  virtual void paint_screen();
  virtual void paint_window(WINDOW* window);

  OVERLAY* above = nullptr;
  OVERLAY* below = nullptr;
  int32_t left = 0, top = 0, right = 0, bottom = 0;   // cell-aligned screen rectangle
  int32_t x = 0, y = 0;                 // position of the picture's hot spot or the text
  const void* picture = nullptr;        // null: nothing to draw
  const uint16_t* palette = nullptr;
  int32_t z = 0;
};

// Stores picture, palette and position; the rectangle becomes the picture's box
// (its whole width) widened to cells. Marks nothing: the overlay is shown afterwards.
void overlay_set_picture(OVERLAY* overlay, int32_t x, int32_t y, const RLE_SPRITE* picture, const uint16_t* palette);
// Another picture at the same position, the old and the new area marked.
void overlay_swap_picture(OVERLAY* overlay, const RLE_SPRITE* picture, const uint16_t* palette);
// Moves position and rectangle, both areas marked.
void overlay_move(OVERLAY* overlay, int32_t dx, int32_t dy);
