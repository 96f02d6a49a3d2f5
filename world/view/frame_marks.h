// Frame checks: the screen cells a frame marked for repainting, beside those of the
// bridges. Bridges put their pictures into the view again in every terrain pass, and
// each such picture marks its cells, so a frame in which nothing changed still marks
// the bridges' cells; what a check counts is everything else.
#pragma once
#include <cstdint>

struct DIRTY_GRID;

// The cells of the grid holding any of the bits, leaving out every cell under a bridge
// picture of the view's sprite layers.
int marked_cells_beside_bridges(const DIRTY_GRID* grid, uint8_t bits);
