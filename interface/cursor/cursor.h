// The game's own mouse cursor: an animation per cursor kind (misc\mouse), drawn every
// frame onto the primary surface over a save-under, and painted into the frame layer
// and window surfaces where those are copied to the screen under it.
#pragma once
#include <cstdint>

#include "interface/windows/window.h"

class DESC;
struct BLIT_TARGET;
struct RLE_SPRITE;
struct ANI_FILE;

// Cursor kinds, the index into the animation table and their misc\mouse names.
enum CURSOR_KIND : int32_t {
  CURSOR_INTERFACE = 0, CURSOR_SCROLL = 1, CURSOR_UNNAMED = 2, CURSOR_FIELD = 3, CURSOR_GAUBFIRE = 4,
  CURSOR_KATYAFIRE = 5, CURSOR_ATTACKUNIT = 6, CURSOR_PICKUP = 7, CURSOR_PRICEP = 8, CURSOR_GOIN = 9,
  CURSOR_RELOAD = 10, CURSOR_MOVE = 11, CURSOR_ATTACKPOINT = 12, CURSOR_UNLOAD = 13, CURSOR_AMOVE = 14,
  CURSOR_ROTATE = 15, CURSOR_AVIA = 16, CURSOR_BUILD = 17, CURSOR_GIVEUNITS = 18,
  CURSOR_KINDS = 19,
};

constexpr int32_t CURSOR_SIZE = 64;   // a cursor picture is drawn at most 64 x 64
constexpr uint32_t CURSOR_FRAME_MS = 40;

// The cursor's state.
struct CURSOR_STATE {
  DESC* animations[CURSOR_KINDS];        // null until misc\mouse binds the kind
  CURSOR_REQUEST request;                // kind, variant, direction
  const RLE_SPRITE* picture;             // the current frame, null for none
  const uint16_t* palette;
  void (*draw_routine)(int x, int y, int depth, const void* palette, const RLE_SPRITE* picture);
  int32_t x, y;                          // where it was last drawn
  int32_t saved_left, saved_top, saved_width, saved_height;   // the save-under's screen area
  uint16_t save_under[CURSOR_SIZE * CURSOR_SIZE];
  uint16_t composition[CURSOR_SIZE * (CURSOR_SIZE + 1)];     // the last row is scratch
};
extern CURSOR_STATE g_cursor;

// Clears the state (the module's load, each session start).
void cursor_reset();
// Reads misc\mouse: every line "mouse <kind name> <animation name>". 0 on the first
// error (reported under I_MOUSE, or by the animation lookup); an empty file is 1.
int load_mouse_desc();
// The kind of an exact, case-sensitive name; -1 after a report for any other.
int cursor_kind_by_name(const char* name);

void cursor_set(int32_t kind, int32_t variant, int32_t direction);
// Where the cursor was last drawn.
void cursor_position(int32_t* x, int32_t* y);
// With a picture: its box at the cursor position (not clipped) and 1; else
// (0, 0, -1, -1) and 0.
int cursor_rect(int32_t rect[4]);
// Advances the animation and follows the pointer; non-zero when it must be redrawn.
int cursor_animate();
// Once per frame with the primary surface locked: every row of the old and the new
// cursor area is written once, with its final content.
void draw_mouse_cursor();

// Paints the cursor into the frame layer over a rectangle about to be copied, taking
// the frame layer's pixels there into the save-under first.
void cursor_paint_frame(const int32_t rect[4]);
// Paints it into a window surface over a screen rectangle about to be presented; the
// restore puts the surface's own pixels back afterwards.
void cursor_paint_surface(const int32_t rect[4], const BLIT_TARGET* surface, int32_t surface_left,
                          int32_t surface_top);
void cursor_restore_surface(const int32_t rect[4], const BLIT_TARGET* surface, int32_t surface_left,
                            int32_t surface_top);
