// Stand-ins for the game session's windows that the toolkit calls (hint line, minimap),
// in their least working form until their own code exists.
#pragma once
#include <cstdint>
#include "interface/windows/window.h"

void hint_line_open();
void hint_line_close();
// Takes the hint answered (or not) under the cursor; the last one is kept.
void hint_line_set(const HINT_RECORD* record);
extern HINT_RECORD g_hint_line_last;

// The minimap: a ping only counts until it is built; the last point is kept. Its lines
// (panel pixels) and its invalidation draw nothing yet.
class MINIMAP;
extern MINIMAP* g_minimap;
void minimap_add_ping(MINIMAP* minimap, int32_t map_x, int32_t map_y, int32_t kind);
// A dot of the colour at minimap pixel (x, y): nothing until the minimap is built.
void minimap_plot(int32_t x, int32_t y, uint32_t colour);
struct MINIMAP_PINGS {
  uint32_t count;
  int32_t last_x, last_y;
};
extern MINIMAP_PINGS g_minimap_pings;
void minimap_hline(int32_t x, int32_t y, int32_t length, uint32_t colour);
void minimap_vline(int32_t x, int32_t y, int32_t length, uint32_t colour);
void minimap_invalidate();
// The minimap's scale shift (1 on maps over 128 cells) and its diamond's origin in panel
// pixels: 0 until the minimap is built.
int minimap_scale_shift();
int32_t minimap_origin_x();
int32_t minimap_origin_y();
