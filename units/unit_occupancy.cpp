// The cell chains, and the occupancy and planning marks of footprints and spots. Each counter keeps an exact
// 16-bit count beside the packed word, whose nibble is min(count, 15): a sixteenth mark
// never carries into the next counter and marks taken out in any order give the word back.
#include "units/unit_occupancy.h"

#include <cstring>

#include "units/movement/move_geometry.h"
#include "units/unit_table.h"
#include "world/map/map_state.h"

namespace {
constexpr int DX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int DY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr uint8_t kWholeCell = 0xF;
// Quarters of the back and the front cell that lie toward the other cell, by direction.
constexpr uint8_t kBackHalf[8] = {0xA, 0x8, 0xC, 0x4, 0x5, 0x1, 0x3, 0x2};
constexpr uint8_t kFrontHalf[8] = {0x5, 0x1, 0x3, 0x2, 0xA, 0x8, 0xC, 0x4};

// One cell of a footprint: the quarter counters it adds to, and whether the four side
// counters count it too.
struct MARKED_CELL {
  int x, y;
  uint8_t quarters;
  bool sides;
};

// The cells of a footprint with their marks (the mark table); answers how many.
int footprint_cells(const FOOTPRINT* f, MARKED_CELL cells[4]) {
  const int fx = f->x, fy = f->y;
  const int d = f->direction;
  if (d > 7) {
    cells[0] = {fx, fy, kWholeCell, true};
    return 1;
  }
  const int bx = fx - DX[d], by = fy - DY[d];
  const bool whole_front = f->mode != 1, whole_back = f->mode == 0;
  cells[0] = {fx, fy, whole_front ? kWholeCell : kFrontHalf[d], true};
  cells[1] = {bx, by, whole_back ? kWholeCell : kBackHalf[d], true};
  if (!(d & 1)) return 2;
  // Mode 0 counts only the corner quarter of the side cells; the border modes add sides.
  cells[2] = {fx, by, CORNER_A[d], f->mode != 0};
  cells[3] = {bx, fy, CORNER_B[d], f->mode != 0};
  return 4;
}

uint32_t packed(uint32_t count) { return count < 15 ? count : 15; }

// Counter c of the cell by one up or down, then its nibble from the exact count.
void change_counter(int i, int c, int delta) {
  uint16_t& count = g_map.occupancy_counts[i][c];
  if (delta > 0 && count < 0xFFFF) ++count;
  if (delta < 0 && count > 0) --count;
  const uint32_t shift = 4u * uint32_t(c);
  g_map.occupancy[i] = (g_map.occupancy[i] & ~(0xFu << shift)) | packed(count) << shift;
}

// Quarter counters of the mask and the side counters of sides (bit s: side s).
void change_cell(int x, int y, uint32_t quarters, uint32_t sides, int delta) {
  if (!map_cell_on_map(x, y)) return;
  const int i = map_cell_index(x, y);
  for (int c = 0; c < 4; ++c)
    if (quarters >> c & 1) change_counter(i, c, delta);
  for (int s = 0; s < 4; ++s)
    if (sides >> s & 1) change_counter(i, OCCUPANCY_SIDE_COUNTER + s, delta);
}

// The recount's counting: the exact counts only, the word is left to be compared.
void count_cell(int x, int y, uint32_t quarters, uint32_t sides) {
  if (!map_cell_on_map(x, y)) return;
  uint16_t* counts = g_map.occupancy_counts[map_cell_index(x, y)];
  for (int c = 0; c < 4; ++c)
    if ((quarters >> c & 1) && counts[c] < 0xFFFF) ++counts[c];
  for (int s = 0; s < 4; ++s)
    if ((sides >> s & 1) && counts[OCCUPANCY_SIDE_COUNTER + s] < 0xFFFF) ++counts[OCCUPANCY_SIDE_COUNTER + s];
}

void change_footprint(const FOOTPRINT* f, int delta) {
  MARKED_CELL cells[4];
  const int n = footprint_cells(f, cells);
  for (int k = 0; k < n; ++k) change_cell(cells[k].x, cells[k].y, cells[k].quarters, cells[k].sides ? 0xF : 0, delta);
}

void change_spot(const SPOT* s, int delta) {
  if (s->quarter >= CELL_QUARTER_NONE) return;
  change_cell(s->x, s->y, 1u << s->quarter, s->side_mask & 0xF, delta);
}

uint16_t* cell_head(const UNIT* unit) {
  if (!map_cell_on_map(unit->cell_x, unit->cell_y)) return nullptr;
  return &g_map.unit_ids[map_cell_index(unit->cell_x, unit->cell_y)];
}

void or_plan(int x, int y, uint8_t bits) {
  if (map_cell_on_map(x, y)) g_map.planning[map_cell_index(x, y)] |= bits;
}
void clear_plan(int x, int y) {
  if (map_cell_on_map(x, y)) g_map.planning[map_cell_index(x, y)] = 0;
}
}  // namespace

void UNIT::link_cell() {
  uint16_t* head = cell_head(this);
  if (!head) return;
  next_on_cell = unit_by_id(*head);
  *head = id;
}

void UNIT::unlink_cell() {
  uint16_t* head = cell_head(this);
  if (!head) return;
  UNIT* first = unit_by_id(*head);
  if (first == this) {
    *head = next_on_cell ? next_on_cell->id : 0;
    next_on_cell = nullptr;
    return;
  }
  for (UNIT* u = first; u; u = u->next_on_cell)
    if (u->next_on_cell == this) {
      u->next_on_cell = next_on_cell;
      next_on_cell = nullptr;
      return;
    }
}

uint32_t occupancy_side_bits(uint32_t sides) {
  uint32_t bits = 0;
  for (int s = 0; s < 4; ++s)
    if (sides >> s & 1) bits |= 1u << (16 + 4 * s);
  return bits;
}

uint32_t occupancy_count(int x, int y, int counter) {
  if (!map_cell_on_map(x, y) || counter < 0 || counter >= OCCUPANCY_COUNTERS) return 0;
  return g_map.occupancy_counts[map_cell_index(x, y)][counter];
}

void occupancy_clear_counts() { std::memset(g_map.occupancy_counts, 0, sizeof g_map.occupancy_counts); }

void footprint_init(FOOTPRINT* f) { *f = FOOTPRINT{0, 0, 8, 0, 0}; }

void footprint_mark(FOOTPRINT* f) {
  if (f->marked) return;
  change_footprint(f, +1);
  f->marked = 1;
}

void footprint_unmark(FOOTPRINT* f) {
  if (!f->marked) return;
  change_footprint(f, -1);
  f->marked = 0;
}

void footprint_move(FOOTPRINT* f, int x, int y, int direction, int mode) {
  if (f->marked && f->x == x && f->y == y && f->direction == direction && f->mode == mode) return;
  footprint_unmark(f);
  f->x = int16_t(x);
  f->y = int16_t(y);
  f->direction = uint8_t(direction);
  f->mode = uint8_t(mode);
  footprint_mark(f);
}

void footprint_mark_plan(const FOOTPRINT* f) {
  MARKED_CELL cells[4];
  const int n = footprint_cells(f, cells);
  for (int k = 0; k < n; ++k) or_plan(cells[k].x, cells[k].y, uint8_t(0xF0 | cells[k].quarters));
}

void footprint_clear_plan(const FOOTPRINT* f) {
  MARKED_CELL cells[4];
  const int n = footprint_cells(f, cells);
  for (int k = 0; k < n; ++k) clear_plan(cells[k].x, cells[k].y);
}

void spot_init(SPOT* s) { *s = SPOT{0, 0, CELL_QUARTER_NONE, 0, 0}; }

void spot_mark(SPOT* s) {
  if (s->marked || s->quarter >= CELL_QUARTER_NONE) return;
  change_spot(s, +1);
  s->marked = 1;
}

void spot_unmark(SPOT* s) {
  if (!s->marked) return;
  change_spot(s, -1);
  s->marked = 0;
}

void spot_set(SPOT* s, int x, int y, int quarter, int side_mask) {
  const bool same = s->x == x && s->y == y && s->quarter == quarter && s->side_mask == side_mask;
  if (same && (s->marked || quarter >= CELL_QUARTER_NONE)) return;
  spot_unmark(s);
  s->x = int16_t(x);
  s->y = int16_t(y);
  s->quarter = uint8_t(quarter);
  s->side_mask = uint8_t(side_mask);
  spot_mark(s);
}

void spot_mark_plan(const SPOT* s) {
  if (s->quarter >= CELL_QUARTER_NONE) return;
  or_plan(s->x, s->y, uint8_t((1u << s->quarter) + (uint32_t(s->side_mask & 0xF) << 4)));
}

void spot_clear_plan(const SPOT* s) { clear_plan(s->x, s->y); }

int occupancy_recount() {
  occupancy_clear_counts();
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if (const FOOTPRINT* f = u->occupancy_footprint(); f && f->marked) {
      MARKED_CELL cells[4];
      const int n = footprint_cells(f, cells);
      for (int k = 0; k < n; ++k) count_cell(cells[k].x, cells[k].y, cells[k].quarters, cells[k].sides ? 0xF : 0);
    }
    if (const SPOT* s = u->occupancy_spot(); s && s->marked && s->quarter < CELL_QUARTER_NONE)
      count_cell(s->x, s->y, 1u << s->quarter, s->side_mask & 0xF);
  }
  for (int y = 0; y < g_map.height; ++y)
    for (int x = 0; x < g_map.width; ++x) {
      const int i = map_cell_index(x, y);
      for (int c = 0; c < OCCUPANCY_COUNTERS; ++c)
        if ((g_map.occupancy[i] >> (4 * c) & 0xF) != packed(g_map.occupancy_counts[i][c])) return 0;
    }
  return 1;
}
