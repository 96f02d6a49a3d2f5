// Fog of war on the screen: the frame layer darkened per 16 x 8 cell from the fog
// map's corner values, in place or on the way to the primary surface.
#pragma once
#include <cstdint>

// 27 and 49: darkens the frame layer's cells of the inclusive pixel rectangle; left
// a multiple of 16, top a multiple of 8, a whole number of cells (not clipped).
void apply_fog(int left, int top, int right, int bottom);
// 47: the same darkening written to the primary surface, the frame layer left as it
// is; locks the surface when it is not locked, nothing when the lock fails.
void present_fogged(int left, int top, int right, int bottom);

// The plain bodies, cell by cell and pixel by pixel: the reference the tests hold
// the fast ones to, bit for bit.
namespace plain {
void apply_fog(int left, int top, int right, int bottom);
void present_fogged(int left, int top, int right, int bottom);
}  // namespace plain
