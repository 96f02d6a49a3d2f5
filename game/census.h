// What the census of the game session gives the world: the units counted per zone, and
// the counts of the support units still to come.
#pragma once
#include <cstdint>

constexpr int CENSUS_PLAYERS = 12;
constexpr int CENSUS_ZONES = 64;

// Player i's units in zone z at the last recount (every 64 ticks).
extern uint32_t g_census_zone_counts[CENSUS_PLAYERS][CENSUS_ZONES];

// A reinforcement's unit not yet arrived, and a unit waiting in a support queue, of the
// player's mission group, counted n times at the recount.
void census_count_pending(int player, int group, int n);
void census_count_queued(int player, int group, int n);
