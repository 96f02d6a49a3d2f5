// Stand-ins of the game mode's count of destroyed units and of the under-attack alert:
// nothing happens but a count the tests read.
#include "units/combat/unit_alerts.h"

UNIT_ALERT_CALLS g_unit_alert_calls = {};

void unit_destroyed(UNIT* unit) {
  ++g_unit_alert_calls.destroyed;
  g_unit_alert_calls.last_destroyed = unit;
}

void alert_units_attacked(int n, int cell_x, int cell_y) {
  ++g_unit_alert_calls.attacked;
  g_unit_alert_calls.last_n = n;
  g_unit_alert_calls.last_x = cell_x;
  g_unit_alert_calls.last_y = cell_y;
}
