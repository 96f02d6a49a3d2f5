// Stand-ins for the game session's windows and services that the toolkit calls
// (field view, bottom panel, hint line, message log, command modes, screen waves,
// mouse cursor), in their least working form until their own code exists.
#pragma once
#include <cstdint>
#include "interface/window.h"

struct BLIT_TARGET;

// The game field window: the map view's camera and size.
class FIELD_VIEW : public WINDOW {
 public:
  void redraw_all() override;   // marks the whole view for a terrain repaint

  int32_t camera_x = 0, camera_y = 0;       // absolute screen pixels at the view's top-left corner
  int32_t target_x = 0, target_y = 0;       // where field_scroll_by moves the camera to
  int32_t view_width = 0, view_height = 0;  // pixels
  int32_t band_x1 = -1, band_y1 = 0, band_x2 = 0, band_y2 = 0;   // selection band; x1 -1 none
  int32_t crossing_display = 0;
  uint32_t last_drawn_tick = 0;             // game tick of the last draw_map_view
};
extern FIELD_VIEW g_field_view;

// Shows the field view over the whole screen at z 0 ('FILD'); 1 on success.
int field_view_open();
void field_view_close();
// Moves the field's target camera by (dx, dy) pixels.
void field_scroll_by(int dx, int dy);
// Draws the field where the screen grid asks for it: a cleared field, copied with fog.
void draw_map_view();
// The map view's fill area (absolute screen pixels) and the walk over its cells.
extern int32_t g_map_fill_area[4];
void walk_visible_cells();

// The message log: the ten message arguments, the display time, the z counter.
struct MESSAGE_LOG {
  int32_t args[10];
  int32_t display_time;
  int32_t line_z;
};
extern MESSAGE_LOG g_message_log;
void message_log_start(MESSAGE_LOG* log);   // display time from setting 59, default 10000
void clear_message_lines();                 // hides every overlay of z 60 .. 299

// The bottom panel and the hint line.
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

// Screen waves.
int load_screen_waves();
void update_screen_waves();

// The mouse cursor: where it was last drawn, its picture's rectangle (0 when it has
// none), and its painting into the frame layer and into window surfaces.
void cursor_position(int32_t* x, int32_t* y);
void cursor_set(const CURSOR_REQUEST* request);
int cursor_rect(int32_t rect[4]);
void cursor_paint_frame(const int32_t rect[4]);
void cursor_paint_surface(const int32_t rect[4], const BLIT_TARGET* surface, int32_t surface_left,
                          int32_t surface_top);
void cursor_restore_surface(const int32_t rect[4], const BLIT_TARGET* surface, int32_t surface_left,
                            int32_t surface_top);
void draw_mouse_cursor();
// The stand-in cursor's picture until the real cursor exists: a solid block of width by
// height pixels in colour, its top left corner at the pointer; 0 by 0 (as at load) shows
// none. Painted into the frame layer clipped to the rectangle handed over.
void cursor_standin_set_picture(int32_t width, int32_t height, uint16_t colour);
