// Stand-in of the under-attack alert: nothing happens but a count the tests read.
#include "units/combat/unit_alerts.h"

UNIT_ALERT_CALLS g_unit_alert_calls = {};

void alert_units_attacked(int n, int cell_x, int cell_y) {
  ++g_unit_alert_calls.attacked;
  g_unit_alert_calls.last_n = n;
  g_unit_alert_calls.last_x = cell_x;
  g_unit_alert_calls.last_y = cell_y;
}
