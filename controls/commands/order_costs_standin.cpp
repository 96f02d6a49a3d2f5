// Stand-ins for the classes' cost routines until the rocket truck is built: no unit can
// take the order.
#include "controls/commands/order_costs.h"

int32_t katya_salvo_cost(UNIT*, int32_t, int32_t, int) { return ORDER_COST_NONE; }
