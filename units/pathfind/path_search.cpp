// The path search: scratch grids reset through their touched lists, the straight line,
// the heads and their wall followers, the visit bounds and the back-trace.
#include "units/pathfind/path_search.h"

#include <cassert>
#include <cstring>
#include <initializer_list>

#include "units/pathfind/step_test_bodies.h"

using namespace path_detail;

namespace {

// The grids are indexed by x * 256 + y.
inline int grid_index(int x, int y) { return (x << 8) | y; }

struct TOUCHED_LIST {
  uint32_t count;
  uint16_t cells[PATH_TOUCHED_MAX];   // grid indices
};

uint8_t g_line_marks[MAP_CELLS];
uint16_t g_step_marks[MAP_CELLS];
uint8_t g_expand_marks[MAP_CELLS];
uint16_t g_follow_marks[MAP_CELLS];
TOUCHED_LIST g_line_touched, g_step_touched, g_expand_touched, g_follow_touched;

// Smallest and largest coordinate reached per row, column and both diagonals.
struct VISIT_BOUNDS {
  int16_t row_min_x[MAP_SIDE], row_max_x[MAP_SIDE];
  int16_t col_min_y[MAP_SIDE], col_max_y[MAP_SIDE];
  int16_t anti_min_x[2 * MAP_SIDE - 1], anti_max_x[2 * MAP_SIDE - 1];   // by x + y
  int16_t diag_min_x[2 * MAP_SIDE], diag_max_x[2 * MAP_SIDE];           // by x - y + 256
};
VISIT_BOUNDS g_bounds;

struct SEARCH_HEAD {
  int32_t x, y, dir, steps, mode, line;
};
// Double-ended ring of heads.
struct HEAD_RING {
  SEARCH_HEAD slots[PATH_HEADS_MAX];
  int front;
  int count;
  void push_back(const SEARCH_HEAD& h) {
    assert(count < PATH_HEADS_MAX);
    slots[(front + count) & (PATH_HEADS_MAX - 1)] = h;
    ++count;
  }
  void push_front(const SEARCH_HEAD& h) {
    assert(count < PATH_HEADS_MAX);
    front = (front - 1) & (PATH_HEADS_MAX - 1);
    slots[front] = h;
    ++count;
  }
  SEARCH_HEAD take_front() {
    SEARCH_HEAD h = slots[front];
    front = (front + 1) & (PATH_HEADS_MAX - 1);
    --count;
    return h;
  }
};
HEAD_RING g_heads[PATH_MOVERS];

struct TRACE_STEP {
  int8_t dx, dy;
};
TRACE_STEP g_trace[PATH_MOVERS][PATH_TRACE_MAX];

PATH_SEARCH_FIGURES g_figures;
bool g_cleared_once = false;

// Rays of the back-trace, in the order they are tried, with the ring direction that
// walks the opposite way (from the start toward the end).
constexpr int RAY_DX[8] = {-1, -1, -1, 1, 1, 1, 0, 0};
constexpr int RAY_DY[8] = {-1, 0, 1, -1, 0, 1, -1, 1};
constexpr int RAY_DIR[8] = {5, 4, 3, 7, 0, 1, 6, 2};
constexpr int RAY_BACK_DIR[8] = {1, 0, 7, 3, 4, 5, 2, 6};
constexpr int32_t NO_RAY_VALUE = 32767;

void reset_list(TOUCHED_LIST& list, auto* grid) {
  for (uint32_t i = 0; i < list.count; ++i) grid[list.cells[i]] = 0;
  list.count = 0;
}

void reset_bounds() {
  for (int16_t& v : g_bounds.row_min_x) v = 32767;
  for (int16_t& v : g_bounds.col_min_y) v = 32767;
  for (int16_t& v : g_bounds.anti_min_x) v = 32767;
  for (int16_t& v : g_bounds.diag_min_x) v = 32767;
  memset(g_bounds.row_max_x, 0, sizeof g_bounds.row_max_x);
  memset(g_bounds.col_max_y, 0, sizeof g_bounds.col_max_y);
  memset(g_bounds.anti_max_x, 0, sizeof g_bounds.anti_max_x);
  memset(g_bounds.diag_max_x, 0, sizeof g_bounds.diag_max_x);
}

inline void bound_min_max(int16_t& lo, int16_t& hi, int v) {
  if (v < lo) lo = int16_t(v);
  if (v > hi) hi = int16_t(v);
}

void record_visit(int x, int y) {
  bound_min_max(g_bounds.row_min_x[y], g_bounds.row_max_x[y], x);
  bound_min_max(g_bounds.col_min_y[x], g_bounds.col_max_y[x], y);
  bound_min_max(g_bounds.anti_min_x[x + y], g_bounds.anti_max_x[x + y], x);
  bound_min_max(g_bounds.diag_min_x[x - y + MAP_SIDE], g_bounds.diag_max_x[x - y + MAP_SIDE], x);
}

// True when the ray's next cell (nx, ny) lies beyond what was reached on its line.
bool beyond_bound(int ray, int tx, int ty, int nx, int ny) {
  switch (ray) {
    case 0: return nx < g_bounds.diag_min_x[tx - ty + MAP_SIDE];
    case 1: return nx < g_bounds.row_min_x[ty];
    case 2: return nx < g_bounds.anti_min_x[tx + ty];
    case 3: return nx > g_bounds.anti_max_x[tx + ty];
    case 4: return nx > g_bounds.row_max_x[ty];
    case 5: return nx > g_bounds.diag_max_x[tx - ty + MAP_SIDE];
    case 6: return ny < g_bounds.col_min_y[tx];
    default: return ny > g_bounds.col_max_y[tx];
  }
}

// Step count of the first reached cell the ray meets, NO_RAY_VALUE when none.
template <int MOVER>
int32_t ray_value(int ray, int tx, int ty) {
  int dx = RAY_DX[ray], dy = RAY_DY[ray], d = RAY_DIR[ray];
  int x = tx, y = ty;
  for (;;) {
    int nx = x + dx, ny = y + dy;
    if (beyond_bound(ray, tx, ty, nx, ny)) return NO_RAY_VALUE;
    if (!step_test<MOVER, PLANS>(x, y, nx, ny, d)) return NO_RAY_VALUE;
    if (uint16_t v = g_step_marks[grid_index(nx, ny)]) return v;
    x = nx, y = ny;
  }
}

// Adds a cell to a touched list; false when the list is full (the search must end).
inline bool touch(TOUCHED_LIST& list, int index) {
  if (list.count >= uint32_t(PATH_TOUCHED_MAX)) return false;
  list.cells[list.count++] = uint16_t(index);
  return true;
}

enum HEAD_OUTCOME { HEAD_DONE, HEAD_GOAL, HEAD_FULL };

class SEARCH {
 public:
  SEARCH(int mover, int sx, int sy, int gx, int gy)
      : heads_(g_heads[mover]), sx_(sx), sy_(sy), gx_(gx), gy_(gy) {}

  // Steps 2 to 4: line, first head, loop. Returns the end cell's reason.
  template <int MOVER>
  uint8_t run(int* end_x, int* end_y) {
    mark_line();
    reset_bounds();
    heads_.front = 0;
    heads_.count = 0;
    g_step_marks[grid_index(sx_, sy_)] = 2;
    touch(g_step_touched, grid_index(sx_, sy_));
    record_visit(sx_, sy_);
    heads_.push_back({sx_, sy_, direction_toward(sx_, sy_, gx_, gy_), 2, 0, 1});
    g_figures.heads_most = 1;
    best_rating_ = INT32_MAX;
    best_x_ = sx_, best_y_ = sy_;
    uint8_t end;
    for (;;) {
      SEARCH_HEAD h = heads_.take_front();
      HEAD_OUTCOME outcome = advance<MOVER>(h);
      if (outcome == HEAD_GOAL) {
        *end_x = gx_, *end_y = gy_;
        return PATH_END_GOAL;
      }
      if (heads_.count > int(g_figures.heads_most)) g_figures.heads_most = uint32_t(heads_.count);
      if (outcome == HEAD_FULL) { end = PATH_END_TOUCHED_FULL; break; }
      if (heads_.count == 0) { end = PATH_END_NO_HEADS; break; }
      if (heads_.count == PATH_HEADS_MAX) { end = PATH_END_HEADS_FULL; break; }
    }
    *end_x = best_x_, *end_y = best_y_;
    return end;
  }

 private:
  // Line marks 1, 2, ... from the start to the goal, diagonal steps first; start and goal
  // lie in the interior, so the marks stay below 255.
  void mark_line() {
    int x = sx_, y = sy_;
    uint8_t mark = 1;
    for (;;) {
      g_line_marks[grid_index(x, y)] = mark;
      touch(g_line_touched, grid_index(x, y));
      if (x == gx_ && y == gy_) break;
      x += (gx_ > x) - (gx_ < x);
      y += (gy_ > y) - (gy_ < y);
      ++mark;
    }
  }

  // Open: the step test passes and a diagonal does not pass between two line cells.
  template <int MOVER>
  bool open(int cx, int cy, int d) {
    int nx = cx + DX[d], ny = cy + DY[d];
    if (!step_test<MOVER, PLANS>(cx, cy, nx, ny, d)) return false;
    if ((d & 1) && g_line_marks[grid_index(nx, cy)] && g_line_marks[grid_index(cx, ny)]) return false;
    return true;
  }

  // N reached with n steps: bounds and, when it is new, its step mark.
  bool reach(int nx, int ny, int steps) {
    record_visit(nx, ny);
    uint16_t& mark = g_step_marks[grid_index(nx, ny)];
    if (mark) return true;
    if (!touch(g_step_touched, grid_index(nx, ny))) return false;
    mark = uint16_t(steps);
    return true;
  }

  template <int MOVER>
  HEAD_OUTCOME advance(const SEARCH_HEAD& h) {
    if (h.steps >= PATH_HEAD_STEPS_MAX) return HEAD_DONE;
    if (h.x == gx_ && h.y == gy_) return HEAD_GOAL;
    int32_t ddx = h.x - gx_, ddy = h.y - gy_;
    int32_t rating = ddx * ddx + ddy * ddy + h.steps / 4;
    if (rating < best_rating_) best_rating_ = rating, best_x_ = h.x, best_y_ = h.y;
    int c = grid_index(h.x, h.y);
    if (h.mode == 0) {
      if (g_expand_marks[c]) return HEAD_DONE;
      if (!touch(g_expand_touched, c)) return HEAD_FULL;
      g_expand_marks[c] = 1;
      int d = direction_toward(h.x, h.y, gx_, gy_);
      if (open<MOVER>(h.x, h.y, d)) {
        int nx = h.x + DX[d], ny = h.y + DY[d];
        if (!reach(nx, ny, h.steps + 1)) return HEAD_FULL;
        heads_.push_back({nx, ny, d, h.steps + 1, 0, h.line});
      } else {
        // The mode 2 follower is taken next, the mode 1 one after it.
        int line = g_line_marks[c];
        heads_.push_front({h.x, h.y, (d + 3) & 7, h.steps, 1, line});
        heads_.push_front({h.x, h.y, (d - 3) & 7, h.steps, 2, line});
      }
      return HEAD_DONE;
    }
    // Following: mode 1 turns through increasing directions, mode 2 through decreasing.
    int turn = h.mode == 1 ? 1 : -1;
    int t = (h.dir - 3 * turn) & 7;
    int wx = h.x + DX[t], wy = h.y + DY[t];
    if (!in_grid(wx, wy) || (g_map.flags[map_cell_index(wx, wy)] & CELL_BORDER)) return HEAD_DONE;
    uint16_t bit = uint16_t(1u << (t + (h.mode == 1 ? 0 : 8)));
    uint16_t& follow = g_follow_marks[c];
    if (follow & bit) return HEAD_DONE;
    if (!follow && !touch(g_follow_touched, c)) return HEAD_FULL;
    follow |= bit;
    for (int k = 0; k < 8; ++k, t = (t + turn) & 7) {
      if (!open<MOVER>(h.x, h.y, t)) continue;
      int nx = h.x + DX[t], ny = h.y + DY[t];
      if (!reach(nx, ny, h.steps + 1)) return HEAD_FULL;
      // Back on the straight line beyond the point where it left: straight again.
      int mode = g_line_marks[grid_index(nx, ny)] > h.line ? 0 : h.mode;
      heads_.push_back({nx, ny, t, h.steps + 1, mode, h.line});
      return HEAD_DONE;
    }
    return HEAD_DONE;
  }

  HEAD_RING& heads_;
  int sx_, sy_, gx_, gy_;
  int32_t best_rating_ = INT32_MAX;
  int best_x_ = 0, best_y_ = 0;
};

// Step 5: from the end cell back to the start along the rays; false when cut short.
template <int MOVER>
bool back_trace(int mover, int sx, int sy, int ex, int ey, uint32_t* count, double* length) {
  TRACE_STEP* trace = g_trace[mover];
  int tx = ex, ty = ey;
  uint32_t n = 0;
  double total = 0.0;
  while (tx != sx || ty != sy) {
    if (n >= uint32_t(PATH_TRACE_MAX)) {
      *count = n;
      return false;
    }
    int chosen = 0;
    int32_t chosen_value = 0;
    for (int ray = 0; ray < 8; ++ray) {
      int32_t v = ray_value<MOVER>(ray, tx, ty);
      if (ray == 0 || v < chosen_value) chosen = ray, chosen_value = v;
    }
    trace[n++] = {int8_t(RAY_DX[chosen]), int8_t(RAY_DY[chosen])};
    total += (RAY_DX[chosen] && RAY_DY[chosen]) ? PATH_DIAGONAL_LENGTH : 1.0;
    tx += RAY_DX[chosen], ty += RAY_DY[chosen];
    if (!in_grid(tx, ty)) {
      *count = n;
      return false;
    }
  }
  *count = n;
  *length = total;
  return true;
}

int ray_of_step(TRACE_STEP s) {
  for (int ray = 0; ray < 8; ++ray)
    if (RAY_DX[ray] == s.dx && RAY_DY[ray] == s.dy) return ray;
  return 0;
}

template <int MOVER>
PATH_RESULT search_for(int x0, int y0, int x1, int y1) {
  PATH_RESULT result{0.0, 0, x0, y0};
  SEARCH search(MOVER, x0, y0, x1, y1);
  int ex = x0, ey = y0;
  g_figures.end = search.run<MOVER>(&ex, &ey);
  result.end_x = ex, result.end_y = ey;
  result.distance_sq = (ex - x1) * (ex - x1) + (ey - y1) * (ey - y1);
  uint32_t steps = 0;
  double length = 0.0;
  bool traced = back_trace<MOVER>(MOVER, x0, y0, ex, ey, &steps, &length);
  g_figures.trace_steps = steps;
  g_figures.trace_cut = !traced;
  if (!traced) return result;
  result.length = length;
  // Step 6: the way from the start toward the end cell, at most 61 directions.
  if (PATH_STATE* record = g_path_context.record) {
    for (uint32_t i = steps; i-- > 0;) {
      if ((record->ring_tail & 63) == PATH_WRITTEN_MAX) break;
      path_ring_append(record, RAY_BACK_DIR[ray_of_step(g_trace[MOVER][i])]);
    }
  }
  return result;
}

int32_t saturated_distance_sq(int x0, int y0, int x1, int y1) {
  int64_t dx = int64_t(x0) - x1, dy = int64_t(y0) - y1;
  int64_t d = dx * dx + dy * dy;   // map coordinates: far below any overflow of 64 bits
  return d > INT32_MAX ? INT32_MAX : int32_t(d);
}

}  // namespace

PATH_RESULT path_search(int x0, int y0, int x1, int y1) {
  path_search_reset();
  g_figures = PATH_SEARCH_FIGURES{};
  // No unit stands outside the interior, and the one-byte line marks need a short line.
  if (!map_cell_interior(x0, y0) || !map_cell_interior(x1, y1) || g_map.width > MAP_SIDE || g_map.height > MAP_SIDE) {
    g_figures.end = PATH_END_OUTSIDE;
    return PATH_RESULT{0.0, saturated_distance_sq(x0, y0, x1, y1), x0, y0};
  }
  PATH_RESULT result;
  switch (g_path_context.mover) {
    case PATH_MOVER_TANK: result = search_for<PATH_MOVER_TANK>(x0, y0, x1, y1); break;
    case PATH_MOVER_SOLDIER: result = search_for<PATH_MOVER_SOLDIER>(x0, y0, x1, y1); break;
    default: result = search_for<PATH_MOVER_TRUCK>(x0, y0, x1, y1); break;
  }
  uint32_t most = g_line_touched.count;
  for (const TOUCHED_LIST* list : {&g_step_touched, &g_expand_touched, &g_follow_touched})
    if (list->count > most) most = list->count;
  g_figures.touched_most = most;
  return result;
}

void path_search_reset() {
  reset_list(g_line_touched, g_line_marks);
  reset_list(g_step_touched, g_step_marks);
  reset_list(g_expand_touched, g_expand_marks);
  reset_list(g_follow_touched, g_follow_marks);
}

void path_search_clear() {
  memset(g_line_marks, 0, sizeof g_line_marks);
  memset(g_step_marks, 0, sizeof g_step_marks);
  memset(g_expand_marks, 0, sizeof g_expand_marks);
  memset(g_follow_marks, 0, sizeof g_follow_marks);
  g_line_touched.count = g_step_touched.count = g_expand_touched.count = g_follow_touched.count = 0;
}

void path_search_first_use() {
  if (g_cleared_once) return;
  path_search_clear();
  g_cleared_once = true;
}

const PATH_SEARCH_FIGURES& path_search_figures() { return g_figures; }

int path_line_mark(int x, int y) { return in_grid(x, y) ? g_line_marks[grid_index(x, y)] : 0; }
int path_step_mark(int x, int y) { return in_grid(x, y) ? g_step_marks[grid_index(x, y)] : 0; }
int path_expand_mark(int x, int y) { return in_grid(x, y) ? g_expand_marks[grid_index(x, y)] : 0; }
int path_follow_marks(int x, int y) { return in_grid(x, y) ? g_follow_marks[grid_index(x, y)] : 0; }
