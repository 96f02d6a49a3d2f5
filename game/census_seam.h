// Test seam of the census: a double that hears the support counts.
#pragma once

struct CENSUS_SUPPORT_DOUBLE {
  void (*pending)(int player, int group, int n);
  void (*queued)(int player, int group, int n);
};
// Null: the counts go nowhere.
void set_census_support_double(const CENSUS_SUPPORT_DOUBLE* counts);
