// The vehicles' per-tick movement: the waypoints of the curve through each entered cell,
// the next step taken from the path ring, the stop where the ring ends or is blocked, and
// the advance toward the waypoint.
#include "engine/maths/random.h"
#include "units/movement/move_curves.h"
#include "engine/maths/math.h"
#include "units/movement/move_geometry.h"
#include "units/movement/movement_desc.h"
#include "units/unit_movement.h"
#include "units/unit_occupancy.h"
#include "units/unit_services.h"
#include "world/map/map_state.h"

namespace {
enum : int { PREVIOUS = 0, CURRENT = 1, POINT = 2 };   // step_history

void note_shooter(const UNIT* unit) {
  g_current_shot.shooter_x = unit->pixel_x();
  g_current_shot.shooter_y = unit->pixel_y();
}

// Step 5: nothing more to step; arrived, waiting for a path, or failed.
int stopped(MOVING_UNIT* unit) {
  bool arrived = false;
  if (unit->destination_kind == DESTINATION_NONE) {
    arrived = true;
  } else if (unit->destination_kind == DESTINATION_CELL) {
    arrived = unit->cell_x == unit->destination.x() && unit->cell_y == unit->destination.y();
  } else if (UNIT* target = unit->destination.unit()) {
    int32_t x = 0, y = 0;
    target->cell_position(&x, &y);
    arrived = x == unit->cell_x && y == unit->cell_y;
  }
  if (arrived) {
    unit->flags &= uint16_t(~UF_MOVING);
    return MOVE_ARRIVED;
  }
  switch (unit->path.status) {
    case PATH_REQUESTED: return MOVE_WAITING;
    case PATH_FAILED: unit->flags &= uint16_t(~UF_MOVING); return MOVE_FAILED;
    default: unit->path.status = PATH_REQUESTED; return MOVE_WAITING;
  }
}

// Step 4: past the current curve's last point, the next step or the stop; false when
// the unit has stopped with nothing further to follow.
bool next_waypoint(MOVING_UNIT* unit) {
  uint8_t* h = unit->step_history;
  while (h[POINT] >= move_curve(h[CURRENT], h[PREVIOUS]).count) {
    if (h[CURRENT] != MOVE_NO_STEP) check_cell_entry(unit->cell_x, unit->cell_y, unit);
    const int d = path_ring_peek(&unit->path);
    if (d < MOVE_NO_STEP) {
      const int tx = unit->cell_x + MOVE_DX[d], ty = unit->cell_y + MOVE_DY[d];
      if (unit_can_step(unit, unit->cell_x, unit->cell_y, tx, ty, d)) {
        path_ring_take(&unit->path);
        unit_move_to_cell(unit, tx, ty);
        footprint_move(&unit->footprint, tx, ty, d, 0);
        // The pixel position stays: the offset is now relative to the entered cell.
        unit->offset_x = int16_t(unit->offset_x - MOVE_DX[d] * CELL_SUB);
        unit->offset_y = int16_t(unit->offset_y - MOVE_DY[d] * CELL_SUB);
        h[PREVIOUS] = h[CURRENT];
        h[CURRENT] = uint8_t(d);
        h[POINT] = 0;
        continue;
      }
    }
    // The ring is empty or its step blocked: stop in the cell just entered.
    if (h[CURRENT] == MOVE_NO_STEP) return false;
    footprint_move(&unit->footprint, unit->cell_x, unit->cell_y, MOVE_NO_STEP, 0);
    h[PREVIOUS] = h[CURRENT];
    h[CURRENT] = MOVE_NO_STEP;
    h[POINT] = 0;
  }
  const MOVE_CURVE_POINT& p = move_curve(h[CURRENT], h[PREVIOUS]).points[h[POINT]];
  unit->waypoint_x = p.x;
  unit->waypoint_y = p.y;
  return true;
}

// Step 6: toward the waypoint by the speed; a pixel-cell change draws for the sight.
int advance(MOVING_UNIT* unit, int32_t dx, int32_t dy, int32_t dist) {
  int32_t s = unit->move_speed();
  if (s > dist) s = dist;
  if (s < 0) s = 0;
  unit->crush_meter = uint16_t(unit->crush_meter + s);
  const int32_t old_column = unit->cell_x + (unit->offset_x >> 13), old_row = unit->cell_y + (unit->offset_y >> 13);
  unit->offset_x = int16_t(unit->offset_x + s * dx / dist);
  unit->offset_y = int16_t(unit->offset_y + s * dy / dist);
  note_shooter(unit);
  const int32_t column = unit->cell_x + (unit->offset_x >> 13), row = unit->cell_y + (unit->offset_y >> 13);
  if (column != old_column || row != old_row) {
    if (random_sync_step() & 0x10000u) unit->update_sight();
  }
  return MOVE_GOING;
}
}  // namespace

void unit_move_to_cell(UNIT* unit, int x, int y) {
  if (unit->cell_x == x && unit->cell_y == y) return;
  unit->unlink_cell();
  unit->cell_x = int16_t(x);
  unit->cell_y = int16_t(y);
  unit->link_cell();
}

int32_t LARGE_UNIT::move_speed() {
  const ENGINE_DESC* d = engine_desc_of(this);
  return d ? experience_value(d->move_speed, experience) : 0;
}

int unit_move_step(MOVING_UNIT* unit) {
  for (;;) {
    unit->flags |= UF_MOVING;
    const int32_t dx = unit->waypoint_x - unit->offset_x, dy = unit->waypoint_y - unit->offset_y;
    const int32_t dist = math_octagonal(dx, dy);
    if (dist > 250) {
      unit->wanted_facing = uint8_t(vector_facing(dx, dy));
      unit->turn_step();
      if (unit->facing != unit->wanted_facing) return MOVE_TURNING;
      return advance(unit, dx, dy, dist);
    }
    unit->turn_step();
    unit->offset_x = unit->waypoint_x;
    unit->offset_y = unit->waypoint_y;
    note_shooter(unit);
    // Held at 255, past every curve: a standing unit runs this every tick.
    if (unit->step_history[POINT] < 255) ++unit->step_history[POINT];
    if (!next_waypoint(unit)) return stopped(unit);
  }
}

int unit_move_tick(MOVING_UNIT* unit) {
  if (unit->immobile) {
    g_move_result = MOVE_FAILED;
    unit->flags &= uint16_t(~(UF_MOVING | UF_TURNING));
  } else {
    g_move_result = unit->move_step();
  }
  return g_move_result;
}

int MOVING_UNIT::move_step() { return unit_move_step(this); }
int MOVING_UNIT::move_tick() { return unit_move_tick(this); }
