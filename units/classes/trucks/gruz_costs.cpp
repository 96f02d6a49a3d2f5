// What the engineer truck answers the order executors that pick the cheapest truck of a
// group: being busy, then the distance over its speed, in 64 bits and below the refusal.
#include <algorithm>

#include "controls/commands/order_costs.h"
#include "engine/maths/math.h"
#include "units/classes/trucks/gruz_unit.h"
#include "units/unit_orders.h"

namespace {
constexpr int64_t kNeedsNothing = 1000000;

GRUZ_UNIT* as_truck(UNIT* unit) { return unit && (unit->class_bits() & GRUZ_DESC_CLASS_BIT) ? static_cast<GRUZ_UNIT*>(unit) : nullptr; }

int64_t busy_part(const GRUZ_UNIT* truck, int busy) {
  if (!busy) return 0;
  return unit_busy_cost(truck->action, &truck->orders);
}

int64_t travel_part(GRUZ_UNIT* truck, int32_t x, int32_t y) {
  const int64_t speed = std::max<int64_t>(truck->move_speed(), 1);
  return math_octagonal(int64_t(x) - truck->pixel_x(), int64_t(y) - truck->pixel_y()) * 256 / speed;
}

int32_t held_below_refusal(int64_t cost) { return int32_t(std::clamp<int64_t>(cost, 0, ORDER_COST_NONE - 1)); }
}  // namespace

int32_t gruz_build_cost(UNIT* unit, int32_t x, int32_t y, int kind, int busy) {
  GRUZ_UNIT* truck = as_truck(unit);
  if (!truck || kind < 0 || kind >= GRUZ_KINDS || !truck->can_build_at(x, y, kind)) return ORDER_COST_NONE;
  return held_below_refusal(busy_part(truck, busy) + travel_part(truck, x, y));
}

int32_t gruz_serve_cost(UNIT* unit, UNIT* target, int busy) {
  GRUZ_UNIT* truck = as_truck(unit);
  if (!truck || !target || !truck->can_serve_unit(target)) return ORDER_COST_NONE;
  int32_t need = 0;
  if (target->supply_needs(truck, &need) != 3) return int32_t(kNeedsNothing);
  return held_below_refusal(busy_part(truck, busy) + travel_part(truck, target->pixel_x(), target->pixel_y()));
}
