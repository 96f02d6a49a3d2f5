// What the players' plane slots and support orders call in the units and the game session:
// the air wings and the current command mode. The wings are stand-ins in
// players_services_standin.cpp until the units provide them.
#pragma once
#include <cstdint>

struct COMMAND_MODE;
struct SUPPORT_POINT;
struct WING;

// Launches up to wanted planes of the player's slot of that kind along the points; null
// when nothing was launched.
WING* air_wing_launch(int player, int plane_kind, int wanted, int point_count, const SUPPORT_POINT* points);
// Planes of the player's wings of that plane kind in flight.
int air_count_planes(int player, int plane_kind);
// Every wing counts the units it carries as pending in the census.
void air_wings_report_census();
// Wing operation 9 of every wing of the player.
void air_wings_notify_side(int player);
// The planes in the map view's drawn frames: each marks its screen area (collect step),
// its small mark (after draw pass 1), its picture (last, above everything).
void air_wings_refresh();
void air_wings_draw_marks();
void air_wings_draw();
// The command mode's "planes changed" operation: a plane slot's planes or limit changed.
void command_mode_planes_changed(COMMAND_MODE* mode);

// Test hooks of the stand-ins: what they were last called with, and how often.
struct PLAYERS_SERVICES_TRACE {
  uint32_t launches;
  int launch_player, launch_kind, launch_wanted, launch_points;
  SUPPORT_POINT const* launch_point_list;
  uint32_t side_notices;
  int notice_player;
};
extern PLAYERS_SERVICES_TRACE g_players_services_trace;
