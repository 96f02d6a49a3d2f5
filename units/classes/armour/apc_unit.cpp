// The armoured carrier: a tank that fetches soldiers, takes them aboard through the
// boarding protocol, unloads them one by one beside itself and, disabled with soldiers
// aboard, unloads them behind itself on its own.
#include <cstdlib>

#include "controls/commands/command_dispatch.h"
#include "engine/maths/math.h"
#include "game/census.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "units/boarding.h"
#include "units/classes/armour/armour_units.h"
#include "units/combat/combat.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "units/unit_records.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/zones.h"

namespace {
// The ceiling that tow_cost clamps to, and its outright answer when there is no unit or no free
// place.
constexpr int32_t FULL_COST = 1000000;

// Walks from head up to, but not including, tail and wraps at ORDER_RING_SIZE, so head equal to
// tail reads as an empty ring. The action being carried out is not in the ring, which is why
// busy_with_soldiers tests that separately.
bool order_waits(const ORDER_RING& ring, uint8_t code) {
  for (uint8_t i = ring.head; i != ring.tail; i = uint8_t((i + 1) % ORDER_RING_SIZE))
    if (ring.entries[i].code == code) return true;
  return false;
}

// Carrying, picking up or fetching, or a fetch order waiting.
bool busy_with_soldiers(const APC_UNIT* apc) {
  return apc->passenger_count > 0 || apc->action == ACTION_PICK_UP || apc->action == ACTION_TOW ||
         order_waits(apc->orders, ORDER_TOW);
}

// The stored count may exceed what the description allows, so loops and the last index go through
// this clamp: a count of 5 with a capacity of 4 gives 4.
int places_in_use(APC_UNIT* apc) {
  const int capacity = receiver_capacity(apc);
  return apc->passenger_count < capacity ? apc->passenger_count : capacity;
}

// Unless holding fire: the scan with the whole arc, both weapons aimed and fired, the
// turret after weapon 0.
void keep_firing(APC_UNIT* apc) {
  if (apc->flags & UF_HOLD_FIRE) return;
  apc->choose_targets(128, 48, 1);
  // The hull direction goes into a local copy and is not stored back, so firing does not disturb
  // the facing that unloading and boarding set.
  int far = 0, not_ready = 0, turret = ARMOUR_DIRECTION_UNKNOWN, hull = apc->wanted_facing;
  vehicle_aim_weapons(apc, &far, &not_ready, &turret, &hull);
  apc->turret_wanted = uint8_t(turret);
}

int larger_cell_difference(const UNIT* a, const UNIT* b) {
  const int dx = std::abs(a->cell_x - b->cell_x), dy = std::abs(a->cell_y - b->cell_y);
  return dx > dy ? dx : dy;
}

// The cell to unload at on its own: two steps behind when inside the border, else one,
// else a drawn cell within 3.
void cell_behind(const APC_UNIT* apc, int* x, int* y) {
  // Turns the 32-step facing half round and reduces it to one of 8 grid directions. Facing 4 gives
  // (4 - 16) >> 2 = -3, and & 7 makes that 5, the opposite of direction 1.
  const int r = ((int(apc->facing) - 16) >> 2) & 7;
  for (int steps = 2; steps >= 1; --steps) {
    *x = apc->cell_x + steps * MOVE_DX[r];
    *y = apc->cell_y + steps * MOVE_DY[r];
    // The interior test takes pixels, hence the factor of 32. When both tries fail, the cell left
    // in x and y is overwritten by the drawn one.
    if (armour_point_in_interior(*x * 32, *y * 32)) return;
  }
  pick_cell_near(apc->cell_x, apc->cell_y, 3, 0, x, y);
}
}  // namespace

// Hands out pointers to the carrier's own count and places, so callers change them directly. The
// capacity is the size of the array; receiver_capacity also applies the description's limit.
UNIT_SNAPSHOT* APC_UNIT::passenger_places(int* capacity, uint8_t** count) {
  *capacity = APC_PASSENGERS;
  *count = &passenger_count;
  return passengers;
}

// Bit 0x100 is in none of the tank's sets (7 or 0x100F, with 16 or 48 added), so it comes only
// from the soldiers' state, immobile or not.
uint32_t APC_UNIT::command_set() { return TURRET_UNIT::command_set() | (busy_with_soldiers(this) ? 0x100u : 0u); }

uint32_t APC_UNIT::target_actions(const void* query) {
  // The tank's attack answer is kept. Its move answer is worked out again below, because a soldier
  // under the cursor has to be considered before the ground is.
  const uint32_t tank = TURRET_UNIT::target_actions(query);
  if (tank == TARGET_ACTION_ATTACK_UNIT) return tank;
  if (immobile) return 0;
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  // A unit that could enter but is not accepted, for instance because the carrier is full, gives 0
  // and not a move to its cell.
  if (q->target && q->target->can_enter(this)) return accepts_unit(q->target) ? uint32_t(TARGET_ACTION_TOW_UNIT) : 0u;
  return armour_point_in_interior(q->x, q->y) ? uint32_t(TARGET_ACTION_MOVE) : 0u;
}

int APC_UNIT::target_reach(const void* query, uint32_t action) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  if (action == TARGET_ACTION_TOW_UNIT && q->target && !immobile && q->target->can_enter(this) && accepts_unit(q->target))
    return 2;
  return TURRET_UNIT::target_reach(query, action);
}

// The cell is not looked at. The condition is the one command_set uses, but an immobile carrier
// answers 0 here.
int APC_UNIT::can_take_passenger(int, int) { return !immobile && busy_with_soldiers(this) ? 2 : 0; }

// Travel time plus, when asked for, the cost of the work in hand. A distance of 320 pixels at
// speed 64 costs 320 * 256 / 64 = 1280. A speed below 1 counts as 1 to avoid dividing by zero, and
// the sum stays in 64 bits until it is clamped.
int32_t APC_UNIT::tow_cost(UNIT* other, int busy) {
  if (!other || places_in_use(this) >= receiver_capacity(this)) return FULL_COST;
  int64_t cost = 0;
  if (busy) cost += unit_busy_cost(action, &orders);
  const int64_t d = math_octagonal(int64_t(other->pixel_x()) - pixel_x(), int64_t(other->pixel_y()) - pixel_y());
  const int32_t speed = move_speed();
  cost += d * 256 / (speed < 1 ? 1 : speed);
  return int32_t(cost > FULL_COST ? FULL_COST : cost);
}

int APC_UNIT::act_stand() {
  // The test for waiting orders keeps a new unload from being queued on top of one not yet taken.
  // The order is only queued here; the tank's standing still runs in the same tick.
  if (immobile && passenger_count > 0 && unit_orders_waiting(&orders) == 0) {
    int x = 0, y = 0;
    cell_behind(this, &x, &y);
    unit_push_order_xy(&orders, ORDER_UNLOAD, int16_t(x), int16_t(y));
  }
  return TURRET_UNIT::act_stand();
}

// Puts out at most one soldier per tick and answers 1 once nobody is left aboard. The earlier
// stages (drive near, stop, find a spot, turn a side to it) answer 0 and are tested again each
// tick.
int APC_UNIT::act_unload() {
  if (places_in_use(this) == 0) return 1;
  keep_firing(this);
  const int ax = action_arg.x(), ay = action_arg.y();
  // Drives until less than 4 cells away. A failed move does not end the action: the soldiers then
  // get out where the carrier stands. The destination is set only when none of this kind exists,
  // so the drive is not restarted each tick.
  if (armour_cell_distance(this, ax, ay) >= 4 && g_move_result != MOVE_FAILED) {
    if (destination_kind != DESTINATION_CELL) unit_set_destination_point(this, DESTINATION_CELL, int16_t(ax), int16_t(ay));
    return 0;
  }
  // The spot is searched from the vehicle's footprint, so the carrier drops its destination and
  // waits until it has stopped.
  if (flags & UF_MOVING) {
    unit_clear_destination(this);
    return 0;
  }
  EXIT_SPOT spot;
  if (!find_exit_spot(this, EXIT_BESIDE, &spot)) return 0;
  // An immobile carrier cannot improve its angle, so it accepts one step more. Beyond the limit it
  // keeps waiting for another spot.
  if (spot.deviation > (immobile ? 4 : 3)) {
    // A side to the spot first.
    if (!immobile) {
      const int d = spot.direction;
      // Picks the facing that puts the spot a quarter turn (8 steps) to the nearer side. With
      // facing 0, a spot at 14 gives 6, and a spot at 20 gives 28.
      wanted_facing = uint8_t((((d - facing) & 31) < 16 ? d - 8 : d + 8) & 31);
    }
    return 0;
  }
  if (turret_hold < 10) turret_hold = 10;
  // The last place is emptied first, so the used places stay contiguous and take_aboard can append
  // at passenger_count. The count drops even when no unit could be made, since release_at_spot
  // empties the place either way.
  const int last = places_in_use(this) - 1;
  release_at_spot(this, &passengers[last], spot, ax, ay, ai_target);
  passenger_count = uint8_t(last);
  return passenger_count == 0;
}

// Drives to the soldier, then hands over to the boarding protocol: the soldier gets an enter order
// and the carrier a pick-up order. The soldier is tested again every tick, so the fetch ends once
// it is no longer acceptable.
int APC_UNIT::act_tow() {
  UNIT* soldier = target;
  if (!soldier || !accepts_unit(soldier) || !soldier->can_enter(this)) {
    unit_clear_destination(this);
    return 1;
  }
  keep_firing(this);
  // Near means at most 2 columns and 2 rows apart, and the carrier must have stopped before it
  // calls the soldier.
  if (larger_cell_difference(this, soldier) < 3) {
    if (flags & UF_MOVING) {
      unit_clear_destination(this);
      return 0;
    }
    // The soldier's old orders go first, or clearing would remove the enter order too. The pick-up
    // goes to the front of the carrier's ring so that it waits before starting other queued
    // orders.
    soldier->clear_orders();
    unit_push_order_unit(&soldier->orders, ORDER_ENTER, this);
    unit_push_order_front(&orders, ORDER_PICK_UP, soldier);
    return 1;
  }
  // Kind 4, set here, is not below 3, so the pursuit of the soldier is not started afresh each
  // tick.
  if (destination_kind < 3) {
    unit_set_destination_unit(this, 4, soldier);
    return 0;
  }
  if (g_move_result == MOVE_FAILED) {
    unit_clear_destination(this);
    return 1;
  }
  return 0;
}

// Done once the soldier boarded or gave up.
int APC_UNIT::act_pick_up() {
  // The soldier's own target is the signal: the carrier waits as long as it points back here.
  if (!target || target->target != this) return 1;
  keep_firing(this);
  return 0;
}

int APC_UNIT::order_unload(const ORDER_ENTRY* entry) { return receiver_order_unload(this, entry); }

int APC_UNIT::order_pick_up(const ORDER_ENTRY* entry) { return receiver_order_pick_up(this, entry); }
int APC_UNIT::order_tow(const ORDER_ENTRY* entry) { return receiver_order_tow(this, entry); }

void APC_UNIT::report_census() {
  const int zone = unit_cell_zone(this);
  // Passengers are counted under the carrier's owner and in the carrier's zone; a negative zone
  // counts as zone 0.
  for (int i = 0; i < places_in_use(this); ++i) census_count_unit(owner, passengers[i].state[0], zone < 0 ? 0 : zone);
  TURRET_UNIT::report_census();
}

int APC_UNIT::place(const PLACEMENT_RECORD* record) {
  // Must come before the pips are cleared, because the tank's placement resets the whole screen
  // record.
  TURRET_UNIT::place(record);
  passenger_count = 0;
  for (UNIT_SNAPSHOT& p : passengers) snapshot_clear(&p);
  screen.pips = 0;
  return 1;
}

// Each passenger is reported lost before the wreck; the places are emptied so that
// nothing is reported twice.
void APC_UNIT::on_killed(int death_flags, int killer) {
  if (killer != UNIT_OWNER_NOBODY) last_damage = uint8_t(killer);
  for (int i = 0; i < places_in_use(this); ++i) {
    // A place without a description is not reported but is still cleared, and without a game mode
    // nobody is told.
    if (passengers[i].description && g_game.game_mode) g_game.game_mode->unit_lost(this, &passengers[i]);
    snapshot_clear(&passengers[i]);
  }
  passenger_count = 0;
  TURRET_UNIT::on_killed(death_flags, killer);
}

int APC_UNIT::accepts_unit(UNIT* other) {
  // Tested before boarding and again on each tick of act_tow, so becoming immobile, dying or a
  // change of owner ends a fetch under way.
  if (!other || immobile || (flags & UF_DEAD) || other->owner != owner) return 0;
  if (!description->may_take(other->description)) return 0;
  return passenger_count < receiver_capacity(this) ? 1 : 0;
}

int APC_UNIT::ready_to_board(UNIT* other, int) { return other ? car_ready_to_board(this, other) : 0; }

void APC_UNIT::prepare_boarding(UNIT* other) {
  if (other) car_prepare_boarding(this, other);
}

// Appends the soldier's snapshot at the first free place, or changes nothing and answers 0 when
// full. The snapshot has to be taken here, since the boarding soldier deletes itself afterwards.
int APC_UNIT::take_aboard(UNIT* other) {
  if (!other || passenger_count >= receiver_capacity(this)) return 0;
  snapshot_from_unit(&passengers[passenger_count], other);
  passenger_count = uint8_t(passenger_count + 1);
  // Cancels a turn in progress and holds the hull for at least 20; a longer delay already running
  // is kept.
  wanted_facing = facing;
  if (turn_delay < 20) turn_delay = 20;
  return 1;
}
