// Test seam of the team-mates' reference points until the entry points are loaded: a test
// names each player's cell; null restores "no player has a point".
#pragma once
#include <cstdint>

typedef int (*TEAM_POINT_SOURCE)(int player, int32_t* cell_x, int32_t* cell_y);
void set_team_point_source(TEAM_POINT_SOURCE source);
