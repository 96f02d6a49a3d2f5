// The renderer's one record: screen state followed by the table of 59 drawing
// operations. The launcher and the game module reach the renderer only through it.
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/display/window.h"

struct plat_display;
struct plat_surface;

// A run-length picture: a 9-byte header followed by height rows, each a u16 byte
// count and that many code bytes. Read in place from picture files; unaligned.
#pragma pack(push, 1)
struct RLE_SPRITE {
  int16_t dx;          // left column = x + dx
  int16_t dy;          // top row = y + dy
  uint16_t width_m1;   // width minus one
  uint16_t height;     // rows
  uint8_t format;      // RLE_OPAQUE, RLE_BLEND, RLE_SHADOW or RLE_ALPHA
  uint8_t rows[1];     // row data follows
};
#pragma pack(pop)
static_assert(offsetof(RLE_SPRITE, rows) == 9, "sprite header is 9 bytes");

enum : uint8_t { RLE_OPAQUE = 0xA1, RLE_BLEND = 0xA2, RLE_SHADOW = 0xA3, RLE_ALPHA = 0xA9 };

constexpr uint16_t COLOUR_KEY = 0xF81F;   // magenta in 565: transparent where a colour is drawn directly

// A 16-bit memory image to draw into: pixel (x, y) is base[y * pitch + x].
// The clip rectangle is inclusive and lies inside the image.
struct BLIT_TARGET {
  uint16_t* base;
  int32_t pitch;        // pixels per row
  int32_t clip_left, clip_top, clip_right, clip_bottom;
};

// A bitmap font as the renderer's text operations read it: 256 u32 glyph offsets
// from the block's start, the pen advance less 2 of character c at byte 0x404 + 2c.
typedef void RENDER_FONT;

// Fog map: one value per corner of the 16 x 8 screen cells; corner of cell (0, 0)
// at row 8, column 8.
constexpr int FOG_ROWS = 112;
constexpr int FOG_COLUMNS = 80;

struct DRAW_INTERFACE;

// Operation slots, in table order.
struct DRAW_OPERATIONS {
  void (*reset_screen_clip)();                                      // 0: whole screen, ring origin 0
  int (*open_display)(plat_hwnd window, int exclusive);             // 1: closes first; 1/0
  void (*close_display)();                                          // 2: restores the mode when exclusive
  int (*set_display_mode)(int width, int height);                   // 3: mode, window size, primary, clip
                                                                    //    (never past the layers); 1/0
  uint32_t (*set_pixel_masks)(uint32_t red, uint32_t green, uint32_t blue);  // 4: returns the spread mask
  void (*release_primary)();                                        // 5
  int (*lock_primary)();                                            // 6: restores a lost primary; 1/0, 0 without one
  void (*unlock_primary)();                                         // 7
  void (*scroll_screen)(int dx, int dy);                            // 8: moves the ring origin of all layers
  void (*convert_pixels_keyed)(const uint16_t* source, uint16_t* destination, int count);   // 9: 565 -> display, key kept
  void (*convert_pixels_strided)(const uint32_t* source, uint32_t* destination, int count); // 10: low halves, no key
  int (*measure_text)(const char* text, const RENDER_FONT* font);   // 11: pen advance
  void (*draw_text_back)(int x, int y, const char* text, const RENDER_FONT* font, const uint16_t* palette);  // 12
  void (*draw_text)(int x, int y, const char* text, const RENDER_FONT* font, const uint16_t* palette);       // 13
  void (*draw_rhomb_back)(int x, int y, int left, int right, int top, int bottom, const uint8_t* tile);      // 14: lit diamond
  void (*blend_rhomb)(int x, int y, uint32_t colour);                                                         // 15
  void (*blit_sprite_blend_back_fixed1)(int x, int y, const RLE_SPRITE* sprite);                             // 16
  void (*blit_sprite_blend_back_fixed2)(int x, int y, const RLE_SPRITE* sprite);                             // 17
  void (*blit_object_blend_back_fixed0)(int x, int y, int d, const RLE_SPRITE* sprite);                      // 18
  void (*blit_object_back)(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite);          // 19: depth written
  void (*blit_object_blend_back)(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite);    // 20: depth written
  void (*blit_sprite_blend_back)(int x, int y, const uint16_t* palette, const RLE_SPRITE* sprite);           // 21
  void (*blit_shadow_back)(int x, int y, int flag, const RLE_SPRITE* sprite);                                // 22
  void (*restore_from_back)(int x, int y, int w, int h);                                                      // 23: background -> frame
  void (*put_pixel_back)(int x, int y, uint32_t colour);                                                      // 24
  void (*shade_rhomb)(int x, int y, int left, int right, int top, int bottom);                               // 25
  void (*mask_rhomb)(int x, int y, int left, int right, int top, int bottom, const uint8_t* tile);           // 26
  void (*apply_fog)(int left, int top, int right, int bottom);                                               // 27
  void (*blit_sprite)(int x, int y, const uint16_t* palette, const RLE_SPRITE* sprite);                      // 28: 0xA1
  void (*blit_sprite_direct)(int x, int y, const RLE_SPRITE* sprite);                                        // 29: 16-bit colours
  void (*blit_sprite_blend)(int x, int y, const uint16_t* palette, const RLE_SPRITE* sprite);                // 30: 0xA2
  void (*blit_sprite_depth)(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite);         // 31
  void (*blit_sprite_blend_depth)(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite);   // 32
  void (*blit_sprite_blend_depth_checker)(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite);  // 33
  void (*blit_sprite_alpha_depth)(int x, int y, int d, const uint32_t* alpha_palette, const RLE_SPRITE* sprite);    // 34
  void (*blit_shadow)(int x, int y, int flag, const RLE_SPRITE* sprite);                                     // 35
  void (*blit_sprite_add_depth)(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite);     // 36
  void (*blit_light_depth)(int x, int y, int d, const RLE_SPRITE* sprite);                                   // 37
  void (*blit_sprite_faded)(int x, int y, int level, const uint16_t* palette, const RLE_SPRITE* sprite);     // 38
  void (*put_pixel)(int x, int y, uint32_t colour);                                                           // 39
  void (*fill_rect)(int x, int y, int w, int h, uint32_t colour);                                             // 40
  void (*draw_rect)(int x, int y, int w, int h, uint32_t colour);                                             // 41
  void (*draw_hline)(int x, int y, int length, uint32_t colour);                                              // 42
  void (*draw_vline)(int x, int y, int length, uint32_t colour);                                              // 43
  void (*blend_rect)(int x, int y, int w, int h, uint32_t colour);                                            // 44
  void (*draw_rect_signed)(int x, int y, int w, int h, uint32_t colour);                                      // 45
  void (*draw_circle)(int x, int y, int r, uint32_t colour, int spacing);                                     // 46
  void (*present_fogged)(int left, int top, int right, int bottom);                                          // 47
  void (*present_rect)(int x, int y, int w, int h);                                                           // 48
  void (*apply_fog_again)(int left, int top, int right, int bottom);                                         // 49: same as 27
  void (*grab_rect)(int x, int y, int w, int h, int dest_x, int dest_y, int dest_pitch, uint16_t* dest_base);  // 50
  void (*clear_depth_flag)(int x, int y, int w, int h);                                                       // 51
  void (*reset_depth)();                                                                                       // 52
  void (*present_image)(int src_x, int src_y, int w, int h, int dest_x, int dest_y, int src_pitch,
                        const uint16_t* src_base);                                                            // 53
  void (*copy_image_rect)(int src_x, int src_y, int src_pitch, const uint16_t* src_base, int dest_x, int dest_y,
                          int dest_pitch, uint16_t* dest_base, int w, int h);                                 // 54
  void (*blit_sprite_to)(int x, int y, const RLE_SPRITE* sprite, const void* palette, const BLIT_TARGET* target);  // 55
  void (*blit_sprite_faded_to)(int x, int y, int level, const uint16_t* palette, const RLE_SPRITE* sprite,
                               const BLIT_TARGET* target);                                                    // 56
  void (*blit_sprite_mask_to)(int x, int y, const RLE_SPRITE* sprite, uint32_t value, const BLIT_TARGET* target,
                              uint8_t* mask_base);                                                            // 57
  void (*drop_display)();                                           // 58: releases without restoring the mode
};
static_assert(sizeof(DRAW_OPERATIONS) == 59 * sizeof(void*), "59 operation slots");

struct DRAW_INTERFACE {
  int32_t clip_left, clip_top, clip_right, clip_bottom;   // inclusive, inside the screen
  int32_t ring_origin;      // byte offset of screen pixel (0, 0) in each layer
  int32_t ring_rows;        // screen rows before the wrap
  int32_t width, height;
  int32_t pitch;            // bytes per layer row
  uint16_t* frame;
  uint16_t* background;
  uint16_t* depth;
  void* locked_surface;     // primary pixels while locked
  uint16_t red_mask[2], green_mask[2], blue_mask[2];
  uint16_t red_shift, green_shift, blue_shift;
  uint16_t low_bits[2];
  uint16_t top_bits[2];
  uint16_t not_low_bits[2];
  uint16_t not_top_bits[2];
  uint32_t spread_mask;
  uint32_t spread_top_bits;
  int32_t locked_pitch;
  uint16_t shadow_tint[2];
  uint8_t fog_map[FOG_ROWS][FOG_COLUMNS];
  uint16_t terrain_palette[64][256];
  uint16_t fixed_tables[3][256];
  plat_hwnd window;
  int32_t exclusive;
  plat_display* display;    // null when no display is open
  plat_surface* primary;    // null when released
  DRAW_OPERATIONS op;
};

// The renderer library's one export, bound by name: points the layers at the
// static buffers, resets the clip, fills the slots and returns the one record.
// It leaves the display alone and may be called again (same record, layers kept).
#define ZRDRAW_EXPORT extern "C" __attribute__((visibility("default")))
ZRDRAW_EXPORT DRAW_INTERFACE* ZRDraw_Init();
typedef DRAW_INTERFACE* (*ZRDRAW_INIT_FN)();
