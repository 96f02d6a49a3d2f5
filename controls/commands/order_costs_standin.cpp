// Stand-ins for the classes' cost routines until the rocket truck and engineer truck are
// built: no unit can take the order.
#include "controls/commands/order_costs.h"

int32_t katya_salvo_cost(UNIT*, int32_t, int32_t, int) { return ORDER_COST_NONE; }
int32_t gruz_build_cost(UNIT*, int32_t, int32_t, int, int) { return ORDER_COST_NONE; }
int32_t gruz_serve_cost(UNIT*, UNIT*, int) { return ORDER_COST_NONE; }
