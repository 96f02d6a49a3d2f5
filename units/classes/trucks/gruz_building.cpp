// The engineer truck's building: where an obstacle or a pontoon may go, the build order,
// and the build action that brings the truck beside the point, knocks down what stands
// there, puts up an obstacle of the kind's list, or lays pontoons along a crossing.
#include <algorithm>

#include "engine/maths/random.h"
#include "units/classes/trucks/gruz_unit.h"
#include "units/combat/combat.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "world/land/buildings/pontoons.h"
#include "world/land/kinds/obstacles.h"
#include "world/map/map_state.h"

namespace {
// Blocked-quarter masks of the diagonal neighbours (x-1, y-1), (x+1, y-1), (x-1, y+1),
// (x+1, y+1) that keep an obstacle off the point's quarter q.
constexpr uint32_t kDiagonalMasks[4][4] = {{1, 4, 2, 1}, {8, 2, 2, 1}, {8, 4, 4, 1}, {8, 4, 2, 8}};
constexpr int kDiagonal[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
constexpr int kSide[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};

uint32_t flags_at(int x, int y) { return g_map.flags[map_cell_index(x, y)]; }
int crossing_code(int x, int y) { return int((flags_at(x, y) & CELL_CROSSING_MASK) >> CELL_CROSSING_SHIFT); }
int point_quarter(int32_t x, int32_t y) { return ((x & 16) ? 1 : 0) | ((y & 16) ? 2 : 0); }

// The list of obstacle types of kind 0 or 1 (both lists with kind -1).
int obstacle_list(const GRUZ_DESC* d, int kind, int32_t types[GRUZ_OBSTACLES_MAX]) {
  const int first = kind == 1 ? d->ez1_count : 0;
  const int n = kind == 0 ? d->ez1_count : kind == 1 ? d->ez2_count : d->ez1_count + d->ez2_count;
  for (int i = 0; i < n; ++i) types[i] = d->obstacles[first + i];
  return n;
}

void restart_build_time(GRUZ_UNIT* truck) { truck->work_timer = gruz_build_time(truck, truck->build_kind); }

void pay(GRUZ_UNIT* truck, int kind) {
  const int32_t left = int32_t(truck->ammunition[1]) - std::max<int32_t>(gruz_kind_cost(truck, kind), 0);
  truck->ammunition[1] = uint16_t(std::max<int32_t>(left, 0));
}

// Standing on the target cell the truck steps to a diagonal neighbour (the first of two
// draws is discarded), farther away it heads for the cell.
void head_for(GRUZ_UNIT* truck, int x, int y) {
  if (truck->cell_x == x && truck->cell_y == y) {
    random_sync_step();
    const int r = int((random_sync_step() >> 16) & 0xFF) % 3;
    unit_set_destination_point(truck, DESTINATION_CELL, int16_t(x - 1 + r), int16_t(y - 1 + r));
  } else {
    unit_set_destination_point(truck, DESTINATION_CELL, int16_t(x), int16_t(y));
  }
}

// Away from the point with a cell destination the truck drives on; one it has reached
// there (left from its way back to the post, or the point's own cell) is dropped, so that
// it heads for the point again instead of waiting on it for ever.
bool still_heading(GRUZ_UNIT* truck) {
  if (truck->destination_kind != DESTINATION_CELL) return false;
  if (g_move_result != MOVE_ARRIVED) return true;
  unit_clear_destination(truck);
  return false;
}

// Turns a side of the truck to direction a; 1 when it faces so, 0 while it turns, -1 when
// an immobile truck cannot face so.
int face_side(GRUZ_UNIT* truck, int a) {
  const int diff = (a - truck->facing) & 31;
  if (truck->immobile) return diff >= 3 && diff <= 29 ? -1 : 1;
  truck->wanted_facing = uint8_t(gruz_side_facing(truck->facing, a));
  return truck->facing == truck->wanted_facing ? 1 : 0;
}

int act_build_obstacle(GRUZ_UNIT* truck) {
  const int32_t x = truck->action_arg.x(), y = truck->action_arg.y();
  const int kind = truck->build_kind;
  if (truck->ammunition[1] < gruz_kind_cost(truck, kind) || !truck->can_build_at(x, y, kind)) return 1;
  const int cx = x >> 5, cy = y >> 5;
  const int32_t d = cell_octagonal(truck->cell_x, truck->cell_y, cx, cy);
  if (d == 1) {
    if (truck->destination_kind != DESTINATION_NONE) unit_clear_destination(truck);
    if (truck->flags & UF_MOVING) return restart_build_time(truck), 0;
    const int facing = face_side(truck, vector_facing(x - truck->pixel_x(), y - truck->pixel_y()));
    if (facing < 0) return 1;
    if (facing == 0) return restart_build_time(truck), 0;
    const int q = point_quarter(x, y);
    if (quarter_counters(g_map.occupancy[map_cell_index(cx, cy)], 1u << q)) return restart_build_time(truck), 0;
    gruz_workers_at_point(truck, x, y, kind == 0 ? GRUZ_WORK_EZ1 : GRUZ_WORK_EZ2);
    if (truck->work_timer > 0) return 0;
    int32_t types[GRUZ_OBSTACLES_MAX];
    const int all = obstacle_list(gruz_desc(truck), -1, types);
    if (clear_stand_object(x, y, all, types)) return restart_build_time(truck), 0;
    const int n = obstacle_list(gruz_desc(truck), kind, types);
    place_random_stand_object(x, y, n, types);
    pay(truck, kind);
    return 1;
  }
  if (g_move_result == MOVE_FAILED && truck->destination_kind == DESTINATION_CELL) return 1;
  if (!still_heading(truck)) head_for(truck, cx, cy);
  restart_build_time(truck);
  return 0;
}

int act_build_pontoon(GRUZ_UNIT* truck) {
  if (truck->ammunition[1] < gruz_kind_cost(truck, GRUZ_KIND_PONTOON)) return 1;
  const int cx = truck->action_arg.x(), cy = truck->action_arg.y();
  if (!map_cell_interior(cx, cy)) return 1;
  if (flags_at(cx, cy) & CELL_PONTOON) {
    int32_t nx = 0, ny = 0;
    if (!truck->can_build_at(cx * 32 + 16, cy * 32 + 16, GRUZ_KIND_PONTOON) ||
        !gruz_nearest_crossing_cell(truck, cx, cy, &nx, &ny))
      return 1;
    truck->action_arg.set_xy(int16_t(nx), int16_t(ny));
    restart_build_time(truck);
    return 0;
  }
  const int32_t d = cell_octagonal(truck->cell_x, truck->cell_y, cx, cy);
  if (d != 1) {
    if (g_move_result == MOVE_FAILED && truck->destination_kind == DESTINATION_CELL) return 1;
    if (!still_heading(truck)) head_for(truck, cx, cy);
    restart_build_time(truck);
    return 0;
  }
  if (truck->destination_kind != DESTINATION_NONE) return unit_clear_destination(truck), restart_build_time(truck), 0;
  if (truck->flags & UF_MOVING) return restart_build_time(truck), 0;
  const int facing = face_side(truck, vector_facing(cx * 32 + 15 - truck->pixel_x(), cy * 32 + 15 - truck->pixel_y()));
  if (facing < 0) return 1;
  if (facing == 0) return restart_build_time(truck), 0;
  const int index = map_cell_index(cx, cy);
  if (g_map.unit_ids[index] || g_map.occupancy[index]) return restart_build_time(truck), 0;
  gruz_workers_beside(truck, vector_facing(cx * 32 + 15 - truck->pixel_x(), cy * 32 + 15 - truck->pixel_y()),
                      GRUZ_WORK_PONTOON);
  if (truck->work_timer > 0) return 0;
  if (build_pontoon_at(cx, cy)) pay(truck, GRUZ_KIND_PONTOON);
  else restart_build_time(truck);
  return 0;
}
}  // namespace

int32_t gruz_build_time(const GRUZ_UNIT* truck, int kind) {
  if (kind < 0 || kind >= GRUZ_KINDS) return 0;
  const DESC_PAIR& p = gruz_desc(truck)->build_time[kind];
  const int64_t t = int64_t(p.base) * 256 + ((int64_t(p.increment) * truck->experience) >> 7);
  return int32_t(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}

int32_t gruz_kind_cost(const GRUZ_UNIT* truck, int kind) {
  return kind >= 0 && kind < GRUZ_KINDS ? gruz_desc(truck)->build_cost[kind] : 0;
}

int gruz_nearest_crossing_cell(const GRUZ_UNIT* truck, int x, int y, int32_t* out_x, int32_t* out_y) {
  if (!map_cell_interior(x, y)) return 0;
  const int code = crossing_code(x, y);
  if (!code) return 0;
  const int dx = code <= 3 ? 1 : 0, dy = code <= 3 ? 0 : 1;
  int sx = x, sy = y;
  while (map_cell_interior(sx - dx, sy - dy) && crossing_code(sx - dx, sy - dy)) sx -= dx, sy -= dy;
  int32_t best = INT32_MAX;
  for (int cx = sx, cy = sy; map_cell_interior(cx, cy) && crossing_code(cx, cy); cx += dx, cy += dy) {
    if (flags_at(cx, cy) & CELL_PONTOON) continue;
    const int32_t d = cell_octagonal(truck->cell_x, truck->cell_y, cx, cy);
    if (d < best) {
      best = d;
      *out_x = cx;
      *out_y = cy;
    }
  }
  return best != INT32_MAX;
}

int GRUZ_UNIT::can_build_at(int x, int y, int kind) {
  // The description holds build values for kinds 0 to 2 only.
  if (kind < 0 || kind >= GRUZ_KINDS || ammunition[1] < gruz_kind_cost(this, kind)) return 0;
  const int cx = x >> 5, cy = y >> 5;
  if (!map_cell_interior(cx, cy)) return 0;
  if (kind == GRUZ_KIND_PONTOON) return crossing_code(cx, cy) ? 2 : 0;
  const GRUZ_DESC* d = gruz_desc(this);
  if ((kind == 0 ? d->ez1_count : d->ez2_count) <= 0) return 0;
  const uint32_t f = flags_at(cx, cy);
  if (f & (CELL_IMPASSABLE | CELL_PONTOON | CELL_BLOCKED_QUARTERS)) return 0;
  if (g_map.buildings[map_cell_index(cx, cy)]) return 0;
  for (const auto& s : kSide)
    if (flags_at(cx + s[0], cy + s[1]) & CELL_BLOCKED_QUARTERS) return 0;
  const int q = point_quarter(x, y);
  for (int i = 0; i < 4; ++i)
    if (flags_at(cx + kDiagonal[i][0], cy + kDiagonal[i][1]) & kDiagonalMasks[q][i]) return 0;
  return 2;
}

int GRUZ_UNIT::order_build(const ORDER_ENTRY* entry) {
  const int kind = entry->code - ORDER_BUILD;
  if (kind < 0 || kind >= GRUZ_KINDS) return 0;
  const int32_t x = entry->arg.x(), y = entry->arg.y();
  if (!can_build_at(x, y, kind)) return 0;
  if (kind == GRUZ_KIND_PONTOON) {
    int32_t cx = 0, cy = 0;
    if (!gruz_nearest_crossing_cell(this, x >> 5, y >> 5, &cx, &cy)) return 0;
    action_arg.set_xy(int16_t(cx), int16_t(cy));
  } else {
    action_arg.set_xy(int16_t(x), int16_t(y));
  }
  action = ACTION_BUILD;
  build_kind = uint8_t(kind);
  work_timer = gruz_build_time(this, kind);
  return 1;
}

int GRUZ_UNIT::act_build() { return build_kind == GRUZ_KIND_PONTOON ? act_build_pontoon(this) : act_build_obstacle(this); }
