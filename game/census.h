// The census: every 64 ticks the units of each group and player are counted, by zone,
// with those waiting in support queues and those on their way. The scripts test these
// counters; the world reads the per-player zone counts.
#pragma once
#include <cstdint>

constexpr int CENSUS_PLAYERS = 12;
constexpr int CENSUS_ZONES = 64;
constexpr int CENSUS_ROWS = 13;          // players 0 .. 11 and nobody
constexpr int CENSUS_ROW_ZONES = 65;

struct CENSUS_ROW {
  uint16_t units;
  uint16_t weapons;
  uint16_t queued;
  uint16_t pending;
  uint16_t zone_units[CENSUS_ROW_ZONES];
};
struct CENSUS {
  CENSUS_ROW rows[CENSUS_ROWS];
};
extern CENSUS g_census;

// Player i's units in zone z at the last recount (every 64 ticks).
extern uint32_t g_census_zone_counts[CENSUS_PLAYERS][CENSUS_ZONES];

// Counting calls of the units' census reports and of the support code. A player above 12,
// a group above 99 or a zone above 64 counts in no row, group or zone.
void census_count_unit(int player, int group, int zone);
void census_count_weapon(int player, int group);
void census_count_pending(int player, int group, int n);
void census_count_queued(int player, int group, int n);
// Clears every counter, then every living unit, every wing's load and the support still to
// come report themselves.
void census_recount();
// The row's sum: units 1, crewed weapons 2, queued 4, pending 8; 0 for a row above 12.
int32_t row_sum(int player, uint32_t mask);
