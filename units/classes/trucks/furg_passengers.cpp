// The supply van's passengers: fetching a unit, waiting while it boards, the boarding
// answers, and the unload order (which with a gun hooked sets the gun down instead).
#include <cstdlib>

#include "units/boarding.h"
#include "units/classes/trucks/furg_unit.h"
#include "units/movement/move_geometry.h"
#include "units/pathfind/path_state.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"

int32_t furg_cell_reach(const UNIT* a, const UNIT* b) {
  // The larger axis counts, so a diagonal step is one cell: 3 across and 2 down give 3.
  const int dx = std::abs(a->cell_x - b->cell_x), dy = std::abs(a->cell_y - b->cell_y);
  return dx > dy ? dx : dy;
}

namespace {
int32_t octagonal(int dx, int dy) {
  dx = std::abs(dx), dy = std::abs(dy);
  // The larger axis plus half the smaller: 3 and 2 give 4. For 1 and 1 the half rounds to 0, so a
  // diagonal neighbour is also at distance 1.
  return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

// One tick of setting the gun down at action_arg: onto the cell, then one cell on.
int unhook_at(FURG_UNIT* van) {
  const int cx = van->action_arg.x(), cy = van->action_arg.y();
  const int32_t d = octagonal(cx - van->cell_x, cy - van->cell_y);
  // A failed move skips the driving, and the gun is set down where the van stands.
  if (g_move_result != MOVE_FAILED) {
    if (van->flags & UF_MOVING) return 0;
    if (d > 0) {
      if (van->destination_kind != DESTINATION_NONE) return 0;
      // At distance 1 with no destination left the code falls through to the unhooking; this is
      // how the van arrives here after its extra cell.
      if (d > 1) {
        unit_set_destination_point(van, DESTINATION_CELL, int16_t(cx), int16_t(cy));
        return 0;
      }
    } else {
      unit_clear_destination(van);
      // On the cell itself the van tries one more step ahead. The 32 facings fold into 8
      // directions, 13 giving 3. If the step is not possible, the gun is unhooked on the spot.
      const int ahead = (van->facing >> 2) & 7;
      const int nx = van->cell_x + MOVE_DX[ahead], ny = van->cell_y + MOVE_DY[ahead];
      if (unit_can_step(van, van->cell_x, van->cell_y, nx, ny, ahead) &&
          path_ring_length(&van->path) < PATH_RING_SIZE - 1 && path_ring_append(&van->path, ahead)) {
        van->path.status = PATH_NEW;
        return 0;
      }
    }
  }
  furg_unhook(van);
  unit_clear_destination(van);
  return 1;
}
}  // namespace

// Called every tick until it answers 1, which means either that the two orders were given or that
// the move failed.
int furg_approach(FURG_UNIT* van, UNIT* unit, int reach) {
  if (furg_cell_reach(van, unit) <= reach) {
    // Within reach the van first drops its destination, then waits for its movement to end before
    // the orders are given.
    if (van->destination_kind != DESTINATION_NONE) {
      unit_clear_destination(van);
      return 0;
    }
    if (van->flags & UF_MOVING) return 0;
    // The unit's old orders go, so entering is its next one; the van keeps its own, with the
    // pick-up put ahead of them.
    unit->clear_orders();
    unit_push_order_unit(&unit->orders, ORDER_ENTER, van);
    unit_push_order_front(&van->orders, ORDER_PICK_UP, unit);
    return 1;
  }
  if (van->destination_kind < 3) {
    unit_set_destination_unit(van, 4, unit);
    return 0;
  }
  if (g_move_result != MOVE_FAILED) return 0;
  unit_clear_destination(van);
  return 1;
}

int FURG_UNIT::order_tow(const ORDER_ENTRY* entry) { return receiver_order_tow(this, entry); }

int FURG_UNIT::act_tow() {
  // Tested again each tick, because either side may stop being able to board during the drive.
  if (!target || !accepts_unit(target) || !target->can_enter(this)) {
    unit_clear_destination(this);
    return 1;
  }
  return furg_approach(this, target, is_soldier(target->description) ? 2 : 1);
}

int FURG_UNIT::order_pick_up(const ORDER_ENTRY* entry) { return receiver_order_pick_up(this, entry); }

// The van waits for as long as the unit still has this van as its target.
int FURG_UNIT::act_pick_up() { return !target || target->target != this; }

int FURG_UNIT::accepts_unit(UNIT* other) { return van_accepts_unit(this, other, towed_gun != nullptr); }
int FURG_UNIT::ready_to_board(UNIT* other, int) { return van_ready_to_board(this, other); }
void FURG_UNIT::prepare_boarding(UNIT* other) { van_prepare_boarding(this, other); }
int FURG_UNIT::take_aboard(UNIT* other) { return van_take_aboard(this, other); }

int FURG_UNIT::order_unload(const ORDER_ENTRY* entry) {
  if (!receiver_order_unload(this, entry)) return 0;
  if (!towed_gun) return 1;
  const int cx = action_arg.x(), cy = action_arg.y();
  // unhook_at would set the gun down at distance 1 without driving, so the van is sent onto the
  // cell first, unless the gun already stands there.
  if (octagonal(cx - cell_x, cy - cell_y) == 1 && (towed_gun->cell_x != cx || towed_gun->cell_y != cy))
    unit_set_destination_point(this, DESTINATION_CELL, int16_t(cx), int16_t(cy));
  return 1;
}

int FURG_UNIT::act_unload() { return towed_gun ? unhook_at(this) : van_unload(this); }
