// The soldier's walk between the sub-positions of cells: the step table, the choice of
// the next step, the step itself, the sliding pixel position and the animations.
#include <initializer_list>

#include "engine/maths/random.h"
#include "units/classes/soldiers/guner_unit.h"
#include "units/movement/move_geometry.h"
#include "units/pathfind/path_state.h"
#include "units/unit_movement.h"
#include "units/unit_occupancy.h"
#include "units/unit_services.h"
#include "world/map/map_state.h"

// By sub-position and path direction; directions 0 +x, 1 +x+y, 2 +y, 3 -x+y, 4 -x, 5 -x-y,
// 6 -y, 7 +x-y.
const SOLDIER_STEP_RULE kSoldierSteps[4][8] = {
    {{0, 0, 1}, {0, 1, -1}, {0, 2, 1}, {0, 2, -1}, {1, 4, 3}, {1, 5, -1}, {1, 6, 7}, {0, 0, -1}},
    {{1, 0, 1}, {0, 2, -1}, {0, 2, 3}, {0, 3, -1}, {0, 4, 3}, {0, 4, -1}, {1, 6, 5}, {1, 7, -1}},
    {{0, 0, 7}, {0, 0, -1}, {1, 2, 1}, {1, 3, -1}, {1, 4, 5}, {0, 6, -1}, {0, 6, 7}, {0, 7, -1}},
    {{1, 0, 7}, {1, 1, -1}, {1, 2, 3}, {0, 4, -1}, {0, 4, 5}, {0, 5, -1}, {0, 6, 5}, {0, 6, -1}},
};

// Bit 0 of a quarter is its x half and bit 1 its y half. A step along an axis flips that half
// whichever way it goes, inside the cell or into the next: quarter 1 with direction 1 flips both
// and gives 2.
int quarter_after_step(int q, int d) {
  if (MOVE_DX[d & 7]) q ^= 1;
  if (MOVE_DY[d & 7]) q ^= 2;
  return q & 3;
}

void soldier_update_offset(GUNER_UNIT* s) {
  const int q = s->quarter & 3;
  int32_t x = quarter_point_x(q) << 8, y = quarter_point_y(q) << 8;
  if (s->anim == SOLDIER_RUN) {
    const int d = s->heading & 7;
    // Offsets are in 1/256 pixel. While running, the soldier is drawn behind its new point: phase
    // 0 puts it 255 * 16 = 4080 back, almost 16 pixels, and phase 255 exactly on the point.
    const int32_t back = (255 - int32_t(s->anim_phase)) * 16;
    x -= back * MOVE_DX[d];
    y -= back * MOVE_DY[d];
  }
  s->offset_x = int16_t(x);
  s->offset_y = int16_t(y);
}

void GUNER_UNIT::find_step() {
  move_state &= uint8_t(~SOLDIER_STEP_READY);
  if (!path_ring_is_empty(&path)) {
    const int d = path_ring_peek(&path) & 7;
    // From quarter 0 with path direction 0 the rule stays in the cell and tries direction 0, to
    // quarter 1; if that is taken, direction 1, to quarter 3. A second choice of -1 means there is
    // no alternative.
    const SOLDIER_STEP_RULE& rule = kSoldierSteps[quarter & 3][d];
    const int tx = rule.crosses ? cell_x + MOVE_DX[d] : cell_x;
    const int ty = rule.crosses ? cell_y + MOVE_DY[d] : cell_y;
    for (int choice : {int(rule.first), int(rule.second)}) {
      if (choice < 0) break;
      const int tq = quarter_after_step(quarter & 3, choice);
      if (!cell_free_for(tx, ty, 1 << tq)) continue;
      move_state |= SOLDIER_STEP_READY;
      step = SOLDIER_STEP{int16_t(tx), int16_t(ty), uint8_t(choice), uint8_t(tq), rule.crosses};
      g_move_result = MOVE_GOING;
      return;
    }
  } else {
    flags &= uint16_t(~UF_MOVING);
    int32_t x = 0, y = 0;
    // An empty path is an arrival only without a destination or in the destination's cell;
    // otherwise it has run out early and a new one is needed.
    if (destination_kind == DESTINATION_NONE ||
        (destination_point(&x, &y) >= 0 && x == cell_x && y == cell_y)) {
      g_move_result = MOVE_ARRIVED;
      return;
    }
  }
  // Reached with a blocked step as well as with a path that ran out. A pending request is waited
  // for, a failed one is reported, and any other status asks for a new path.
  if (path.status == PATH_REQUESTED) {
    g_move_result = MOVE_WAITING;
  } else if (path.status == PATH_FAILED) {
    g_move_result = MOVE_FAILED;
  } else {
    path.status = PATH_REQUESTED;
    g_move_result = MOVE_WAITING;
  }
}

void GUNER_UNIT::take_step() {
  // A ready step waits until the soldier stands, so a running, firing or throwing animation ends
  // first.
  if (!(move_state & SOLDIER_STEP_READY) || anim != SOLDIER_STAND) return;
  move_state &= uint8_t(~SOLDIER_STEP_READY);
  // The path counts in cells, so its direction is used up only by a step that leaves the cell; a
  // step between quarters keeps it for the next choice.
  if (step.crosses) path_ring_take(&path);
  heading = step.direction & 7;
  anim = SOLDIER_RUN;
  anim_phase = 0;
  flags |= UF_MOVING;
  if (step.crosses) unit_move_to_cell(this, step.x, step.y);
  quarter = step.quarter & 3;
  // Follows the move, as it marks the quarter in the cell the soldier is now in.
  spot_set(&spot, cell_x, cell_y, quarter, occupancy_mask);
  soldier_update_offset(this);
  if (!step.crosses) return;
  // A random bit lets only about half of the cell crossings refresh the sight.
  if (sync_bit()) update_sight();
  check_cell_entry(cell_x, cell_y, this);
}

namespace {
int32_t anim_increment(GUNER_UNIT* s, int k) {
  return soldier_scaled(s, soldier_desc_of(s)->anim_speed[k][s->posture & 1]);
}
// Fire, run and throw: an ended animation returns to standing; else the phase grows to
// 255 at most.
void animate_once(GUNER_UNIT* s, int32_t increment) {
  // The end is noticed one call after the phase reached 255, so the last phase stays up for a call
  // before the soldier stands.
  if (s->anim_phase == 255) {
    s->anim = SOLDIER_STAND;
    s->anim_phase = 0;
    return;
  }
  const int32_t p = s->anim_phase + (increment < 0 ? 0 : increment);
  s->anim_phase = uint8_t(p > 255 ? 255 : p);
}
}  // namespace

void GUNER_UNIT::animate_stand() {
  // Phase 0 is the resting pose and does not advance by itself; soldier_idle starts the movement
  // by setting 1, and it runs once back to 0.
  if (anim_phase == 0) return;
  const int32_t p = anim_phase + anim_increment(this, SOLDIER_STAND);
  anim_phase = p >= 255 ? 0 : uint8_t(p < 0 ? 0 : p);
}

void GUNER_UNIT::animate_fire() { animate_once(this, anim_increment(this, SOLDIER_FIRE)); }
void GUNER_UNIT::animate_run() {
  if (anim_phase == 255) {
    animate_once(this, 0);
    return;
  }
  // The random bit varies the pace by one; it is not drawn on the call that ends the run.
  animate_once(this, anim_increment(this, SOLDIER_RUN) + sync_bit());
}
void GUNER_UNIT::animate_throw() { animate_once(this, anim_increment(this, SOLDIER_THROW)); }

void GUNER_UNIT::animate_die() {
  const int32_t p = anim_phase + anim_increment(this, SOLDIER_DIE);
  // Stays at 255 once there, instead of returning to standing like the others.
  anim_phase = uint8_t(p > 255 ? 255 : p < 0 ? 0 : p);
}

void soldier_idle(GUNER_UNIT* s) {
  if (s->anim != SOLDIER_STAND || s->anim_phase != 0) return;
  // One draw decides: 0 starts the idle animation, 1 and 2 turn the soldier one heading either
  // way, and other values do nothing. Nothing is drawn unless it stands at rest.
  const int b = sync_byte();
  if (b == 0) s->anim_phase = 1;
  else if (b == 1) s->heading = uint8_t((s->heading + 1) & 7);
  else if (b == 2) s->heading = uint8_t((s->heading - 1) & 7);
}

void soldier_face_point(GUNER_UNIT* s, int32_t x, int32_t y) {
  s->heading = uint8_t(vector_direction(x - s->pixel_x(), y - s->pixel_y()) & 7);
}
