// Clipped primitives on the frame and background layers: pixels, runs, rectangles,
// the selection band's outline and the dotted isometric circle.
#pragma once
#include <cstdint>

void put_pixel(int x, int y, uint32_t colour);        // 39: frame layer, inside the clip only
void put_pixel_back(int x, int y, uint32_t colour);   // 24: background layer, likewise
// 42: pixels x .. x + length - 1 of row y, clipped.
void draw_hline(int x, int y, int length, uint32_t colour);
// 43: pixels y .. y + length - 1 of column x, clipped.
void draw_vline(int x, int y, int length, uint32_t colour);
// 41: top and bottom runs, then the left and right columns.
void draw_rect(int x, int y, int w, int h, uint32_t colour);
void fill_rect(int x, int y, int w, int h, uint32_t colour);    // 40
// 44: each pixel the per-channel mean of itself and the colour.
void blend_rect(int x, int y, int w, int h, uint32_t colour);
// 45: outline from a corner with signed extents; edges outside the clip are left out.
void draw_rect_signed(int x, int y, int w, int h, uint32_t colour);
// 46: ellipse of radii r and r / 2 traced from (cx + r, cy); a pixel each time the
// path length since the last one exceeds spacing (65,536 per straight step).
void draw_circle(int cx, int cy, int r, uint32_t colour, int spacing);
