// path_plan: the rules that keep units from oscillating between poor paths.
#include "units/pathfind/path_plan.h"

#include <cfloat>

#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "units/pathfind/path_search.h"
#include "units/pathfind/step_test_bodies.h"
#include "world/map/map_state.h"

using namespace path_detail;

// base_progress and the ratio below are synchronised: every step must round to double.
static_assert(FLT_EVAL_METHOD == 0, "synchronised doubles need SSE-like arithmetic");

namespace {
double cell_distance(int ax, int ay, int bx, int by) {
  const double dx = ax - bx, dy = ay - by;
  return math_sqrt(dx * dx + dy * dy);
}

// (|PG| - |EG| + 6) / (L + 6); 0 when L truncates to 0.
double progress_of(int px, int py, int gx, int gy, int ex, int ey, double length) {
  if (int32_t(length) == 0) return 0.0;
  return (cell_distance(px, py, gx, gy) - cell_distance(ex, ey, gx, gy) + 6.0) / (length + 6.0);
}

PATH_RESULT search(int x0, int y0, int x1, int y1) {
  path_ring_empty(g_path_context.record);
  return path_search(x0, y0, x1, y1);
}

void forget_base(PATH_STATE* r) {
  r->base_progress = 0.0;
  r->retry_count = 0;
  r->retry_delay = 0;
  r->search_count = 0;
  r->base_length = PATH_NO_BASE;
  r->wait_count = 0;
  r->status = PATH_FAILED;
}

// Step 5: a soldier stopped beside its goal takes the last step when a quarter on that
// side of its cell is free and its own quarter is not one of them.
void soldier_last_step(PATH_STATE* r, PATH_RESULT* result, int gx, int gy) {
  const int ex = result->end_x, ey = result->end_y;
  if ((ex == gx && ey == gy) || ex - gx > 1 || gx - ex > 1 || ey - gy > 1 || gy - ey > 1) return;
  const int d = direction_toward(ex, ey, gx, gy);
  if (!soldier_test_units(ex, ey, gx, gy, d)) return;
  const uint32_t side = SIDE_QUARTERS[d];
  uint32_t held = 0;
  const uint32_t occupancy = in_grid(ex, ey) ? g_map.occupancy[map_cell_index(ex, ey)] : 0;
  for (int q = 0; q < 4; ++q)
    if (occupancy & (0xFu << (4 * q))) held |= 1u << q;
  if ((held & side) == side || (g_path_context.own_quarter_bit & side)) return;
  path_ring_append(r, d);
  result->length += 1.0;
  result->end_x = gx, result->end_y = gy;
}

// Step 8: near the goal, a blocked straight line means the goal is taken or walled in.
bool straight_line_blocked(int x, int y, int gx, int gy) {
  while (x != gx || y != gy) {
    const int d = direction_toward(x, y, gx, gy);
    const int nx = x + DX[d], ny = y + DY[d];
    if (!path_test_units(x, y, nx, ny, d)) return true;
    x = nx, y = ny;
  }
  return false;
}
}  // namespace

int path_plan(PATH_STATE* r, int mover, int x0, int y0, int x1, int y1) {
  const int r8 = int((random_sync_step() >> 16) & 0xFF);
  g_path_context.mover = uint8_t(mover);
  g_path_context.start_x = x0;
  g_path_context.start_y = y0;
  g_path_context.record = r;
  g_path_context.layers = true;
  const int next = path_ring_peek(r);
  // First request for this destination: the unobstructed way, on the map only.
  if (r->base_length == PATH_NO_BASE) {
    g_path_context.layers = false;
    const PATH_RESULT base = search(x0, y0, x1, y1);
    if (path_ring_is_empty(r)) {
      forget_base(r);
      return 0;
    }
    r->base_length = int32_t(base.length);
    r->base_progress = progress_of(x0, y0, x1, y1, base.end_x, base.end_y, base.length);
  }
  // A unit on the move in the next cell, not reserved by a lower bucket: wait for it.
  g_path_context.layers = true;
  if (next < 8) {
    const int qx = x0 + DX[next], qy = y0 + DY[next];
    if (!path_test_units(x0, y0, qx, qy, next) && path_test_plans(x0, y0, qx, qy, next)) {
      r->wait_count = uint16_t(r->wait_count + (r8 & 3));
      r->status = PATH_REQUESTED;
      return 1;
    }
  }
  r->wait_count = 0;
  ++r->search_count;
  PATH_RESULT result = search(x0, y0, x1, y1);
  g_path_context.layers = false;
  if (mover == PATH_MOVER_SOLDIER) soldier_last_step(r, &result, x1, y1);
  const double ratio = (double(r->base_length) + 32.0) / (result.length + 32.0);
  const double progress = progress_of(x0, y0, x1, y1, result.end_x, result.end_y, result.length);
  if (!path_ring_is_empty(r) && ratio >= 0.5 && progress >= r->base_progress * 0.5) {
    r->status = PATH_NEW;
    r->retry_count = 0;
    r->retry_delay = 0;
    return 1;
  }
  g_path_context.layers = true;
  const int gx = x1 - x0, gy = y1 - y0;
  if (gx * gx + gy * gy < 256 && result.length < 16.0 && (gx || gy) && straight_line_blocked(x0, y0, x1, y1)) {
    r->status = PATH_FAILED;
    return 0;
  }
  r->retry_delay = uint8_t(r->retry_count < 20 ? r8 & 3 : r8 & 15);
  int count = r->retry_count + 1 + (ratio < 0.5 ? 10 : 0);
  r->retry_count = uint8_t(count > 255 ? 255 : count);
  path_ring_empty(r);
  if (r->retry_count > PATH_RETRY_BUDGET) {
    r->status = PATH_FAILED;
    return 0;
  }
  r->status = PATH_REQUESTED;
  return 1;
}
