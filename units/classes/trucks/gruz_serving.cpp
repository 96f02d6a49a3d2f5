// The engineer truck's serving: the steps that bring it beside a unit and hand over one
// round after another, the serve order, and the search for units to serve with its rating.
#include <algorithm>

#include "engine/maths/random.h"
#include "game/game_state.h"
#include "units/classes/trucks/gruz_unit.h"
#include "units/combat/combat.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

// Approximates distance as the longer side plus half the shorter: 3 and 4 give 4 + 1 = 5. Halving
// rounds down, so a diagonal neighbour is 1 like a straight one, and the build actions' test for 1
// accepts exactly the eight cells around.
int32_t cell_octagonal(int x0, int y0, int x1, int y1) {
  const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

int32_t cell_chebyshev(int x0, int y0, int x1, int y1) { return std::max(std::abs(x1 - x0), std::abs(y1 - y0)); }

// Scales a draw to the span: 16384 with span 32 gives 16. Draws from 0 to 32767 yield 0 to span -
// 1.
int gruz_sync_span(int span) { return int((int64_t(random_sync()) * span) >> 15); }

// Of the two facings at a quarter turn (8 of 32) to direction a, takes the one nearer to the
// present facing: facing 0 with a = 12 gives 4, with a = 20 gives 28.
int gruz_side_facing(int facing, int a) { return (((a - facing) & 31) < 16 ? a - 8 : a + 8) & 31; }

namespace {
enum : int { SERVE_GOES_ON = 0, SERVE_FINISHED = 1 };

// Hands over rounds until the work timer is positive; false when nothing was given.
bool hand_over(GRUZ_UNIT* truck, UNIT* unit) {
  const bool crate = is_crate(unit);
  bool given = false;
  do {
    const int r = unit->resupply_from(truck);
    if (r == -1) break;
    // Granted once per call however many rounds follow, and not at all for crates.
    if (!given && !crate) truck->add_experience(experience_scaled(gruz_desc(truck)->reload_experience, truck->experience));
    given = true;
    // Added rather than assigned, so a timer below zero shortens the next wait: -3 and a round of
    // 10 leave 7. A round that leaves it below 1 is followed at once by another.
    truck->work_timer = int32_t(std::clamp<int64_t>(int64_t(truck->work_timer) + r, INT32_MIN, INT32_MAX));
  } while (truck->work_timer < 1);
  return given;
}
}  // namespace

int gruz_serve_steps(GRUZ_UNIT* truck, UNIT* unit) {
  int32_t need = 0;
  const int n = unit->supply_needs(truck, &need);
  // At 1 or less the serving ends; 2 keeps the truck beside the unit without handing anything
  // over; above that rounds are given.
  if (n <= 1) return SERVE_FINISHED;
  int32_t ux = 0, uy = 0;
  unit->pixel_position(&ux, &uy);
  const int32_t d = cell_chebyshev(truck->cell_x, truck->cell_y, ux >> 5, uy >> 5);
  if (d >= 2) {
    // The move result is read only once such a destination stands; on the step that sets it, the
    // result still tells of earlier movement.
    if (truck->destination_kind < 3) {
      unit_set_destination_unit(truck, 5, unit);
      return SERVE_GOES_ON;
    }
    if (g_move_result != MOVE_FAILED) return SERVE_GOES_ON;
    unit_clear_destination(truck);
    return SERVE_FINISHED;
  }
  if (truck->destination_kind != DESTINATION_NONE) unit_clear_destination(truck);
  if ((truck->flags & UF_MOVING) || (unit->flags & UF_MOVING)) return SERVE_GOES_ON;
  const int a = vector_facing(ux - truck->pixel_x(), uy - truck->pixel_y());
  truck->wanted_facing = uint8_t(gruz_side_facing(truck->facing, a));
  // Four steps off the side is close enough, and an immobile truck serves at any angle. The next
  // line then stops the turn where it is.
  if (facing_distance(truck->wanted_facing, truck->facing) > 4 && !truck->immobile) return SERVE_GOES_ON;
  truck->wanted_facing = truck->facing;
  gruz_workers_at_unit(truck, unit);
  if (n == 2) return SERVE_GOES_ON;
  if (truck->work_timer > 0) {
    gruz_animate_serving(truck);
    return SERVE_GOES_ON;
  }
  if (!hand_over(truck, unit)) return SERVE_FINISHED;
  gruz_animate_serving(truck);
  return SERVE_GOES_ON;
}

int GRUZ_UNIT::order_serve_unit(const ORDER_ENTRY* entry) {
  UNIT* unit = entry->arg.unit();
  // Any nonzero answer will do for an order, while the search below insists on 2.
  if (!unit || !can_serve_unit(unit)) return 0;
  action = ACTION_SERVE_UNIT;
  target = unit;
  return 1;
}

int GRUZ_UNIT::act_serve_unit() {
  // Asked again on each run, since the target may have gone or stopped qualifying since the order.
  if (!target || !can_serve_unit(target)) return 1;
  return gruz_serve_steps(this, target);
}

namespace {
bool in_pair(int value, const int pair[2]) { return value == pair[0] || value == pair[1]; }

bool passes_filter(const GRUZ_UNIT* truck, UNIT* unit, const GRUZ_SERVE_FILTER* f) {
  if (!f) return unit->owner == truck->owner || is_crate(unit);
  // Comes before the crate test, so crates outside both zones are refused, whereas the group test
  // never applies to them.
  if (f->by_zone && !in_pair(unit_cell_zone(unit), f->zones)) return false;
  if (is_crate(unit)) return true;
  if (f->by_group)
    return truck->owner == UNIT_OWNER_NOBODY || (in_pair(unit->mis_group, f->groups) && unit->owner == truck->owner);
  return unit->owner == truck->owner;
}

void raise_scan_delay(GRUZ_UNIT* truck, int span, int64_t base) {
  const int64_t delay = std::clamp<int64_t>(gruz_sync_span(span) + base, 0, 65535);
  // Only ever lengthens the wait; a longer one already running is kept.
  truck->scan_delay = uint16_t(std::max<int64_t>(truck->scan_delay, delay));
}
}  // namespace

void gruz_find_serve_target(GRUZ_UNIT* truck, const GRUZ_SERVE_FILTER* filter) {
  if (truck->serve_target && truck->can_serve_unit(truck->serve_target) != 2) {
    truck->serve_target = nullptr;
    // Losing the target clears the wait, so a replacement is sought in this same call.
    truck->scan_delay = 0;
  }
  if (truck->scan_delay) return;
  const GRUZ_DESC* d = gruz_desc(truck);
  const int64_t range = d->scan_range;
  const int post_x = truck->action_arg.x(), post_y = truck->action_arg.y();
  // Starts far below zero so that a unit with a negative rating can still be chosen. Ties keep the
  // unit found first.
  int64_t nearest = INT64_MAX, best_rating = -GRUZ_CRATE_RATING;
  UNIT* best = nullptr;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if ((u->flags & UF_DEAD) || (u->class_bits() & GRUZ_DESC_CLASS_BIT) || !passes_filter(truck, u, filter)) continue;
    if (truck->can_serve_unit(u) != 2) continue;
    const int64_t d1 = cell_octagonal(truck->cell_x, truck->cell_y, u->cell_x, u->cell_y);
    const int64_t d2 = cell_octagonal(post_x, post_y, u->cell_x, u->cell_y);
    // Taken before the range and need tests, so units too far away or in no need still count for
    // the choice of pause at the end.
    nearest = std::min(nearest, d2);
    int32_t need = 0;
    const int n = u->supply_needs(truck, &need);
    if (d2 > range || n <= 1) continue;
    const bool current = u == truck->serve_target;
    // A new unit must need at least 10000, but the current one stays in the running below that,
    // which avoids dropping it half served.
    if (!current && need < 10000) continue;
    // Nearness to the post weighs four times nearness to the truck. Range 20, d1 4, d2 6 and need
    // 12800 give 16 + 56 + 50 = 122.
    int64_t rating = (range - d1) + 4 * (range - d2) + (need >> 8);
    if (current) {
      rating *= (u->flags & UF_RESUPPLIED) ? 2 : 4;
      if (is_crate(u)) rating = GRUZ_CRATE_RATING;
    } else if (u->flags & UF_RESUPPLIED) {
      rating >>= 2;
    }
    if (u->ticks_since_hit < 400) rating >>= 1;
    // A hit less than 200 ticks ago passes both tests and quarters the rating: 122 becomes 61,
    // then 30.
    if (u->ticks_since_hit < 200) rating >>= 1;
    if (n == 2) rating >>= 2;
    if (rating > best_rating) {
      best_rating = rating;
      best = u;
    }
  }
  const int64_t delay = d->scan_delay > 0 ? d->scan_delay : 0;
  if (best) {
    truck->serve_target = best;
    best->flags |= UF_RESUPPLIED;
    truck->flags &= uint16_t(~UF_NO_ENEMY_NEAR);
    raise_scan_delay(truck, 32, 2 * delay);
  } else if (nearest > 2 * range) {
    truck->flags |= UF_NO_ENEMY_NEAR;
    raise_scan_delay(truck, 64, 4 * delay);
  } else {
    truck->flags &= uint16_t(~UF_NO_ENEMY_NEAR);
    raise_scan_delay(truck, 16, 2 * delay);
  }
}
