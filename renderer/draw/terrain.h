// Terrain diamonds: 64 x 32-pixel cells of the isometric map, drawn lit from four
// corner levels through the terrain palette, and the diamond-shaped tint, shade and
// mask of the frame layer. (x, y) is the diamond's middle column and top row.
#pragma once
#include <cstdint>

constexpr int RHOMB_TILE_BYTES = 1024;   // rows of 3, 7, ..., 63, then 61, ..., 1 indices

// 14: a lit tile into the background layer, with the checkerboard dither between a
// light row and its partner row (level XOR 32). Corner levels are taken modulo 32.
void draw_rhomb_back(int x, int y, int left, int right, int top, int bottom, const uint8_t* tile);
// 15: pixel := (pixel with each channel halved) + colour, whose channels are halved already.
void blend_rhomb(int x, int y, uint32_t colour);
// 25: each pixel scaled by its interpolated level / 32; levels of 32 and more leave it.
void shade_rhomb(int x, int y, int left, int right, int top, int bottom);
// 26: black where the tile's byte is not 0.
void mask_rhomb(int x, int y, int left, int right, int top, int bottom, const uint8_t* tile);

// The dither phase the four diamond operations carry from call to call (0 or 0x20).
uint32_t rhomb_dither_phase();

// The plain body of slot 14, level and dither worked out at every pixel: the
// reference the tests hold the fast one to, bit for bit.
namespace plain {
void draw_rhomb_back(int x, int y, int left, int right, int top, int bottom, const uint8_t* tile);
}  // namespace plain
