// Tests of dirty-cell grids: clipped marking, clearing, scrolling and the rectangle scans.
#include "engine/maths/dirty_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "engine/maths/random.h"
#include "renderer/draw_interface.h"

namespace {

using CellSet = std::set<std::pair<int, int>>;   // (column, row)

constexpr uint8_t kUnused = 0xEE;   // bytes beyond the used columns must never change

// The fill comes first and the size is set before clearing, because dirty_grid_clear is to zero
// just the used columns and rows. What lies beyond keeps kUnused, which expect_unused_bytes_intact
// looks for later.
std::unique_ptr<DIRTY_GRID> make_grid(int columns, int rows) {
  auto grid = std::make_unique<DIRTY_GRID>();
  std::memset(grid->cells, kUnused, sizeof grid->cells);
  grid->columns = columns;
  grid->rows = rows;
  dirty_grid_clear(grid.get());
  return grid;
}

CellSet flagged(const DIRTY_GRID& grid) {
  CellSet cells;
  for (int r = 0; r < grid.rows; ++r)
    for (int c = 0; c < grid.columns; ++c)
      if (grid.cells[r][c]) cells.insert({c, r});
  return cells;
}

// Writes the cells directly instead of through dirty_grid_mark, so the scan tests do not depend on
// marking. The coordinates are cells and are not checked.
void flag(DIRTY_GRID* grid, const CellSet& cells, uint8_t bits) {
  for (auto [c, r] : cells) grid->cells[r][c] |= bits;
}

void expect_unused_bytes_intact(const DIRTY_GRID& grid) {
  for (int r = 0; r < DIRTY_GRID_MAX_ROWS; ++r)
    for (int c = 0; c < DIRTY_GRID_MAX_COLUMNS; ++c)
      if (r >= grid.rows || c >= grid.columns) {
        // ASSERT leaves the helper at the first changed byte, so one overrun gives one message
        // rather than one for each cell.
        ASSERT_EQ(grid.cells[r][c], kUnused) << c << ", " << r;
      }
}

struct Rect {
  int x1, y1, x2, y2;
  bool operator==(const Rect&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Rect; otherwise failures print raw bytes.
void PrintTo(const Rect& r, std::ostream* os) { *os << "(" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")"; }

// A template because DIRTY_SCAN and DIRTY_SCAN_PAIR are separate types that both name their
// corners x1, y1, x2 and y2.
template <class Scan>
Rect rect_of(const Scan& s) {
  return {s.x1, s.y1, s.x2, s.y2};
}

// Pixel rectangle of the cells (c1, r1) to (c2, r2).
Rect cells_rect(int c1, int r1, int c2, int r2) { return {16 * c1, 8 * r1, 16 * c2 + 15, 8 * r2 + 7}; }

// Every rectangle of an any-bit scan over the window, clearing the wanted bits.
std::vector<Rect> scan_any(DIRTY_GRID* grid, uint8_t wanted, int left, int top, int right, int bottom) {
  DIRTY_SCAN scan{};
  scan.wanted = wanted;
  // The operator ~ works on int, hence the cast back to a byte: wanted 0x02 gives keep 0xFD, which
  // clears that bit alone in the cells taken.
  scan.keep = static_cast<uint8_t>(~wanted);
  // The window is in cells with right and bottom exclusive, while the rectangles found are in
  // pixels with both ends inclusive.
  scan.left = left, scan.top = top, scan.right = right, scan.bottom = bottom;
  std::vector<Rect> found;
  for (int more = dirty_grid_first_any(grid, &scan); more; more = dirty_grid_next_any(grid, &scan)) {
    found.push_back(rect_of(scan));
    // A scan that failed to clear what it takes could return rectangles for ever; the cap turns
    // that into a failed comparison instead of a hang.
    if (found.size() > 10000) break;
  }
  return found;
}

// Keeps the found bits next to their rectangle, because the next call of the scan overwrites both
// in the context.
struct PairRect {
  Rect rect;
  uint8_t found;
};

std::vector<PairRect> scan_either(DIRTY_GRID* grid, uint8_t a, uint8_t b, int left, int top, int right, int bottom) {
  DIRTY_SCAN_PAIR scan{};
  // There is no keep mask here: the pair scan itself removes both masks from the cells it takes.
  scan.mask_a = a, scan.mask_b = b;
  scan.left = left, scan.top = top, scan.right = right, scan.bottom = bottom;
  std::vector<PairRect> found;
  for (int more = dirty_grid_first_either(grid, &scan); more; more = dirty_grid_next_either(grid, &scan)) {
    found.push_back({rect_of(scan), scan.found});
    if (found.size() > 10000) break;
  }
  return found;
}

TEST(DirtyGridMark, RectanglesAreClippedToTheGrid) {
  // Corners are inclusive pixels, and a cell is 16 x 8 of them, so x2 = 16 already reaches column
  // 1. Negative pixels round down: -1 lies in cell -1, whereas a division that truncates would put
  // it in cell 0 and mark a cell for a rectangle entirely before the grid.
  struct Case {
    const char* what;
    int x1, y1, x2, y2;
    CellSet expected;
  };
  // A 10 x 6 grid: 160 x 48 pixels.
  const Case cases[] = {
      {"one cell", 0, 0, 15, 7, {{0, 0}}},
      {"four cells", 0, 0, 16, 8, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"start before the grid", -100, -100, 5, 5, {{0, 0}}},
      {"one pixel before the grid", -1, -1, 0, 0, {{0, 0}}},
      {"entirely before", -50, -50, -1, -1, {}},
      {"ends in cell -1", -17, 0, -1, 7, {}},
      {"starts at the width", 160, 0, 200, 10, {}},
      {"starts at the height", 0, 48, 10, 60, {}},
      {"end beyond: last cell", 150, 40, 1000, 1000, {{9, 5}}},
      {"end before start", 40, 20, 10, 30, {}},
      {"last row across", 0, 47, 10000, 48,
       {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}}},
  };
  for (const Case& c : cases) {
    auto grid = make_grid(10, 6);
    dirty_grid_mark(grid.get(), c.x1, c.y1, c.x2, c.y2, 0x04);
    EXPECT_EQ(flagged(*grid), c.expected) << c.what;
    // flagged() tells just zero from non-zero, so the exact value is checked separately.
    for (auto [col, row] : c.expected) EXPECT_EQ(grid->cells[row][col], 0x04) << c.what;
    expect_unused_bytes_intact(*grid);
  }
}

TEST(DirtyGridMark, OrsIntoExistingFlags) {
  auto grid = make_grid(4, 4);
  grid->cells[1][1] = 0x80;
  // Pixels 0 to 63 and 0 to 31 cover all 4 x 4 cells, so cell (1,1) becomes 0x80 | 0x01 = 0x81.
  dirty_grid_mark(grid.get(), 0, 0, 63, 31, 0x01);
  EXPECT_EQ(grid->cells[1][1], 0x81);
  EXPECT_EQ(grid->cells[3][3], 0x01);
}

// A row holds 64 cells; a grid that claims more columns or rows than the record has is held
// to the record.
TEST(DirtyGridMark, NeverPastSixtyFourColumns) {
  auto grid = make_grid(64, 2);
  // Pixel 5000 would be column 312, far beyond the 64 cells of a row.
  dirty_grid_mark(grid.get(), 0, 0, 5000, 7, 0x01);
  for (int c = 0; c < 64; ++c) EXPECT_EQ(grid->cells[0][c], 0x01) << c;
  // Rows lie directly one after another in memory, so a mark running past column 63 would show up
  // here in row 1.
  for (int c = 0; c < 64; ++c) EXPECT_EQ(grid->cells[1][c], 0x00) << c;

  // Both sizes now claim more than the array holds, and the clear, mark, scroll and scan that
  // follow must each hold to the array's own limits.
  grid->columns = 200;
  grid->rows = 500;
  dirty_grid_clear(grid.get());
  dirty_grid_mark(grid.get(), 0, 0, 100000, 100000, 0x02);
  EXPECT_EQ(grid->cells[DIRTY_GRID_MAX_ROWS - 1][DIRTY_GRID_MAX_COLUMNS - 1], 0x02);
  // Moves everything one cell right and down. Column 0 and row 0 are left empty, so the single
  // rectangle found starts at cell (1,1).
  dirty_grid_scroll(grid.get(), 16, 8);
  EXPECT_EQ(scan_any(grid.get(), 0x02, 0, 0, 1000, 1000),
            (std::vector<Rect>{cells_rect(1, 1, DIRTY_GRID_MAX_COLUMNS - 1, DIRTY_GRID_MAX_ROWS - 1)}));
}

TEST(DirtyGridMark, SpriteAreaFromItsHeader) {
  struct Case {
    const char* what;
    int x, y;
    int16_t dx, dy;
    // The width is stored less one but the height in full. The last pixel column is therefore x +
    // dx + width_m1 and the last row y + dy + height - 1: the centred case runs from 8 - 8 = 0 to
    // 15 and from 4 - 4 = 0 to 7, exactly one cell.
    uint16_t width_m1, height;
    CellSet expected;
  };
  const Case cases[] = {
      {"hot spot centred", 8, 4, -8, -4, 15, 8, {{0, 0}}},
      // Width 17: the last pixel column lies in the next cell and is marked too.
      {"last column in the next cell", 0, 0, 0, 0, 16, 9, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"off the grid", -100, -100, 0, 0, 31, 16, {}},
      {"clipped at the right", 150, 0, 0, 0, 63, 8, {{9, 0}}},
  };
  for (const Case& c : cases) {
    // Marking needs no pixel data, so a bare header is enough. Its fields are copied in at fixed
    // offsets, which must follow RLE_SPRITE if that layout changes.
    uint8_t bytes[16] = {};
    std::memcpy(bytes + 0, &c.dx, 2);
    std::memcpy(bytes + 2, &c.dy, 2);
    std::memcpy(bytes + 4, &c.width_m1, 2);
    std::memcpy(bytes + 6, &c.height, 2);
    bytes[8] = RLE_OPAQUE;
    auto grid = make_grid(10, 6);
    dirty_grid_mark_sprite(grid.get(), c.x, c.y, reinterpret_cast<const RLE_SPRITE*>(bytes), 0x01);
    EXPECT_EQ(flagged(*grid), c.expected) << c.what;
  }
}

TEST(DirtyGridClear, RectangleBitsAndWholeGrid) {
  auto grid = make_grid(6, 4);
  dirty_grid_mark(grid.get(), 0, 0, 95, 31, 0x07);

  // Columns 16 >> 4 = 1 to 47 >> 4 = 2 in row 8 >> 3 = 1 lose bit 0x01 and go from 0x07 to 0x06;
  // their other bits stay.
  dirty_grid_clear_rect(grid.get(), 16, 8, 47, 15, 0x01);   // cells (1,1)-(2,1)
  dirty_grid_clear_rect(grid.get(), -100, 24, -1, 31, 0x07);   // off the grid: nothing
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c)
      EXPECT_EQ(grid->cells[r][c], (r == 1 && (c == 1 || c == 2)) ? 0x06 : 0x07) << c << ", " << r;

  // Works on the whole grid: 0x07 becomes 0x05, and the two cells already at 0x06 become 0x04.
  dirty_grid_clear_bits(grid.get(), 0x02);
  EXPECT_EQ(grid->cells[0][0], 0x05);
  EXPECT_EQ(grid->cells[1][1], 0x04);
  EXPECT_EQ(grid->cells[3][5], 0x05);

  dirty_grid_clear(grid.get());
  EXPECT_TRUE(flagged(*grid).empty());
  expect_unused_bytes_intact(*grid);
}

// Every cell moves by whole cells; what moves out is lost and what is left behind is empty.
TEST(DirtyGridScroll, MovesByWholeCells) {
  struct Case {
    // dx and dy are pixels, cdx and cdy the cells expected from them, rounded down: 15 pixels move
    // nothing, -1 moves a whole cell, and -20 rows of pixels are -3 cells. The last two cases move
    // by exactly the grid's width or height, which leaves it empty.
    int dx, dy, cdx, cdy;
  };
  const Case cases[] = {
      {16, 0, 1, 0},   {-16, 0, -1, 0},  {0, 8, 0, 1},    {0, -8, 0, -1},  {15, 7, 0, 0},
      {-1, -1, -1, -1}, {32, 16, 2, 2},  {-48, 24, -3, 3}, {40, -20, 2, -3}, {112, 0, 7, 0},
      {0, -48, 0, -6},
  };
  constexpr int kColumns = 7, kRows = 6;
  for (const Case& c : cases) {
    auto grid = make_grid(kColumns, kRows);
    // Each cell gets its own non-zero number, at most 1 + 6 + 50 = 57, so a cell copied from the
    // wrong place is told apart from both the right one and an empty one.
    for (int r = 0; r < kRows; ++r)
      for (int col = 0; col < kColumns; ++col) grid->cells[r][col] = static_cast<uint8_t>(1 + col + 10 * r);
    dirty_grid_scroll(grid.get(), c.dx, c.dy);
    for (int r = 0; r < kRows; ++r) {
      for (int col = 0; col < kColumns; ++col) {
        // Looks back to the cell this one came from. For a scroll of (40, -20), cell (2,0) must
        // hold what was in (0,3), which is 1 + 0 + 30 = 31; a source outside the grid gives 0.
        const int fc = col - c.cdx, fr = r - c.cdy;
        const int expected = (fc >= 0 && fc < kColumns && fr >= 0 && fr < kRows) ? 1 + fc + 10 * fr : 0;
        EXPECT_EQ(grid->cells[r][col], expected) << "scroll " << c.dx << ", " << c.dy << " at " << col << ", " << r;
      }
    }
    expect_unused_bytes_intact(*grid);
  }
}

TEST(DirtyGridScroll, FurtherThanTheGridClearsEverything) {
  // One cell more than the 10 columns or 6 rows, where the count of cells left to move would be
  // negative if it were not limited.
  for (auto [dx, dy] : {std::pair{16 * 11, 0}, std::pair{-16 * 11, 0}, std::pair{0, 8 * 7}, std::pair{0, -8 * 7}}) {
    auto grid = make_grid(10, 6);
    dirty_grid_mark(grid.get(), 0, 0, 159, 47, 0x01);
    dirty_grid_scroll(grid.get(), dx, dy);
    EXPECT_TRUE(flagged(*grid).empty()) << dx << ", " << dy;
  }
}

TEST(DirtyGridScan, AnyBitKeepsRowsWithAFlaggedNeighbourApart) {
  auto grid = make_grid(8, 5);
  // Row 1 has the run 1 to 2, and row 2 has those columns plus column 0. Growing down would cut
  // row 2 and leave a single cell over, so the flagged neighbour stops the growth and row 2 comes
  // out whole.
  flag(grid.get(), {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {0, 2}}, 0x02);
  EXPECT_EQ(scan_any(grid.get(), 0x02, 0, 0, 8, 5),
            (std::vector<Rect>{cells_rect(1, 1, 2, 1), cells_rect(0, 2, 2, 2)}));
  EXPECT_TRUE(flagged(*grid).empty());

  // The same with the neighbour on the right of the run.
  flag(grid.get(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}}, 0x02);
  EXPECT_EQ(scan_any(grid.get(), 0x02, 0, 0, 8, 5),
            (std::vector<Rect>{cells_rect(0, 0, 1, 0), cells_rect(0, 1, 2, 1)}));
}

TEST(DirtyGridScan, AnyBitGrowsDownOverMatchingRows) {
  auto grid = make_grid(8, 6);
  // Rows 1 to 3 repeat the run 1 to 2 with clear cells on both sides, so they merge. Rectangles
  // come in order of their first cell, row by row, which puts (5,2) before (1,5).
  flag(grid.get(), {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}, {5, 2}, {1, 5}}, 0x01);
  EXPECT_EQ(scan_any(grid.get(), 0x01, 0, 0, 8, 6),
            (std::vector<Rect>{cells_rect(1, 1, 2, 3), cells_rect(5, 2, 5, 2), cells_rect(1, 5, 1, 5)}));
}

TEST(DirtyGridScan, KeepDecidesWhatTakenCellsHold) {
  auto grid = make_grid(4, 2);
  grid->cells[0][0] = 0x03;
  grid->cells[0][1] = 0x42;
  grid->cells[0][2] = 0x01;   // no wanted bit: ends the run
  DIRTY_SCAN scan{};
  scan.wanted = 0x02;
  // Taken cells are ANDed with this, and it may differ from the complement of wanted: 0x03 becomes
  // 0x01 and 0x42 becomes 0x40.
  scan.keep = 0xF1;
  scan.right = 4, scan.bottom = 2;
  ASSERT_EQ(dirty_grid_first_any(grid.get(), &scan), 1);
  EXPECT_EQ(rect_of(scan), cells_rect(0, 0, 1, 0));
  EXPECT_EQ(grid->cells[0][0], 0x01);
  EXPECT_EQ(grid->cells[0][1], 0x40);
  EXPECT_EQ(grid->cells[0][2], 0x01);
  // Cell (2,0) still holds 0x01, but that is not a wanted bit, so nothing is left to find.
  EXPECT_EQ(dirty_grid_next_any(grid.get(), &scan), 0);
}

TEST(DirtyGridScan, AllBitsNeedsEveryWantedBit) {
  auto grid = make_grid(6, 3);
  // With wanted 0x03, extra bits do not matter: 0x07 qualifies and keeps 0x04. A cell with one of
  // the two bits, such as 0x01 or 0x02, neither joins a run nor is changed, and as a neighbour it
  // does not stop the growth into row 1.
  grid->cells[0][0] = 0x03;
  grid->cells[0][1] = 0x07;
  grid->cells[0][2] = 0x01;
  grid->cells[1][0] = 0x03;
  grid->cells[1][1] = 0x03;
  grid->cells[2][4] = 0x02;
  grid->cells[2][5] = 0x13;
  DIRTY_SCAN scan{};
  scan.wanted = 0x03;
  scan.keep = 0xFC;
  scan.right = 6, scan.bottom = 3;
  std::vector<Rect> found;
  for (int more = dirty_grid_first_all(grid.get(), &scan); more; more = dirty_grid_next_all(grid.get(), &scan))
    found.push_back(rect_of(scan));
  EXPECT_EQ(found, (std::vector<Rect>{cells_rect(0, 0, 1, 1), cells_rect(5, 2, 5, 2)}));
  EXPECT_EQ(grid->cells[0][1], 0x04);
  EXPECT_EQ(grid->cells[0][2], 0x01);
  EXPECT_EQ(grid->cells[2][4], 0x02);
  EXPECT_EQ(grid->cells[2][5], 0x10);
}

TEST(DirtyGridScan, WindowIsClippedAndHonoured) {
  auto grid = make_grid(10, 6);
  dirty_grid_mark(grid.get(), 0, 0, 159, 47, 0x01);
  // Right 5 and bottom 3 are exclusive, so the last cell taken is (4,2).
  EXPECT_EQ(scan_any(grid.get(), 0x01, 2, 1, 5, 3), (std::vector<Rect>{cells_rect(2, 1, 4, 2)}));
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 10; ++c)
      EXPECT_EQ(grid->cells[r][c], (c >= 2 && c < 5 && r >= 1 && r < 3) ? 0 : 1) << c << ", " << r;

  DIRTY_SCAN scan{};
  scan.wanted = 0x01;
  scan.keep = 0xFE;
  scan.left = -4, scan.top = -9, scan.right = 100, scan.bottom = 1000;
  ASSERT_EQ(dirty_grid_first_any(grid.get(), &scan), 1);
  // The first call writes the clipped window back into the context, where the next calls read it.
  EXPECT_EQ(scan.left, 0);
  EXPECT_EQ(scan.top, 0);
  EXPECT_EQ(scan.right, 10);
  EXPECT_EQ(scan.bottom, 6);
  // Just row 0 comes out, because the scan above already cleared columns 2 to 4 of row 1 and the
  // full-width run cannot grow over the gap.
  EXPECT_EQ(rect_of(scan), cells_rect(0, 0, 9, 0));

  auto empty = make_grid(10, 6);
  EXPECT_TRUE(scan_any(empty.get(), 0x01, 0, 0, 10, 6).empty());
  EXPECT_TRUE(scan_any(grid.get(), 0x01, 5, 0, 5, 6).empty());   // empty window
}

// A next call whose context holds no rectangle of this window starts at the window's corner
// or finds nothing, never reading outside the grid.
TEST(DirtyGridScan, NextWithAStaleContextStaysInside) {
  auto grid = make_grid(10, 6);
  grid->cells[4][3] = 0x01;
  DIRTY_SCAN scan{};
  scan.wanted = 0x01;
  scan.keep = 0xFE;
  scan.right = 10, scan.bottom = 6;
  // A position before the window must not be used as an index; the search starts at the corner and
  // still finds the cell at (3,4).
  scan.x1 = scan.y1 = scan.x2 = scan.y2 = -100000;
  ASSERT_EQ(dirty_grid_next_any(grid.get(), &scan), 1);
  EXPECT_EQ(rect_of(scan), cells_rect(3, 4, 3, 4));
  // The call above took this cell. It is flagged again so that the 0 below comes from the position
  // past the bottom, not from an empty grid.
  grid->cells[4][3] = 0x01;
  scan.x1 = scan.y1 = scan.x2 = scan.y2 = 100000;
  EXPECT_EQ(dirty_grid_next_any(grid.get(), &scan), 0);
  DIRTY_SCAN_PAIR pair{};
  pair.mask_a = 0x01;
  pair.right = 10, pair.bottom = 6;
  pair.y1 = 100000;
  EXPECT_EQ(dirty_grid_next_either(grid.get(), &pair), 0);
}

TEST(DirtyGridScanPair, TakesWholeBlocksWithoutSideTests) {
  auto grid = make_grid(8, 5);
  // The same cells as in the first any-bit test. Here the flagged cell at (0,2) does not stop the
  // block from growing down, and is left over as a rectangle of its own.
  flag(grid.get(), {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {0, 2}}, 0x10);
  const auto found = scan_either(grid.get(), 0x10, 0x20, 0, 0, 8, 5);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].rect, cells_rect(1, 1, 2, 2));
  EXPECT_EQ(found[1].rect, cells_rect(0, 2, 0, 2));
  EXPECT_EQ(found[0].found, 0x10);
  EXPECT_TRUE(flagged(*grid).empty());
}

// The first cell's bits decide which cells may join: a fogged rectangle never takes in a
// plain one.
TEST(DirtyGridScanPair, FoundBitsSeparateTheTwoKinds) {
  auto grid = make_grid(8, 3);
  grid->cells[0][0] = 0x10;
  grid->cells[0][1] = 0x20;
  // Carries both kinds, so it may join a rectangle of either. It ends up with its left neighbour,
  // whose bit 0x20 it shares.
  grid->cells[0][2] = 0x31;
  grid->cells[1][1] = 0x20;
  grid->cells[1][2] = 0x10;
  grid->cells[2][5] = 0x04;   // neither mask
  const auto found = scan_either(grid.get(), 0x10, 0x20, 0, 0, 8, 3);
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].rect, cells_rect(0, 0, 0, 0));
  EXPECT_EQ(found[0].found, 0x10);
  EXPECT_EQ(found[1].rect, cells_rect(1, 0, 2, 0));   // 0x31 shares 0x20; the 0x10 below does not
  EXPECT_EQ(found[1].found, 0x20);
  EXPECT_EQ(found[2].rect, cells_rect(1, 1, 1, 1));
  EXPECT_EQ(found[2].found, 0x20);
  EXPECT_EQ(found[3].rect, cells_rect(2, 1, 2, 1));
  EXPECT_EQ(found[3].found, 0x10);
  // Both masks are removed though the rectangle was found by 0x20 alone, so this cell does not
  // come back in a later 0x10 rectangle.
  EXPECT_EQ(grid->cells[0][2], 0x01);
  EXPECT_EQ(grid->cells[2][5], 0x04);
}

// Over many patterns and windows the rectangles are disjoint, lie in the window, hold only
// qualifying cells and together take every qualifying cell; nothing outside is touched.
TEST(DirtyGridScan, RectanglesPartitionTheQualifyingCells) {
  struct Window {
    int left, top, right, bottom;
  };
  const Window windows[] = {{0, 0, 12, 9}, {2, 1, 9, 7}, {-3, -3, 40, 40}, {5, 4, 6, 5}};
  // A fixed start makes the patterns the same in each run, so a failure can be repeated.
  uint32_t state = 12345;
  for (int round = 0; round < 40; ++round) {
    for (const Window& w : windows) {
      // Kind 0 scans for the single bit 0x01, kind 1 for either of 0x10 and 0x20. Both go through
      // the same checks below.
      for (int kind = 0; kind < 2; ++kind) {
        auto grid = make_grid(12, 9);
        for (int r = 0; r < 9; ++r)
          for (int c = 0; c < 12; ++c) {
            state = random_next_state(state);
            // Even rounds use one bit for each kind of scan. Odd rounds add 0x20, which mixes the
            // two kinds of pair cells, and 0x02, which neither scan looks for and which must
            // survive.
            grid->cells[r][c] = static_cast<uint8_t>((state >> 16) & ((round & 1) ? 0x33 : 0x11));
          }
        // The scans clear cells as they go, so the checks need the pattern as it was.
        DIRTY_GRID before = *grid;
        // The test clips the window on its own, so that the scan's clipping is checked against
        // something independent.
        const int left = w.left < 0 ? 0 : w.left, top = w.top < 0 ? 0 : w.top;
        const int right = w.right > 12 ? 12 : w.right, bottom = w.bottom > 9 ? 9 : w.bottom;
        auto inside = [&](int c, int r) { return c >= left && c < right && r >= top && r < bottom; };
        const uint8_t masks = kind == 0 ? 0x01 : 0x30;

        std::vector<std::pair<Rect, uint8_t>> rects;
        if (kind == 0) {
          for (const Rect& r : scan_any(grid.get(), 0x01, w.left, w.top, w.right, w.bottom)) rects.push_back({r, 0x01});
        } else {
          for (const PairRect& p : scan_either(grid.get(), 0x10, 0x20, w.left, w.top, w.right, w.bottom))
            rects.push_back({p.rect, p.found});
        }
        CellSet taken;
        for (const auto& [rect, bits] : rects) {
          ASSERT_NE(bits, 0);
          ASSERT_EQ(bits & ~masks, 0);
          // A first cell with both bits must report 0x30; the shifts turn pixels back into cells
          // of 16 x 8.
          ASSERT_EQ(before.cells[rect.y1 >> 3][rect.x1 >> 4] & masks, bits) << "first cell gives the found bits";
          for (int r = rect.y1 >> 3; r <= rect.y2 >> 3; ++r)
            for (int c = rect.x1 >> 4; c <= rect.x2 >> 4; ++c) {
              ASSERT_TRUE(inside(c, r));
              ASSERT_NE(before.cells[r][c] & bits, 0) << c << ", " << r;
              // insert() reports false for a cell already in the set, which is how overlapping
              // rectangles are caught.
              ASSERT_TRUE(taken.insert({c, r}).second) << "taken twice: " << c << ", " << r;
            }
        }
        for (int r = 0; r < 9; ++r)
          for (int c = 0; c < 12; ++c) {
            const bool qualifies = inside(c, r) && (before.cells[r][c] & masks);
            EXPECT_EQ(taken.count({c, r}) == 1, qualifies) << c << ", " << r;
            // Taken cells lose the scanned bits and keep the others; cells outside the window or
            // without those bits stay as they were.
            const uint8_t expected = qualifies ? (before.cells[r][c] & ~masks) : before.cells[r][c];
            EXPECT_EQ(grid->cells[r][c], expected) << c << ", " << r;
          }
      }
    }
  }
}

}  // namespace
