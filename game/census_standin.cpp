// Stand-in until the census is built: no unit has been counted, and the support counts
// reach only a test's double.
#include "game/census.h"
#include "game/census_seam.h"

uint32_t g_census_zone_counts[CENSUS_PLAYERS][CENSUS_ZONES] = {};

namespace {
const CENSUS_SUPPORT_DOUBLE* g_double = nullptr;
}

void set_census_support_double(const CENSUS_SUPPORT_DOUBLE* counts) { g_double = counts; }

void census_count_pending(int player, int group, int n) {
  if (g_double && g_double->pending) g_double->pending(player, group, n);
}

void census_count_queued(int player, int group, int n) {
  if (g_double && g_double->queued) g_double->queued(player, group, n);
}
