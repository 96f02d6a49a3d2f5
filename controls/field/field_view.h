// The game field window: the camera over the isometric map plane (a map pixel (x, y) lies
// at plane x = x - y, plane y = (x + y) / 2), the bookmarks, the last alert, the band, and
// the answers to the cursor and hint questions on the field.
#pragma once
#include <cstdint>
#include "interface/windows/window.h"

struct UNIT;

constexpr int FIELD_BOOKMARKS = 8;
constexpr int32_t FIELD_POINT_NONE = 0x7FFFFFFF;   // an empty bookmark or no alert

class FIELD_VIEW : public WINDOW {
 public:
  void redraw_all() override;   // field_redraw: the whole view marked for a terrain repaint
  void mouse(const INPUT_EVENT* event) override;                  // field_mouse_event
  int key(const INPUT_EVENT* event) override;                     // 0
  void on_capture_lost() override;                                // field_capture_lost
  int cursor_at(int x, int y, CURSOR_REQUEST* request) override;  // field_cursor_at
  int hint_at(int x, int y, HINT_RECORD* record) override;        // field_hint_at

  int32_t camera_x = 0, camera_y = 0;       // plane pixels at the view's top-left; multiples of 16 and 8
  int32_t target_x = 0, target_y = 0;       // where the camera is to go, clamped to the bounds
  int32_t view_width = 0, view_height = 0;  // pixels
  int32_t bound_left = 0, bound_right = 0, bound_top = 0, bound_bottom = 0;   // the map's plane extent
  int32_t bookmarks[FIELD_BOOKMARKS][2] = {};   // view centres; x FIELD_POINT_NONE empty
  int32_t last_alert_x = FIELD_POINT_NONE, last_alert_y = FIELD_POINT_NONE;   // plane point
  int32_t band_x1 = -1, band_y1 = 0, band_x2 = 0, band_y2 = 0;   // selection band; x1 -1 none
  int32_t crossing_display = 0;             // the pontoon order waits: crossing sites are shown
  uint32_t last_drawn_tick = 0;             // game tick of the last draw_map_view
};
extern FIELD_VIEW g_field_view;

// Starts the game field: view size from the renderer, camera and target at the map
// centre, bookmarks and alert empty, no band, empty sprite layers, a draw list of 4096
// nodes, the window over the whole screen at z 0 ('FILD'); 1 on success. field_stop takes
// it down and frees the list (nothing when it was never started).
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

// A field-window point as a map pixel point, through the camera.
void field_screen_to_map(int32_t screen_x, int32_t screen_y, int32_t* map_x, int32_t* map_y);
// The cursor at a map point over a unit (or none): the command mode's first, else the
// unit's relation, then the smart order the selection offers there.
void field_cursor_for_point(int32_t map_x, int32_t map_y, UNIT* unit, CURSOR_REQUEST* request);
// Ends a band in progress (the clip released, the focus given up).
void field_end_band();
