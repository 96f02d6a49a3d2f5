// Stand-in for the howitzer's cost routine until the howitzer is built: no unit can take
// the order.
#include "controls/commands/order_costs.h"

int32_t gaub_fire_cost(UNIT*, int32_t, int32_t) { return ORDER_COST_NONE; }
