// Marking, clearing, scrolling and rectangle scans of dirty-cell grids.
#include "engine/maths/dirty_grid.h"

#include <cstring>

#include "renderer/draw_interface.h"

namespace {

// The owner sets the size; never reach past the record whatever it says.
int used_columns(const DIRTY_GRID* grid) {
  const int c = grid->columns;
  return c < 0 ? 0 : (c > DIRTY_GRID_MAX_COLUMNS ? DIRTY_GRID_MAX_COLUMNS : c);
}

int used_rows(const DIRTY_GRID* grid) {
  const int r = grid->rows;
  return r < 0 ? 0 : (r > DIRTY_GRID_MAX_ROWS ? DIRTY_GRID_MAX_ROWS : r);
}

// Inclusive cell span of a pixel rectangle after clipping; false when nothing is touched.
struct CellSpan {
  int c1, r1, c2, r2;
};

bool clip_to_cells(const DIRTY_GRID* grid, int x1, int y1, int x2, int y2, CellSpan* span) {
  const int columns = used_columns(grid);
  const int rows = used_rows(grid);
  int c1 = x1 >> 4, r1 = y1 >> 3, c2 = x2 >> 4, r2 = y2 >> 3;
  if (c1 < 0) c1 = 0;
  if (r1 < 0) r1 = 0;
  if (c1 >= columns || r1 >= rows || c2 < 0 || r2 < 0) return false;
  if (c2 >= columns) c2 = columns - 1;
  if (r2 >= rows) r2 = rows - 1;
  if (c2 < c1 || r2 < r1) return false;
  *span = {c1, r1, c2, r2};
  return true;
}

// Cell window of a scan, right and bottom exclusive.
struct Window {
  int left, top, right, bottom;
};

template <class Scan>
Window clip_window(const DIRTY_GRID* grid, Scan* scan) {
  if (scan->right > used_columns(grid)) scan->right = used_columns(grid);
  if (scan->bottom > used_rows(grid)) scan->bottom = used_rows(grid);
  if (scan->left < 0) scan->left = 0;
  if (scan->top < 0) scan->top = 0;
  return {scan->left, scan->top, scan->right, scan->bottom};
}

struct Cell {
  int c, r;
};

// First cell from (c0, r0) in reading order inside the window that passes test.
template <class Test>
bool find_first(const DIRTY_GRID* grid, const Window& w, Cell from, Test test, Cell* found) {
  for (int r = from.r; r < w.bottom; ++r) {
    for (int c = (r == from.r ? from.c : w.left); c < w.right; ++c) {
      if (test(grid->cells[r][c])) {
        *found = {c, r};
        return true;
      }
    }
  }
  return false;
}

// Where next resumes: the row of the last rectangle's top, after its right edge. A context
// that does not describe a rectangle inside the window starts over at the window's corner.
template <class Scan>
Cell resume_point(const Window& w, const Scan* scan) {
  Cell from{(scan->x2 >> 4) + 1, scan->y1 >> 3};
  if (from.r < w.top) from = {w.left, w.top};
  if (from.c < w.left) from.c = w.left;
  return from;
}

// Takes the start cell, the run to its right and the rows below as the rules allow.
// grows: a cell may join; take: what joining does to a cell; sides: whether the cells
// beside the run in a lower row must not grow for that row to be taken.
template <class Grows, class Take>
int take_rectangle(DIRTY_GRID* grid, const Window& w, Cell start, Grows grows, Take take, bool sides,
                   int32_t out[4]) {
  const int c = start.c;
  uint8_t* row = grid->cells[start.r];
  take(row[c]);
  int e = c;
  while (e + 1 < w.right && grows(row[e + 1])) take(row[++e]);

  int below = start.r + 1;
  for (; below < w.bottom; ++below) {
    uint8_t* next = grid->cells[below];
    bool fits = true;
    for (int i = c; i <= e && fits; ++i) fits = grows(next[i]);
    if (fits && sides) {
      if (c > w.left && grows(next[c - 1])) fits = false;
      if (e < w.right - 1 && grows(next[e + 1])) fits = false;
    }
    if (!fits) break;
    for (int i = c; i <= e; ++i) take(next[i]);
  }
  out[0] = c * DIRTY_CELL_WIDTH;
  out[1] = start.r * DIRTY_CELL_HEIGHT;
  out[2] = e * DIRTY_CELL_WIDTH + DIRTY_CELL_WIDTH - 1;
  out[3] = below * DIRTY_CELL_HEIGHT - 1;
  return 1;
}

template <class Test>
int scan_single(DIRTY_GRID* grid, DIRTY_SCAN* scan, const Window& w, Cell from, Test test) {
  Cell start;
  if (!find_first(grid, w, from, test, &start)) return 0;
  const uint8_t keep = scan->keep;
  int32_t out[4];
  take_rectangle(grid, w, start, test, [keep](uint8_t& cell) { cell &= keep; }, true, out);
  scan->x1 = out[0];
  scan->y1 = out[1];
  scan->x2 = out[2];
  scan->y2 = out[3];
  return 1;
}

auto any_test(const DIRTY_SCAN* scan) {
  const uint8_t wanted = scan->wanted;
  return [wanted](uint8_t cell) { return (cell & wanted) != 0; };
}

auto all_test(const DIRTY_SCAN* scan) {
  const uint8_t wanted = scan->wanted;
  return [wanted](uint8_t cell) { return (cell & wanted) == wanted; };
}

int scan_pair(DIRTY_GRID* grid, DIRTY_SCAN_PAIR* scan, const Window& w, Cell from) {
  const uint8_t either = scan->mask_a | scan->mask_b;
  Cell start;
  if (!find_first(grid, w, from, [either](uint8_t cell) { return (cell & either) != 0; }, &start)) return 0;
  const uint8_t found = grid->cells[start.r][start.c] & either;
  const uint8_t keep = static_cast<uint8_t>(~either);
  int32_t out[4];
  take_rectangle(
      grid, w, start, [found](uint8_t cell) { return (cell & found) != 0; },
      [keep](uint8_t& cell) { cell &= keep; }, false, out);
  scan->x1 = out[0];
  scan->y1 = out[1];
  scan->x2 = out[2];
  scan->y2 = out[3];
  scan->found = found;
  return 1;
}

}  // namespace

void dirty_grid_clear(DIRTY_GRID* grid) {
  const int columns = used_columns(grid);
  for (int r = 0, rows = used_rows(grid); r < rows; ++r) std::memset(grid->cells[r], 0, columns);
}

void dirty_grid_mark(DIRTY_GRID* grid, int x1, int y1, int x2, int y2, uint8_t bits) {
  CellSpan s;
  if (!clip_to_cells(grid, x1, y1, x2, y2, &s)) return;
  for (int r = s.r1; r <= s.r2; ++r)
    for (int c = s.c1; c <= s.c2; ++c) grid->cells[r][c] |= bits;
}

void dirty_grid_mark_sprite(DIRTY_GRID* grid, int x, int y, const RLE_SPRITE* sprite, uint8_t bits) {
  // The header holds the width minus one: the last column is left + width_m1, so the
  // sprite's rightmost pixel column is marked too.
  const int left = x + sprite->dx;
  const int top = y + sprite->dy;
  dirty_grid_mark(grid, left, top, left + sprite->width_m1, top + sprite->height - 1, bits);
}

void dirty_grid_clear_rect(DIRTY_GRID* grid, int x1, int y1, int x2, int y2, uint8_t bits) {
  CellSpan s;
  if (!clip_to_cells(grid, x1, y1, x2, y2, &s)) return;
  const uint8_t keep = static_cast<uint8_t>(~bits);
  for (int r = s.r1; r <= s.r2; ++r)
    for (int c = s.c1; c <= s.c2; ++c) grid->cells[r][c] &= keep;
}

void dirty_grid_clear_bits(DIRTY_GRID* grid, uint8_t bits) {
  const uint8_t keep = static_cast<uint8_t>(~bits);
  const int columns = used_columns(grid);
  for (int r = 0, rows = used_rows(grid); r < rows; ++r)
    for (int c = 0; c < columns; ++c) grid->cells[r][c] &= keep;
}

void dirty_grid_scroll(DIRTY_GRID* grid, int dx, int dy) {
  const int columns = used_columns(grid);
  const int rows = used_rows(grid);
  const int cdx = dx >> 4;
  const int cdy = dy >> 3;
  if (cdx > columns || -cdx > columns || cdy > rows || -cdy > rows) {
    dirty_grid_clear(grid);
    return;
  }
  // Moving down, fill rows from the bottom so each source row is read before it is overwritten.
  for (int i = 0; i < rows; ++i) {
    const int r = cdy > 0 ? rows - 1 - i : i;
    uint8_t* to = grid->cells[r];
    const int from_row = r - cdy;
    if (from_row < 0 || from_row >= rows) {
      std::memset(to, 0, columns);
      continue;
    }
    const uint8_t* from = grid->cells[from_row];
    if (cdx >= 0) {
      std::memmove(to + cdx, from, columns - cdx);
      std::memset(to, 0, cdx);
    } else {
      std::memmove(to, from - cdx, columns + cdx);
      std::memset(to + columns + cdx, 0, -cdx);
    }
  }
}

int dirty_grid_first_any(DIRTY_GRID* grid, DIRTY_SCAN* scan) {
  const Window w = clip_window(grid, scan);
  return scan_single(grid, scan, w, {w.left, w.top}, any_test(scan));
}

int dirty_grid_next_any(DIRTY_GRID* grid, DIRTY_SCAN* scan) {
  const Window w = clip_window(grid, scan);
  return scan_single(grid, scan, w, resume_point(w, scan), any_test(scan));
}

int dirty_grid_first_all(DIRTY_GRID* grid, DIRTY_SCAN* scan) {
  const Window w = clip_window(grid, scan);
  return scan_single(grid, scan, w, {w.left, w.top}, all_test(scan));
}

int dirty_grid_next_all(DIRTY_GRID* grid, DIRTY_SCAN* scan) {
  const Window w = clip_window(grid, scan);
  return scan_single(grid, scan, w, resume_point(w, scan), all_test(scan));
}

int dirty_grid_first_either(DIRTY_GRID* grid, DIRTY_SCAN_PAIR* scan) {
  const Window w = clip_window(grid, scan);
  return scan_pair(grid, scan, w, {w.left, w.top});
}

int dirty_grid_next_either(DIRTY_GRID* grid, DIRTY_SCAN_PAIR* scan) {
  const Window w = clip_window(grid, scan);
  return scan_pair(grid, scan, w, resume_point(w, scan));
}
