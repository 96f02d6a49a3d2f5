// Least working forms of the session's windows that the toolkit calls: an empty hint
// line and no minimap.
#include "interface/windows/hud_standins.h"

HINT_RECORD g_hint_line_last;

// The hint line.

void hint_line_open() { g_hint_line_last = HINT_RECORD{}; }
void hint_line_close() {}
void hint_line_set(const HINT_RECORD* record) {
  if (record) g_hint_line_last = *record;
}

// The minimap.

MINIMAP* g_minimap = nullptr;
MINIMAP_PINGS g_minimap_pings;
void minimap_plot(int32_t, int32_t, uint32_t) {}
void minimap_add_ping(MINIMAP*, int32_t map_x, int32_t map_y, int32_t) {
  ++g_minimap_pings.count;
  g_minimap_pings.last_x = map_x;
  g_minimap_pings.last_y = map_y;
}
void minimap_hline(int32_t, int32_t, int32_t, uint32_t) {}
void minimap_vline(int32_t, int32_t, int32_t, uint32_t) {}
void minimap_invalidate() {}
int minimap_scale_shift() { return 0; }
int32_t minimap_origin_x() { return 0; }
int32_t minimap_origin_y() { return 0; }
