// The sight circles and the marking of seen cells by rays and discs.
#include "world/players/sight.h"

#include <cstdlib>

#include "engine/module/error_report.h"
#include "engine/files/loaders.h"
#include "engine/module/memory.h"
#include "engine/files/vfs.h"
#include "world/map/map_state.h"

SIGHT_CIRCLE g_sight_circles[SIGHT_RADII];
void* g_plane_vis = nullptr;

namespace {

constexpr uint32_t kFixedOne = 65536;      // fraction units per cell along the minor axis
constexpr uint32_t kFixedHalf = 32768;

// Both nibbles of one side: seen now and marked since the last aging.
uint32_t side_mask(int side) { return 17u << side; }

int clamp_radius(int radius) { return radius < 0 ? 0 : radius > SIGHT_RADIUS_MAX ? SIGHT_RADIUS_MAX : radius; }

// ORs the mask into a cell's fog byte; the map hears of every bit the byte gains.
void mark_cell(uint32_t c, uint32_t mask) {
  uint8_t old = g_map.fog[c];
  uint8_t now = (uint8_t)(old | mask);
  if (now == old) return;
  g_map.fog[c] = now;
  notify_cell_seen((int)(c % MAP_SIDE), (int)(c / MAP_SIDE), now);
}

}  // namespace

int load_vis_circles() {
  free_vis_circles();
  VFS_OPEN_FILE file;
  if (!file_open_checked("circ.dat", &file.handle, 0)) return 0;
  for (int radius = 1; radius < SIGHT_RADII; ++radius) {
    uint8_t count_bytes[2];
    if (vfs_read(&file.handle, count_bytes, 2) != 2) break;
    uint16_t count = (uint16_t)(count_bytes[0] | (count_bytes[1] << 8));
    if (!count) continue;
    uint32_t size = count * (uint32_t)sizeof(SIGHT_POINT);
    SIGHT_POINT* points = (SIGHT_POINT*)mem_alloc(size, "viscirc %i", radius);
    if (!points) {
      report_error_id("ZRFILE", TEXT_PCK_NO_MEMORY);
      free_vis_circles();
      return 0;
    }
    // A circle cut off by the end of the file stays empty, like those after it.
    if (vfs_read(&file.handle, points, size) != size) {
      mem_free(points);
      break;
    }
    g_sight_circles[radius] = {count, points};
  }
  g_plane_vis = file_load("plane.vis", -1, -1);
  return 1;
}

void free_vis_circles() {
  for (SIGHT_CIRCLE& circle : g_sight_circles) {
    mem_free(circle.points);
    circle = {0, nullptr};
  }
  mem_free(g_plane_vis);
  g_plane_vis = nullptr;
}

void cast_sight_rays(int x, int y, int radius, int side) {
  if (side < 0 || side >= 4 || !map_cell_on_map(x, y)) return;
  const SIGHT_CIRCLE& circle = g_sight_circles[clamp_radius(radius)];
  uint32_t mask = side_mask(side);
  for (uint32_t i = 0; i < circle.count; ++i) cast_sight_ray(x, y, circle.points[i].dx, circle.points[i].dy, mask);
}

void cast_sight_ray(int x, int y, int dx, int dy, uint32_t mask) {
  if (!map_cell_on_map(x, y)) return;
  const int sx = dx > 0 ? 1 : -1;
  const int sy = dy > 0 ? MAP_SIDE : -MAP_SIDE;
  const uint32_t ax = (uint32_t)abs(dx), ay = (uint32_t)abs(dy);
  int major, minor;
  uint32_t fraction, steps;
  if (ax > ay) {
    major = sx, minor = sy, fraction = ay * 65535u / ax, steps = ax;
  } else if (ax < ay) {
    major = sy, minor = sx, fraction = ax * 65535u / ay, steps = ay;
  } else {
    major = sx + sy, minor = 0, fraction = 0, steps = ax;   // diagonal
  }
  const int start = map_cell_index(x, y);
  g_map.fog[start] |= (uint8_t)mask;
  // A point on the unit's own cell has no cells to pass: without this the ray would run
  // on diagonally until some cell blocked it.
  if (steps == 0) return;

  uint32_t accumulator = kFixedHalf + fraction;
  int c = start + major;
  if (accumulator > kFixedOne) {
    c += minor;
    accumulator -= kFixedOne;
  }
  if ((uint32_t)c >= MAP_CELLS) return;
  uint32_t passed = 1;
  mark_cell((uint32_t)c, mask);
  bool raised = (g_map.flags[start] & CELL_RAISED) != 0;
  for (;;) {
    uint32_t flags = g_map.flags[c];
    if (!raised && (flags & CELL_RAISED)) raised = true;
    if (raised ? (flags & CELL_BLOCKS_FIRE) : (flags & (CELL_BLOCKS_FIRE | CELL_BLOCKS_SIGHT))) return;
    if (passed >= steps) return;
    c += major;
    accumulator += fraction;
    if (accumulator > kFixedOne) {
      c += minor;
      accumulator -= kFixedOne;
    }
    // The border's bit-11 rings stop every ray on a loaded map; this keeps one on a map
    // without them inside the layers.
    if ((uint32_t)c >= MAP_CELLS) return;
    ++passed;
    mark_cell((uint32_t)c, mask);
  }
}

void mark_sight_circle(int x, int y, int radius, int side) {
  if (side < 0 || side >= 4) return;
  const SIGHT_CIRCLE& circle = g_sight_circles[clamp_radius(radius)];
  if (!circle.count) return;
  const uint32_t mask = side_mask(side);
  const int right = (g_map.width < MAP_SIDE ? g_map.width : MAP_SIDE) - MAP_BORDER_RINGS;
  const int bottom = (g_map.height < MAP_SIDE ? g_map.height : MAP_SIDE) - MAP_BORDER_RINGS - 1;
  bool have_previous = false;
  int previous = 0;
  // The first half of the points runs across the circle with decreasing dx: one column each.
  for (uint32_t i = 0; i <= circle.count / 2u; ++i) {
    const int px = x + circle.points[i].dx;
    if (have_previous && px == previous) continue;
    have_previous = true;
    previous = px;
    if (px >= right) continue;
    if (px < MAP_BORDER_RINGS) return;
    const int reach = abs(circle.points[i].dy);
    const int top_row = y - reach > MAP_BORDER_RINGS ? y - reach : MAP_BORDER_RINGS;
    const int bottom_row = y + reach < bottom ? y + reach : bottom;
    for (int row = top_row; row <= bottom_row; ++row) mark_cell((uint32_t)map_cell_index(px, row), mask);
  }
}
