// The loading screen: one row per player with its name, a bar over the twenty loading
// steps and a blinking light, shown while the mission loads and until every player is done.
#pragma once
#include <cstdint>

constexpr int LOADING_STEPS = 20;
constexpr uint8_t LOADING_DONE = 255;
constexpr int32_t LOADING_SILENCE_MS = 10000;    // a player silent this long counts as done
constexpr int32_t LOADING_RESEND_MS = 1000;      // a finished machine says so again this often
constexpr uint16_t LOADING_SINGLE_COLOUR = 0xCE4C;
constexpr uint32_t LOADING_FRAME_MS = 40;        // the wait looks at the players this often

// The layout record's fields, relative to a row's top-left corner.
struct LOADING_LAYOUT {
  int32_t light_x, light_y;
  int32_t name_clip[4];                         // left, top, right, bottom
  int32_t name_left, name_top, name_right;
  int32_t bar[4];                               // left, top, right, bottom
  int32_t done_x, done_y;
};

struct LOADING_ROW {
  LOADING_ROW* next;
  uint32_t net_index;
  char name[32];
  uint16_t colour;                              // 5-6-5
  int32_t x, y;
  int32_t drawn_step;                           // -1 redraw, 255 done
  int32_t drawn_light;                          // the light as drawn last: 1 on, 0 off
};

// Opens the screen: black, one row per active player, the pack "loadscr.dat" (a bad or
// missing one is reported and the screen stays black), progress 0 sent, rows drawn.
void loadscreen_open();
// Queues progress n for every player, then receives, sends and redraws.
void loadscreen_set_step(int n);
// Between steps: receive, send, redraw; the local step is unchanged.
void loadscreen_pump();
// Each frame after the load: 1 (and the screen freed) once every player is done or silent.
int loadscreen_all_done();
// Redraws the rows whose step or light changed and presents them (nothing while the
// launcher's window is inactive).
void loadscreen_draw();
// How long the wait after the load may sleep before its next look: until the next
// re-report is due, at most LOADING_FRAME_MS.
uint32_t loadscreen_idle_ms();
// Frees the pack and the rows; nothing when the screen is not open.
void loadscreen_close();
// 1 while the screen is open.
int loadscreen_is_open();

// The 32 colours of a row's text: the pack's grey ramp times the row colour, brighter
// while the light is on; RGB565, before the display's conversion.
void loadscreen_text_ramp(const uint16_t grey[32], uint16_t colour, int light_on, uint16_t out[32]);
// Decodes a layout record; 0 when it is shorter than 88 bytes or a value lies beyond
// +-32767 pixels.
int loadscreen_read_layout(const uint8_t* record, uint32_t size, LOADING_LAYOUT* out);
// The rows as they are now (for tests); null when closed or without players.
const LOADING_ROW* loadscreen_rows();
