// Stand-in for the local selection until it is built: only the click time.
#include "controls/selection.h"

SELECTION g_selection = {};

void selection_reset(uint32_t click_time) { g_selection = SELECTION{click_time}; }
