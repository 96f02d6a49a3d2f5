// Stand-in for the rocket truck's cost routine until it is built: no unit can take the
// order.
#include "controls/commands/order_costs.h"

int32_t katya_salvo_cost(UNIT*, int32_t, int32_t, int) { return ORDER_COST_NONE; }
