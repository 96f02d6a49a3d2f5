// Stand-ins for the game session's windows and services that the toolkit calls
// (field view, bottom panel, hint line, command modes, minimap), in their least
// working form until their own code exists.
#pragma once
#include <cstdint>
#include "interface/windows/window.h"


// The game field window: the camera over the isometric map plane (a map pixel (x, y) lies
// at plane x = x - y, plane y = (x + y) / 2), the view's size, the band.
class FIELD_VIEW : public WINDOW {
 public:
  void redraw_all() override;   // field_redraw: the whole view marked for a terrain repaint

  int32_t camera_x = 0, camera_y = 0;       // plane pixels at the view's top-left; multiples of 16 and 8
  int32_t target_x = 0, target_y = 0;       // where the camera is to go, clamped to the bounds
  int32_t view_width = 0, view_height = 0;  // pixels
  int32_t bound_left = 0, bound_right = 0, bound_top = 0, bound_bottom = 0;   // the map's plane extent
  int32_t band_x1 = -1, band_y1 = 0, band_x2 = 0, band_y2 = 0;   // selection band; x1 -1 none
  int32_t crossing_display = 0;
  uint32_t last_drawn_tick = 0;             // game tick of the last draw_map_view
};
extern FIELD_VIEW g_field_view;

// Starts the game field: view size from the renderer, camera and target at the map
// centre, no band, empty sprite layers, a draw list of 4096 nodes, the window over the
// whole screen at z 0 ('FILD'); 1 on success. field_stop takes it down and frees the list
// (nothing when it was never started).
int field_start();
void field_stop();
// Moves the target to (x, y), or by (dx, dy) pixels, clamped so that the view stays inside
// the bounds (the lower limit first, then the upper).
void field_set_camera(int x, int y);
void field_scroll_by(int dx, int dy);
// The map view's first step: the camera to its target (aligned to 16 by 8); a move smaller
// than the view scrolls the layers and fills the uncovered strips, a larger one resets the
// sprites and repaints all.
void field_apply_camera();

// The bottom panel (a stand-in panel with a welcome line and one button) and the
// hint line.
int bottom_panel_open();
void bottom_panel_close();
void hint_line_open();
void hint_line_close();
// Takes the hint answered (or not) under the cursor; the last one is kept.
void hint_line_set(const HINT_RECORD* record);
extern HINT_RECORD g_hint_line_last;
// The kind-3 hint callback: an empty text unless a command mode explains the panel.
char* panel_hint_text(int32_t first, int32_t hint_id, uint32_t region_tag, int32_t value, char* buffer);

// Command modes: what map clicks and panel buttons mean.
struct COMMAND_MODE {
  virtual ~COMMAND_MODE() = default;
  virtual int enter() { return 1; }
  virtual void leave() {}
};
struct ORDER_MODE : COMMAND_MODE {};
extern ORDER_MODE g_order_mode;
// Leaves the current mode and enters mode; null leaves none current and answers 0;
// a mode that refuses to enter gives way to the order mode (answer 0).
int set_command_mode(COMMAND_MODE* mode);

// The minimap: a ping only counts until it is built; the last point is kept.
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
