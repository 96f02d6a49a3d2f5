// The barrel and the carriage of a gun: barrel steps inside the arc, the carriage turn
// that carries the barrel, the crew pushing the gun trail first from cell to cell, and
// settling on the best cell at rest.
#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "units/classes/guns/gun_units.h"
#include "units/movement/move_geometry.h"
#include "units/movement/movement_desc.h"
#include "units/unit_movement.h"
#include "units/unit_occupancy.h"
#include "units/unit_services.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/map/map_state.h"

namespace {
// Where a pushed gun aims when it enters a cell by grid direction g: the border point
// nearest the cell it came from.
constexpr int16_t kEntryX[8] = {0, 0, 3840, 7936, 7936, 7936, 3840, 0};
// In 256ths of a pixel these are pixels 0, 15 and 31 of a 32-pixel cell: its edges and its middle.
constexpr int16_t kEntryY[8] = {3840, 0, 0, 0, 3840, 7936, 7936, 7936};

// +1 for a difference of 1 .. 16 (a half turn goes by +1), -1 for 17 .. 31, 0 none.
int way_to(int from, int to) {
  // The mask carries the turn across zero: from 30 to 2 is 4, so +1; from 2 to 30 is 28, so -1.
  const int d = (to - from) & 31;
  return d == 0 ? 0 : d <= 16 ? 1 : -1;
}

// The barrel's offset from the carriage in -15 .. 16.
int arc_offset(int barrel, int facing) {
  // Barrel 30 on a carriage at 2 gives 28, which becomes -4.
  const int d = (barrel - facing) & 31;
  return d > 16 ? d - 32 : d;
}

bool outside_arc(const GUN_UNIT* gun, int barrel, int facing) {
  const int a = arc_offset(barrel, facing), limit = gun_desc(gun)->max_gun_turn;
  // The limit itself is still inside the arc.
  return a > limit || a < -limit;
}

void hold_barrel(GUN_UNIT* gun) {
  const int32_t delay = gun_desc(gun)->gun_turn_delay;
  const uint8_t d = uint8_t(delay < 0 ? 0 : delay > 255 ? 255 : delay);
  // Only lengthens the delay, so a longer hold already running is not cut short.
  if (d > gun->barrel_delay) gun->barrel_delay = d;
}

void to_cell_centre(GUN_UNIT* gun) {
  gun->waypoint_x = CELL_CENTRE_SUB;
  gun->waypoint_y = CELL_CENTRE_SUB;
}

int32_t gun_speed(GUN_UNIT* gun) {
  const int32_t s = gun->move_speed();
  // gun_settle divides by this speed, so it must not be 0.
  return s < 1 ? 1 : s;
}

bool arrived(GUN_UNIT* gun) {
  switch (gun->destination_kind) {
    case DESTINATION_NONE: return true;
    case DESTINATION_CELL: return gun->cell_x == gun->destination.x() && gun->cell_y == gun->destination.y();
    default: {
      UNIT* u = gun->destination.unit();
      // A destination unit that is gone counts as reached, which ends the move.
      if (!u) return true;
      int32_t x = 0, y = 0;
      u->cell_position(&x, &y);
      return gun->cell_x == x && gun->cell_y == y;
    }
  }
}
}  // namespace

int GUN_UNIT::gun_barrel_step() {
  const int t = wanted_barrel == BARREL_FOLLOWS_CARRIAGE ? facing : wanted_barrel & 31;
  const int s = way_to(barrel_facing, t);
  if (s == 0) return 0;
  const int next = (barrel_facing + s) & 31;
  // At the edge of the arc the barrel stays and the carriage is asked to turn instead. With limit
  // 4, facing 0, barrel 4 and wanted 10, the next step 5 is outside, so wanted_facing becomes 10.
  if (outside_arc(this, next, facing)) {
    wanted_facing = uint8_t(t);
  } else {
    barrel_facing = uint8_t(next);
  }
  hold_barrel(this);
  // Not 0 even when the barrel stood still at the edge: it tells that the wanted direction is not
  // reached yet.
  return s;
}

int GUN_UNIT::turn_step() {
  if (gun_crew_count(this) == 0) {
    // Without a crew the pending turn is dropped, so it does not resume when somebody mans the
    // gun.
    wanted_facing = facing;
    return 0;
  }
  const int s = unit_turn_step(this);
  if (s == 0) return 0;
  if (wanted_barrel == BARREL_FOLLOWS_CARRIAGE) {
    barrel_facing = uint8_t((barrel_facing + s) & 31);
    return s;
  }
  // A carriage turning the way the barrel wants to go carries it along.
  if (way_to(barrel_facing, wanted_barrel & 31) == s) {
    barrel_facing = uint8_t((barrel_facing + s) & 31);
  } else {
    hold_barrel(this);
    // Otherwise the barrel keeps its direction while the carriage turns beneath it, until the arc
    // drags it: at limit 4, barrel 0 and facing 5 the offset is -5, so a step of +1 moves the
    // barrel to 1.
    if (outside_arc(this, barrel_facing, facing)) barrel_facing = uint8_t((barrel_facing + s) & 31);
  }
  return s;
}

int GUN_UNIT::move_tick() {
  // Only a full crew can push the gun. A smaller one may still turn it, but the move counts as
  // failed.
  if (gun_crew_count(this) == GUN_CREW_PLACES) {
    g_move_result = move_step();
  } else {
    turn_step();
    flags &= uint16_t(~UF_MOVING);
    g_move_result = MOVE_FAILED;
  }
  return g_move_result;
}

int GUN_UNIT::move_step() {
  // Starting from rest, the waypoint becomes the present spot, so the distance is 0 and the first
  // path step is taken at once.
  if (step_dir[0] == MOVE_NO_STEP && !path_ring_is_empty(&path)) {
    waypoint_x = offset_x;
    waypoint_y = offset_y;
  }
  flags |= UF_MOVING;
  for (;;) {
    const int32_t dx = waypoint_x - offset_x, dy = waypoint_y - offset_y;
    const int32_t d = int32_t(math_octagonal(dx, dy));
    // Between cells 2048 (8 pixels) is near enough to take the next step; at rest the gun goes on
    // to within 1024 of the centre.
    if (d > 2048 || (d > 1024 && step_dir[0] == MOVE_NO_STEP)) {
      // The crew pushes the gun trail first.
      wanted_facing = uint8_t((vector_facing(dx, dy) - 16) & 31);
      turn_step();
      // No travel before the carriage has the exact facing for the push.
      if (facing != wanted_facing) return MOVE_TURNING;
      // Capped at the remaining distance, so the gun does not overshoot the waypoint.
      const int32_t s = move_speed() < d ? move_speed() : d;
      offset_x = int16_t(offset_x + int64_t(s) * dx / d);
      offset_y = int16_t(offset_y + int64_t(s) * dy / d);
      return MOVE_GOING;
    }
    turn_step();
    if (step_dir[0] != MOVE_NO_STEP) check_cell_entry(cell_x, cell_y, this);
    step_dir[1] = step_dir[0];
    if (!path_ring_is_empty(&path)) {
      // The step leaves the ring even if unit_can_step then refuses it; the gun in that case makes
      // for the centre of its present cell.
      const int g = path_ring_take(&path) & 7;
      const int tx = cell_x + MOVE_DX[g], ty = cell_y + MOVE_DY[g];
      if (unit_can_step(this, cell_x, cell_y, tx, ty, g)) {
        unit_move_to_cell(this, tx, ty);
        footprint_move(&footprint, tx, ty, g, 0);
        // The offset is relative to the cell, so it shifts back by one cell width and the gun does
        // not jump on the map.
        offset_x = int16_t(offset_x - MOVE_DX[g] * CELL_SUB);
        offset_y = int16_t(offset_y - MOVE_DY[g] * CELL_SUB);
        step_dir[0] = uint8_t(g);
        waypoint_x = kEntryX[g];
        waypoint_y = kEntryY[g];
        // The sight is renewed on about half of the cell changes, by a synchronised draw made on
        // each one.
        if (random_sync_step() >> 16 & 1) update_sight();
        continue;
      }
    }
    // The last cell entered still has to be crossed to its centre; only a gun with no step behind
    // it leaves the loop.
    if (step_dir[1] == MOVE_NO_STEP) break;
    step_dir[0] = MOVE_NO_STEP;
    footprint_move(&footprint, cell_x, cell_y, MOVE_NO_STEP, 0);
    to_cell_centre(this);
  }
  if (arrived(this)) {
    flags &= uint16_t(~UF_MOVING);
    return MOVE_ARRIVED;
  }
  if (path.status == PATH_REQUESTED) return MOVE_WAITING;
  if (path.status == PATH_FAILED) {
    flags &= uint16_t(~UF_MOVING);
    return MOVE_FAILED;
  }
  // The path has run out short of the destination, so a new one is requested; UF_MOVING stays set
  // meanwhile.
  path.status = PATH_REQUESTED;
  return MOVE_WAITING;
}

void gun_settle(GUN_UNIT* gun) {
  footprint_unmark(&gun->footprint);
  path_state_clear(&gun->path);
  const int32_t px = gun->pixel_x(), py = gun->pixel_y();
  const int cx = gun->cell_x, cy = gun->cell_y;
  const int64_t d = 256 * math_octagonal(px - (cx * 32 + 15), py - (cy * 32 + 15));
  const int64_t speed = gun_speed(gun), turn = unit_turn_delay(gun);
  // Also a ceiling: a neighbour costing 10000 or more is not chosen even when the gun's own cell
  // is barred.
  int64_t best = 10000;
  if (unit_can_step(gun, cx, cy, cx, cy, MOVE_NO_STEP)) {
    if (d <= 1024) {
      gun->step_dir[0] = gun->step_dir[1] = MOVE_NO_STEP;
      footprint_move(&gun->footprint, cx, cy, MOVE_NO_STEP, 0);
      to_cell_centre(gun);
      return;
    }
    // The vector runs from the centre to the gun, opposite to the push, because the gun travels
    // trail first.
    const int r = facing_distance(gun->facing, vector_facing(px - (cx * 32 + 15), py - (cy * 32 + 15)));
    // Cost is travel time plus turning time: distance 4096 at speed 128 and 4 facing steps at
    // delay 3 give 32 + 12 = 44.
    best = d / speed + turn * r;
  }
  int chosen = MOVE_NO_STEP;
  for (int g = 0; g < 8; ++g) {
    const int tx = cx + MOVE_DX[g], ty = cy + MOVE_DY[g];
    if (!unit_can_step(gun, cx, cy, tx, ty, g)) continue;
    const int32_t ncx = tx * 32 + 15, ncy = ty * 32 + 15;
    const int r = facing_distance(gun->facing, vector_facing(px - ncx, py - ncy));
    const int64_t cost = math_octagonal(px - ncx, py - ncy) * 256 / speed + turn * r;
    // A tie keeps the earlier choice, so the gun's own cell wins over an equally cheap neighbour.
    if (cost < best) best = cost, chosen = g;
  }
  // Only the cell changes here, not the place on the map; move_step later brings the gun to the
  // new centre.
  gun->offset_x = int16_t(gun->offset_x - MOVE_DX[chosen] * CELL_SUB);
  gun->offset_y = int16_t(gun->offset_y - MOVE_DY[chosen] * CELL_SUB);
  unit_move_to_cell(gun, cx + MOVE_DX[chosen], cy + MOVE_DY[chosen]);
  to_cell_centre(gun);
  gun->step_dir[0] = MOVE_NO_STEP;
  gun->step_dir[1] = uint8_t(chosen);
  footprint_move(&gun->footprint, gun->cell_x, gun->cell_y, MOVE_NO_STEP, 0);
}

void GUN_UNIT::become_mobile() { gun_settle(this); }

int GUN_UNIT::act_turn_to() {
  // The barrel is released to follow, so that the whole gun comes round to the point.
  wanted_barrel = BARREL_FOLLOWS_CARRIAGE;
  wanted_facing = uint8_t(vector_facing(action_arg.x() - pixel_x(), action_arg.y() - pixel_y()));
  return facing == wanted_facing;
}

void GUN_UNIT::halt() {
  // A towed gun keeps its state here; the derived classes have already dropped their targets by
  // then.
  if (tractor) return;
  wanted_facing = facing;
  if (barrel_delay < 3) barrel_delay = 3;
  // Settling may choose a neighbouring cell, and only a full crew can push the gun there.
  if (gun_crew_count(this) == GUN_CREW_PLACES) gun_settle(this);
  LARGE_UNIT::halt();
}

void ATG_UNIT::halt() {
  fire_target = nullptr;
  rescan_delay = 0;
  GUN_UNIT::halt();
}

// Each class clears its own target and then calls the next body down, so the air target goes
// first, then fire_target, then the carriage stops.
void SZENIT_UNIT::halt() {
  air_target = nullptr;
  air_rescan_delay = 0;
  ATG_UNIT::halt();
}
