// The engineer truck at a damaged bridge: one hit point a tick while it stands on the
// bridge, with its workers beside it. Bridge repair costs nothing.
#include "units/classes/trucks/gruz_unit.h"
#include "units/unit_orders.h"
#include "world/land/buildings/building_queries.h"

int GRUZ_UNIT::order_repair_bridge(const ORDER_ENTRY*) {
  action = ACTION_REPAIR_BRIDGE;
  return 1;
}

int GRUZ_UNIT::act_repair_bridge() {
  if (flags & UF_MOVING) return 0;
  const int a = facing < 5 || facing >= 20 ? facing + 8 : facing - 8;
  gruz_workers_beside(this, a, GRUZ_WORK_BRIDGE);
  return repair_step_at_cell(cell_x, cell_y) ? 0 : 1;
}
