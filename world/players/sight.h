// Sight: the circle table of "circ.dat", rays cast over a circle and discs marked whole,
// all marking the sides' bits in the fog layer.
#pragma once
#include <cstdint>

constexpr int SIGHT_RADII = 32;          // radius 0..31; radius 0 is empty
constexpr int SIGHT_RADIUS_MAX = SIGHT_RADII - 1;

// One offset of a circle, in cells.
struct SIGHT_POINT {
  int8_t dx;
  int8_t dy;
};

// The cells at one sight radius (heap block "viscirc <radius>").
struct SIGHT_CIRCLE {
  uint16_t count;
  SIGHT_POINT* points;
};
extern SIGHT_CIRCLE g_sight_circles[SIGHT_RADII];
// "plane.vis", loaded whole with the circles; nothing reads it.
extern void* g_plane_vis;

// Reads "circ.dat" through the data paths (a missing file is reported by the file layer
// and gives 0), then "plane.vis"; 1. A short file leaves the radii it lacks empty.
int load_vis_circles();
// Frees every circle's points and "plane.vis".
void free_vis_circles();

// For side 0..3: a ray from the cell (x, y) to every point of the circle of the radius
// (clamped to 0..31). Nothing from a cell off the map.
void cast_sight_rays(int x, int y, int radius, int side);
// Marks the cells from (x, y) towards (x + dx, y + dy) with mask until a cell blocks: bit
// 11 always, bit 12 while the ray has not started on or crossed raised ground (bit 13).
// The blocking cell is marked; the start cell is marked without telling the map.
void cast_sight_ray(int x, int y, int dx, int dy, uint32_t mask);
// For side 0..3: marks the disc of the circle of the radius (clamped to 0..31) without rays,
// never on the border rings.
void mark_sight_circle(int x, int y, int radius, int side);
