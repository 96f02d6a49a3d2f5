// Immobility: a vehicle damaged below its threshold, or destroyed, settles across the
// cells its body covers; repaired, it settles into the cheapest neighbour and may move.
#include "engine/maths/math.h"
#include "units/movement/move_geometry.h"
#include "units/movement/movement_desc.h"
#include "units/unit_movement.h"
#include "units/unit_occupancy.h"
#include "units/unit_table.h"

namespace {
// Registers the unit on the cell (x, y) keeping its pixel position.
void register_keeping_pixel(LARGE_UNIT* unit, int x, int y) {
  // The offset is corrected while cell_x and cell_y still name the old cell. Going one cell right
  // takes CELL_SUB off offset_x, which cancels the move.
  unit->offset_x = int16_t(unit->offset_x - (x - unit->cell_x) * CELL_SUB);
  unit->offset_y = int16_t(unit->offset_y - (y - unit->cell_y) * CELL_SUB);
  unit_move_to_cell(unit, x, y);
}
}  // namespace

void unit_become_immobile(LARGE_UNIT* unit) {
  unit->flags &= uint16_t(~UF_MOVING);
  unit_clear_destination(unit);
  // Cells are 32 pixels wide, so pixel 70 lies in cell 2.
  register_keeping_pixel(unit, unit->pixel_x() >> 5, unit->pixel_y() >> 5);
  const int32_t dx = CELL_CENTRE_SUB - unit->offset_x, dy = CELL_CENTRE_SUB - unit->offset_y;
  const int32_t off = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
  // Less than 2560 off centre on both axes, the body counts as standing on one cell. Otherwise the
  // direction points to the centre, and since a footprint reaches one step back, its second cell
  // is on the side the body leans to.
  const int d = off >= 2560 ? vector_direction(dx, dy) : MOVE_NO_STEP;
  footprint_move(&unit->footprint, unit->cell_x, unit->cell_y, d, 1);
}

void unit_become_mobile(LARGE_UNIT* unit) {
  // The unit's own cell comes first, then the even directions, then the odd. Only a strictly lower
  // cost replaces the choice, so ties go to the earlier entry.
  static constexpr int kOrder[9] = {8, 0, 2, 4, 6, 1, 3, 5, 7};
  path_state_clear(&unit->path);
  // The old footprint is removed before unit_can_step is asked about the cells around it.
  footprint_unmark(&unit->footprint);
  int32_t speed = unit->move_speed();
  // The speed divides below, so it must not be 0.
  if (speed < 1) speed = 1;
  const int32_t turn = unit_turn_delay(unit);
  const int32_t px = unit->pixel_x(), py = unit->pixel_y();
  int32_t best = 10000;
  // Stays in force when no cell can be entered or none costs less than 10000: the unit then
  // settles on its own cell.
  int chosen = MOVE_NO_STEP;
  for (int d : kOrder) {
    const int tx = unit->cell_x + MOVE_DX[d], ty = unit->cell_y + MOVE_DY[d];
    if (!unit_can_step(unit, unit->cell_x, unit->cell_y, tx, ty, d)) continue;
    const int32_t cx = tx * 32 + 15, cy = ty * 32 + 15;
    const int32_t dist = 256 * math_octagonal(cx - px, cy - py);
    int32_t cost = 0;
    // Staying put is free when the centre is nearer than 1024. Otherwise the cost is driving time
    // plus turning time: distance 2560 at speed 256 is 10, and 4 facing steps at delay 2 add 8,
    // giving 18.
    if (d != MOVE_NO_STEP || dist >= 1024)
      cost = dist / speed + turn * facing_distance(vector_facing(px - cx, py - cy), unit->facing);
    if (cost < best) best = cost, chosen = d;
  }
  const int tx = unit->cell_x + MOVE_DX[chosen], ty = unit->cell_y + MOVE_DY[chosen];
  register_keeping_pixel(unit, tx, ty);
  footprint_move(&unit->footprint, tx, ty, chosen, 0);
  // Close to the centre, the waypoint is where the unit already stands, so it needn't move;
  // otherwise it is sent to the centre.
  if (math_octagonal(unit->offset_x - CELL_CENTRE_SUB, unit->offset_y - CELL_CENTRE_SUB) < 1024) {
    unit->waypoint_x = unit->offset_x;
    unit->waypoint_y = unit->offset_y;
  } else {
    unit->waypoint_x = CELL_CENTRE_SUB;
    unit->waypoint_y = CELL_CENTRE_SUB;
  }
  unit_clear_destination(unit);
}

void LARGE_UNIT::become_immobile() { unit_become_immobile(this); }
void LARGE_UNIT::become_mobile() { unit_become_mobile(this); }

int MOVING_UNIT::change_health(int32_t amount, int death_flags, int player) {
  const int result = UNIT::change_health(amount, death_flags, player);
  // Only damage through damage_unit, and only while the unit still exists.
  if (g_damaged_unit != this) return result;
  const int32_t threshold = unit_immobility_threshold(this);
  // The immobile flag makes each change run once, not at every hit. With a threshold of 50, health
  // 49 stops the unit and 50 releases it, unless it is dead.
  if (health < threshold && !immobile) {
    flags &= uint16_t(~UF_MOVING);
    immobile = 1;
    become_immobile();
  } else if (health >= threshold && !(flags & UF_DEAD) && immobile) {
    immobile = 0;
    become_mobile();
  }
  return result;
}

void MOVING_UNIT::on_killed(int death_flags, int killer) {
  UNIT::on_killed(death_flags, killer);
  // Done without testing the flag, so a vehicle that was already immobile is settled again on
  // death.
  immobile = 1;
  become_immobile();
}
