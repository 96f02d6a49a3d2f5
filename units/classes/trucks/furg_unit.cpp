// The supply van's tick with healing, placement, command tables, standing, death and
// the costs the group orders compare.
#include <algorithm>

#include "controls/commands/command_dispatch.h"
#include "controls/commands/order_costs.h"
#include "engine/maths/math.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "units/classes/trucks/furg_unit.h"
#include "units/combat/combat.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/map/map_state.h"
#include "world/map/zones.h"

namespace {
// Keeps a margin of four cells on all four sides. A cell is 32 pixels, so on a map 64 cells wide x
// may run from 128 to 1919, which is cells 4 to 59.
bool point_in_interior(int32_t x, int32_t y) {
  return x >= 128 && y >= 128 && (x >> 5) < g_map.width - 4 && (y >> 5) < g_map.height - 4;
}

// True on one tick in 64, and the unit's id picks which, so the units' slow work is spread out: id
// 70 has the low bits 6 and matches at ticks 6, 70 and 134.
bool slow_phase(const UNIT* unit) { return (g_game.game_tick & 63) == (unit->id & 63u); }

// One healing round: every passenger below its maximum gains a point, the van the
// healing experience for each.
void heal_round(FURG_UNIT* van) {
  // Worked out once before the loop, so experience gained in this round doesn't change the gain
  // for later passengers.
  const int32_t gain = experience_scaled(furg_desc(van)->heal_experience, van->experience);
  for (UNIT_SNAPSHOT& p : van->passengers) {
    if (!p.description || p.health >= p.description->health) continue;
    ++p.health;
    van->add_experience(gain);
  }
}

void heal(FURG_UNIT* van) {
  const FURG_DESC* d = furg_desc(van);
  // A negative base switches healing off; the countdown then stays as it is.
  if (d->heal_delay.base < 0) return;
  if (van->heal_countdown) {
    --van->heal_countdown;
    return;
  }
  // Clamped before the cast, which would turn 300 into 44. The tick that finds zero both reloads
  // and heals, so a delay of 3 gives a round every fourth tick.
  van->heal_countdown = uint8_t(std::clamp<int32_t>(experience_scaled(d->heal_delay, van->experience), 0, 255));
  heal_round(van);
}

// The slow phase: passengers between a quarter and three quarters gain a point, a van
// below a quarter loses one.
void slow_tick(FURG_UNIT* van) {
  if (!slow_phase(van)) return;
  for (UNIT_SNAPSHOT& p : van->passengers) {
    if (!p.description) continue;
    const int32_t maximum = p.description->health;
    // The quarter rounds down: with a maximum of 50 a passenger gains from 12 to 37 and stops at
    // 38.
    if (p.health >= maximum / 4 && p.health < maximum - maximum / 4) ++p.health;
  }
  const int32_t maximum = van->description->health;
  // act_stand repairs only from a quarter upwards, so the two never pull against each other: with
  // a maximum of 100 the van decays below 25 and repairs from 25 to 74.
  if (van->health > 0 && van->health < maximum / 4) damage_unit(van, -1, 0, UNIT_OWNER_NOBODY);
}
}  // namespace

// The stock comes from the description, so it is held to the size of the passengers array.
int furg_capacity(const FURG_UNIT* van) { return std::clamp<int32_t>(furg_desc(van)->stock, 0, FURG_PASSENGERS); }

bool furg_order_waits(const FURG_UNIT* van, uint8_t code) {
  // The ring has eight slots and is empty when head and tail agree in their low three bits. Head 6
  // and tail 1 visit slots 6, 7 and 0.
  for (int i = van->orders.head; (i & 7) != (van->orders.tail & 7); i = (i + 1) & 7)
    if (van->orders.entries[i & 7].code == code) return true;
  return false;
}

int64_t furg_travel_cost(FURG_UNIT* van, int32_t x, int32_t y, int busy) {
  int64_t cost = 0;
  if (busy) cost = unit_busy_cost(van->action, &van->orders);
  // At least 1, because the speed is the divisor below. A distance of 320 at speed 512 costs 320 *
  // 256 / 512 = 160.
  const int64_t speed = std::max<int64_t>(van->move_speed(), 1);
  return cost + math_octagonal(int64_t(x) - van->pixel_x(), int64_t(y) - van->pixel_y()) * 256 / speed;
}

int FURG_UNIT::place(const PLACEMENT_RECORD* record) {
  MOVING_UNIT::place(record);
  towed_gun = nullptr;
  for (UNIT_SNAPSHOT& p : passengers) p = UNIT_SNAPSHOT{};
  // Must match the number of filled places; the hook, the unhooking and the capacity tests rely on
  // it.
  passenger_count = 0;
  heal_countdown = 0;
  furg_ai_place(&ai);
  screen = SCREEN_RECORD{};
  return 1;
}

// Hands out the live array and a pointer to the live counter, so a caller that fills or empties a
// place must adjust the counter too. The capacity is the array's size, not the smaller
// furg_capacity.
UNIT_SNAPSHOT* FURG_UNIT::passenger_places(int* capacity, uint8_t** count) {
  *capacity = FURG_PASSENGERS;
  *count = &passenger_count;
  return passengers;
}

void FURG_UNIT::tick_alive() {
  vehicle_tick_common(this, true);
  heal(this);
  move_tick();
  // Comes after move_tick so that the gun follows the hitch of the van's new position, not the
  // last one.
  furg_tow_update(this);
  unit_run_action(this);
  // Tested after the other steps, so a van that is dead by now takes no further slow damage.
  if (!(flags & UF_DEAD)) slow_tick(this);
}

uint32_t FURG_UNIT::command_set() {
  uint32_t set = immobile ? 4 : 12;
  // Towing wins over carrying when both apply. Both questions answer 0 for an immobile van, which
  // therefore keeps just the 4.
  if (can_take_in_tow(0, 0)) set |= 0x400;
  else if (can_take_passenger(0, 0)) set |= 0x100;
  return set;
}

uint32_t FURG_UNIT::target_actions(const void* query) {
  if (immobile) return 0;
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  // A target the van may enter is judged as passenger first, then as gun; if both refuse, the
  // answer is 0 and not a move to its point.
  if (q->target && q->target->can_enter(this)) {
    if (accepts_unit(q->target)) return TARGET_ACTION_TOW_UNIT;
    return can_hook_gun(q->target) ? uint32_t(TARGET_ACTION_SERVE_GUN) : 0u;
  }
  return point_in_interior(q->x, q->y) ? uint32_t(TARGET_ACTION_MOVE) : 0u;
}

int FURG_UNIT::target_reach(const void* query, uint32_t action) {
  if (immobile) return 0;
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  if (action == TARGET_ACTION_MOVE) return point_in_interior(q->x, q->y) ? 2 : 0;
  if (!q->target || !q->target->can_enter(this)) return 0;
  if (action == TARGET_ACTION_TOW_UNIT) return accepts_unit(q->target) ? 2 : 0;
  if (action == TARGET_ACTION_SERVE_GUN) return can_hook_gun(q->target) ? 2 : 0;
  return 0;
}

int FURG_UNIT::can_take_passenger(int, int) {
  if (immobile) return 0;
  // Passengers already aboard, a fetch or tow under way, or a tow order still in the ring each
  // suffice.
  if (passenger_count || action == ACTION_PICK_UP || action == ACTION_TOW || furg_order_waits(this, ORDER_TOW)) return 2;
  return 0;
}

int FURG_UNIT::can_take_in_tow(int, int) {
  if (immobile || !furg_desc(this)->trailer) return 0;
  // ACTION_PICK_UP serves soldiers and guns alike, so the target's class decides whether this
  // fetch counts as towing.
  const bool waits_for_gun = action == ACTION_PICK_UP && target && (target->class_bits() & TOWGUN_DESC_CLASS_BIT);
  if (towed_gun || action == ACTION_SERVE || waits_for_gun || furg_order_waits(this, ORDER_SERVE)) return 2;
  return 0;
}

// The offset gives a van with a gun a different type from the same van without one.
int32_t FURG_UNIT::select_type() { return UNIT::select_type() + (towed_gun ? 1000 : 0); }

int32_t FURG_UNIT::tow_cost(UNIT* other, int busy) {
  if (!other) return ORDER_COST_NONE;
  if (passenger_count >= furg_capacity(this)) return 1000000;
  // Held one below ORDER_COST_NONE, so a very long trip is not mistaken for the refusal given for
  // a null unit.
  return int32_t(std::clamp<int64_t>(furg_travel_cost(this, other->pixel_x(), other->pixel_y(), busy), 0,
                                     ORDER_COST_NONE - 1));
}

int32_t FURG_UNIT::service_cost(UNIT* other, int busy) {
  // Checked before the unit is looked at; a van with a free trailer still gets tow_cost's answers
  // for a null unit or full places.
  if (!furg_desc(this)->trailer || towed_gun) return 1000000;
  return tow_cost(other, busy);
}

// An immobile van unloads on its own, preferably two cells behind it; on its slow phase a
// van between a quarter and three quarters of its health repairs a point.
int FURG_UNIT::act_stand() {
  // The empty ring is required because the order pushed below would otherwise be added again on
  // each tick of standing.
  if (immobile && passenger_count && unit_orders_waiting(&orders) == 0) {
    // Turns the facing round by 16 of 32 steps and reduces it to eight directions; the mask wraps
    // negatives, so facing 8 gives -8 >> 2 = -2, which becomes 6.
    const int rear = ((facing - 16) >> 2) & 7;
    int x = cell_x + 2 * MOVE_DX[rear], y = cell_y + 2 * MOVE_DY[rear];
    if (!map_cell_interior(x, y)) x = cell_x + MOVE_DX[rear], y = cell_y + MOVE_DY[rear];
    // Last resort when neither one nor two cells behind the van lie inside the map.
    if (!map_cell_interior(x, y)) pick_cell_near(cell_x, cell_y, 3, 0, &x, &y);
    unit_push_order_xy(&orders, ORDER_UNLOAD, int16_t(x), int16_t(y));
  }
  const int32_t maximum = description->health;
  if (slow_phase(this) && health >= maximum / 4 && health < maximum - maximum / 4)
    damage_unit(this, 1, 0, UNIT_OWNER_NOBODY);
  return 1;
}

// Death: the gun is set down first, then every passenger is reported lost.
void FURG_UNIT::on_killed(int death_flags, int killer) {
  // The gun's crew has copies in the places; unhooking removes them, so the loop below doesn't
  // report that crew as lost with the van.
  if (towed_gun) furg_unhook(this);
  // Any killer outside the owner range leaves the last recorded one in place.
  if (killer >= 0 && killer < UNIT_OWNER_NOBODY) last_damage = uint8_t(killer);
  if (g_game.game_mode)
    for (const UNIT_SNAPSHOT& p : passengers)
      if (p.description) g_game.game_mode->unit_lost(this, &p);
  MOVING_UNIT::on_killed(death_flags, killer);
}

void FURG_UNIT::on_unit_removed(UNIT* other) {
  // Without this the next tick would follow a gun that has been removed.
  if (other == towed_gun) towed_gun = nullptr;
  MOVING_UNIT::on_unit_removed(other);
}
