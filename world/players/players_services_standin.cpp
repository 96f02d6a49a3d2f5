// Stand-ins for the air wings and the command mode's "planes changed" operation until the
// units and the game session provide them: they only record their calls.
#include "world/players/players_services.h"

#include "units/unit_draw_seam.h"

PLAYERS_SERVICES_TRACE g_players_services_trace = {};

WING* air_wing_launch(int player, int plane_kind, int wanted, int point_count, const SUPPORT_POINT* points) {
  PLAYERS_SERVICES_TRACE& t = g_players_services_trace;
  ++t.launches;
  t.launch_player = player;
  t.launch_kind = plane_kind;
  t.launch_wanted = wanted;
  t.launch_points = point_count;
  t.launch_point_list = points;
  return nullptr;
}

// No wing flies yet: no planes in flight, nothing carried.
int air_count_planes(int, int) { return 0; }
void air_wings_report_census() {}

void air_wings_notify_side(int player) {
  ++g_players_services_trace.side_notices;
  g_players_services_trace.notice_player = player;
}

// The planes draw nothing; the map view's tests watch the calls through the unit draw seam.
void air_wings_refresh() {
  if (unit_draw_doubles().air_wings_refresh) unit_draw_doubles().air_wings_refresh();
}
void air_wings_draw_marks() {
  if (unit_draw_doubles().air_wings_draw_marks) unit_draw_doubles().air_wings_draw_marks();
}
void air_wings_draw() {
  if (unit_draw_doubles().air_wings_draw) unit_draw_doubles().air_wings_draw();
}
