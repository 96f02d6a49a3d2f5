// Stand-in of the team-mates' reference points until the entry points are loaded: no
// player has one unless a test names them.
#include "units/team_points_seam.h"
#include "units/unit_table.h"

namespace {
TEAM_POINT_SOURCE g_source = nullptr;
}

void set_team_point_source(TEAM_POINT_SOURCE source) { g_source = source; }

int team_reference_point(int player, int32_t* cell_x, int32_t* cell_y) {
  return g_source ? g_source(player, cell_x, cell_y) : 0;
}
