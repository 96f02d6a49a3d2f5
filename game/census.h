// What the census of the game session gives the world: the units counted per zone.
#pragma once
#include <cstdint>

constexpr int CENSUS_PLAYERS = 12;
constexpr int CENSUS_ZONES = 64;

// Player i's units in zone z at the last recount (every 64 ticks).
extern uint32_t g_census_zone_counts[CENSUS_PLAYERS][CENSUS_ZONES];
