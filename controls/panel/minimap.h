// The minimap: the bottom panel's diamond of the whole map (terrain, fog, unit dots, the
// wings and the modes' marks, the field's view outline, pings), its clicks, and the
// under-attack alert that pings it.
#pragma once
#include <cstdint>

#include "interface/panels/control.h"

class PANEL;
struct SOUND_REF;

constexpr int32_t MINIMAP_ID = 1;
constexpr int MINIMAP_PING_KINDS = 3;
enum : int32_t { MINIMAP_PING_MESSAGE = 0, MINIMAP_PING_ALERT = 1 };
constexpr int MINIMAP_ALERT_SPEECH = 128;   // the units' speech for "an own unit was hit"

// One short animation on the minimap (heap block "minimapping").
struct MINIMAP_PING {
  MINIMAP_PING* next;
  int32_t x, y;      // panel pixel
  int32_t kind;      // 0 .. 2: the miniani file
  uint32_t start;    // clock ms
  int32_t frame;     // -1 before the first
};

class MINIMAP : public CONTROL {
 public:
  MINIMAP();
  void delete_control(int flags) override;   // a static object: never freed
  void attach(intptr_t attach_value) override;
  void detach() override;
  void tick(int ticked, int covered) override;
  void draw() override;
  void mouse(const INPUT_EVENT* event) override;
  int key(const INPUT_EVENT*) override { return 0; }
  int may_release(CONTROL*) override { return 1; }
  int cursor_at(int x, int y, CURSOR_REQUEST* request) override;
  int hint_at(int x, int y, HINT_RECORD* record) override;

  int32_t origin_x = 0, origin_y = 0;   // panel pixel of map cell (0, 0)
  uint8_t shift = 0;                    // 1 on maps wider or higher than 128 cells
  MINIMAP_PING* pings = nullptr;
};
extern MINIMAP g_minimap;

// Places the minimap in the panel with its left edge at x, centred vertically for the
// loaded map, and adds it (priority 100, group 20); 1 on success.
int minimap_open(PANEL* panel, int32_t x);
// Takes it out of its panel and frees its pings; nothing when it is not in one.
void minimap_close();
// The scale shift for the loaded map (1 past 128 cells), whether or not the minimap is
// open; the panel pixel of cell (0, 0), 0 while it is closed.
int minimap_scale_shift();
int32_t minimap_origin_x();
int32_t minimap_origin_y();

// Starts a ping at map cell (x, y), kind clamped to 0 .. 2; the field's last-alert point
// becomes the ping's point. Without an open minimap only the alert point is kept.
void minimap_add_ping(int32_t x, int32_t y, int32_t kind);
// Panel pixels of the diamond in a colour of the screen's format: only where the panel's
// mask holds the minimap's id and inside the panel's clip.
void minimap_plot(int32_t x, int32_t y, uint32_t colour);
void minimap_hline(int32_t x, int32_t y, int32_t length, uint32_t colour);
void minimap_vline(int32_t x, int32_t y, int32_t length, uint32_t colour);
// The diamond's bounding rectangle marked for redraw.
void minimap_invalidate();
// The view outline for a camera at (x, y) marked for redraw.
void minimap_invalidate_outline(int32_t camera_x, int32_t camera_y);
// The panel pixel of a map pixel point, as the marks of wings and modes place it.
void minimap_point_of(int32_t map_x, int32_t map_y, int32_t* x, int32_t* y);

// The units' speech calls this for event 128 at the hit unit's cell: one alert (speech
// and ping) per 8 x 8-cell area and its neighbours within underattackinterval seconds.
void alert_units_attacked(int n, int cell_x, int cell_y);
// Plays the local player's nation's entry of a speech table (the alert's, the chat's).
void say_local_speech(const SOUND_REF* by_nation);
