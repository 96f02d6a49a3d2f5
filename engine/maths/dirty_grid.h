// Dirty-cell grids: one flag byte per 16 x 8-pixel screen cell, marking and rectangle scans.
#pragma once
#include <cstdint>

struct RLE_SPRITE;

constexpr int DIRTY_CELL_WIDTH = 16;
constexpr int DIRTY_CELL_HEIGHT = 8;
constexpr int DIRTY_GRID_MAX_COLUMNS = 64;   // one row is 64 bytes; only the first columns are used
constexpr int DIRTY_GRID_MAX_ROWS = 96;      // 768 screen rows

// A grid of flag bytes; pixel (x, y) lies in cell (x >> 4, y >> 3). The owner sets columns
// (at most 64) and rows (at most 96); what each bit means is the owner's business.
struct DIRTY_GRID {
  int32_t columns;
  int32_t rows;
  uint8_t cells[DIRTY_GRID_MAX_ROWS][DIRTY_GRID_MAX_COLUMNS];
};

// The scan contexts keep their fields in this order but are not packed: nothing stores them,
// and packed 32-bit fields would be misaligned for every reference taken to them.

// Context of the any-bit and all-bits scans. The window is in cells, right and bottom
// exclusive; the rectangle found is in pixels, inclusive.
struct DIRTY_SCAN {
  int32_t x1, y1, x2, y2;          // out: the last rectangle found
  uint8_t wanted;                  // in: bits that make a cell belong to a rectangle
  uint8_t keep;                    // in: each cell taken is ANDed with this
  int32_t left, top, right, bottom;
};

// Context of the two-mask scan: cells with a bit of mask_a or mask_b; found tells which of
// those bits the rectangle's first cell had, and the rectangle grows only over cells sharing them.
struct DIRTY_SCAN_PAIR {
  int32_t x1, y1, x2, y2;          // out: the last rectangle found
  uint8_t found;                   // out: the first cell's bits of mask_a | mask_b
  uint8_t mask_a, mask_b;          // in
  int32_t left, top, right, bottom;
};

// Clears the used bytes of every row.
void dirty_grid_clear(DIRTY_GRID* grid);
// ORs bits into every cell of the pixel rectangle (inclusive corners), clipped to the grid.
void dirty_grid_mark(DIRTY_GRID* grid, int x1, int y1, int x2, int y2, uint8_t bits);
// Marks the whole area of a sprite drawn at (x, y), from its header's hot spot and size.
void dirty_grid_mark_sprite(DIRTY_GRID* grid, int x, int y, const RLE_SPRITE* sprite, uint8_t bits);
// Clears bits in every cell of the pixel rectangle, clipped like dirty_grid_mark.
void dirty_grid_clear_rect(DIRTY_GRID* grid, int x1, int y1, int x2, int y2, uint8_t bits);
// Clears bits in every used cell.
void dirty_grid_clear_bits(DIRTY_GRID* grid, uint8_t bits);
// Moves the flags by a pixel offset in whole cells (dx >> 4, dy >> 3); flags moved out are
// lost and the cells left behind are cleared.
void dirty_grid_scroll(DIRTY_GRID* grid, int dx, int dy);

// Scans pull maximal rectangles of qualifying cells out of the window, applying keep (or
// clearing the masks) to every cell they take. Loop first, next, next, ... until 0; next
// resumes after the previous rectangle. first clips the window to the grid.
int dirty_grid_first_any(DIRTY_GRID* grid, DIRTY_SCAN* scan);   // cells with any wanted bit
int dirty_grid_next_any(DIRTY_GRID* grid, DIRTY_SCAN* scan);
int dirty_grid_first_all(DIRTY_GRID* grid, DIRTY_SCAN* scan);   // cells with all wanted bits
int dirty_grid_next_all(DIRTY_GRID* grid, DIRTY_SCAN* scan);
int dirty_grid_first_either(DIRTY_GRID* grid, DIRTY_SCAN_PAIR* scan);
int dirty_grid_next_either(DIRTY_GRID* grid, DIRTY_SCAN_PAIR* scan);
