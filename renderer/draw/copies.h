// Unclipped rectangle copies between the layers, memory images and the locked
// primary surface. Callers keep their rectangles inside the screen and the images.
#pragma once
#include <cstdint>

// 23: background layer -> frame layer, same place.
void restore_from_back(int x, int y, int w, int h);
// 50: frame layer -> a memory image (pitch in pixels) at (dest_x, dest_y).
void grab_rect(int x, int y, int w, int h, int dest_x, int dest_y, int dest_pitch, uint16_t* dest_base);
// 54: memory image -> memory image, pitches in pixels.
void copy_image_rect(int src_x, int src_y, int src_pitch, const uint16_t* src_base, int dest_x, int dest_y,
                     int dest_pitch, uint16_t* dest_base, int w, int h);
// 48: frame layer -> the primary surface, same place. Locks the surface for the
// copy when it is not locked; nothing when the lock fails.
void present_rect(int x, int y, int w, int h);
// 53: memory image -> the primary surface at (dest_x, dest_y); locks as present_rect.
void present_image(int src_x, int src_y, int w, int h, int dest_x, int dest_y, int src_pitch,
                   const uint16_t* src_base);

// Row y of the locked primary surface.
uint16_t* primary_row(int y);
