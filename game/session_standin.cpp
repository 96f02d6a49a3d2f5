// Stand-in for the game session until it is built: runs the start steps of a new
// mission whose code exists (start block, random seed, data paths, key map and
// interface texts, sound with the CD music, the in-game screen under a test window),
// plays frames until Escape, and undoes the steps in reverse at its end.
#include <cstdlib>
#include <vector>

#include "common/settings_source.h"
#include "common/sound_device.h"
#include "engine/files/data_paths.h"
#include "engine/input/input.h"
#include "engine/input/keymap.h"
#include "engine/module/module_globals.h"
#include "engine/maths/random.h"
#include "engine/module/settings.h"
#include "engine/sound/sound_manager.h"
#include "engine/module/static_registration.h"
#include "engine/files/vfs.h"
#include "game/game_state.h"
#include "interface/compositor.h"
#include "interface/hud_standins.h"
#include "interface/screen_setup.h"
#include "interface/window_manager.h"
#include "platform/display/virtual_keys.h"
#include "renderer/draw_interface.h"

namespace {

constexpr uint32_t TEXT_TICK_LENGTH = 63;
constexpr int32_t SINGLE_TICK_MS = 40;          // the tick-length setting's default
constexpr int32_t SINGLE_TICKS_PER_TURN = 4;
// The synchronised generator's seed: the same on every machine at every mission start,
// so that all players of a network game draw the same sequence.
constexpr uint32_t MISSION_SEED = 0;

// How far the session start came: the end undoes exactly the steps that ran, also
// after a failed start (the launcher still calls Done then).
enum START_STAGE : int {
  STAGE_NONE = 0,
  STAGE_DATA_PATHS,   // the file layer holds mounts
  STAGE_KEYMAP,       // the interface texts are loaded
  STAGE_SOUND,        // bank, channels and CD player started
  STAGE_SCREEN,       // field view, hud and test window
};

bool g_session_ended = false;
START_STAGE g_stage = STAGE_NONE;

// A plain framed box with a surface of its own, drawn and copied cell by cell as
// panels do.
class TEST_WINDOW : public WINDOW {
 public:
  void place(int width, int height) {
    left = (width / 2 - 160) & ~15;
    top = (height / 2 - 80) & ~7;
    right = left + 319;
    bottom = top + 159;
    pixels_.assign(size_t(320) * 160, 0);
    target_ = BLIT_TARGET{pixels_.data(), 320, 0, 0, 319, 159};
  }
  void release() {
    pixels_.clear();
    pixels_.shrink_to_fit();
  }

  void redraw_all() override { window_redraw_rect(this, whole()); }
  int on_shown() override {
    dirty_grid_modify(&g_window_manager.screen_grid, whole(), SCREEN_FIELD_BITS, uint8_t(~SCREEN_FIELD_BITS), 0);
    redraw_all();
    return 1;
  }
  void on_hidden() override {
    const int32_t* r = whole();
    dirty_grid_mark(&g_window_manager.screen_grid, r[0], r[1], r[2], r[3], SCREEN_FIELD_BITS);
    redraw_all();
  }
  void field_drawn() override {
    dirty_grid_modify(&g_window_manager.screen_grid, whole(), SCREEN_FIELD_BITS, uint8_t(~SCREEN_FIELD_BITS), 0);
  }
  void redraw_dirty() override {
    for_cells(WINDOW_REDRAW, [this](int x1, int y1, int x2, int y2) {
      for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) pixels_[size_t(y - top) * 320 + (x - left)] = colour_at(x - left, y - top);
      dirty_grid_mark(&g_window_manager.window_grid, x1, y1, x2, y2, WINDOW_REDRAWN);
    });
  }
  void blit() override {
    if (pixels_.empty()) return;
    for_cells(WINDOW_REDRAWN, [this](int x1, int y1, int x2, int y2) {
      screen_blit_clipped(x1 - left, y1 - top, x2 - x1 + 1, y2 - y1 + 1, left, top, &target_);
    });
  }

 private:
  const int32_t* whole() {
    rect_[0] = left, rect_[1] = top, rect_[2] = right, rect_[3] = bottom;
    return rect_;
  }
  static uint16_t colour_at(int x, int y) {
    const bool frame = x < 3 || y < 3 || x >= 317 || y >= 157;
    return frame ? 0xC618 : 0x4A69;   // light grey frame on a dark grey box
  }
  // Every rectangle of the window's cells carrying bits in the window grid, the bits taken.
  template <typename FN>
  void for_cells(uint8_t bits, FN fn) {
    if (pixels_.empty()) return;
    DIRTY_SCAN scan{};
    scan.wanted = bits;
    scan.keep = uint8_t(~bits);
    scan.left = left >> 4;
    scan.top = top >> 3;
    scan.right = (right >> 4) + 1;
    scan.bottom = (bottom >> 3) + 1;
    DIRTY_GRID* grid = &g_window_manager.window_grid;
    for (int more = dirty_grid_first_any(grid, &scan); more; more = dirty_grid_next_any(grid, &scan))
      fn(scan.x1, scan.y1, scan.x2, scan.y2);
  }

  std::vector<uint16_t> pixels_;
  BLIT_TARGET target_{};
  int32_t rect_[4] = {};
};

TEST_WINDOW g_test_window;

// The interface input of a frame: keys, mouse and control events go to the windows;
// Escape ends the session.
void pump_input() {
  INPUT_EVENT event;
  while (input_event_pop(&event, 1)) {
    if (event.id == INPUT_ID_KEYBOARD) {
      if (event.code == INPUT_KEY_DOWN + KEY_ESCAPE) g_session_ended = true;
      else windows_key(&event);
    } else if (event.id == INPUT_ID_CONTROL) {
      windows_control_event(event.code, event.x & 255, event.x >> 8, event.y);
    } else {
      windows_mouse_event(&event);
    }
  }
}

int standin_play() {
  // TOLVAR_AUTOQUIT_FRAMES=N ends the session by itself after N frames (headless runs).
  static const char* autoquit = std::getenv("TOLVAR_AUTOQUIT_FRAMES");
  static long frames = 0;
  if (autoquit && *autoquit && ++frames >= std::atol(autoquit)) g_session_ended = true;
  pump_input();
  edge_scroll();
  // A renderer without a screen surface (the module tests' own) gets no frame.
  if (g_draw_interface && g_draw_interface->primary) {
    windows_update(0);
    screen_frame(0);
  }
  // The stand-in runs no world tick.
  sound_tick(0);
  // As the session does at its end: back to module 1, the front end.
  if (g_session_ended && g_module_profile) g_module_profile->next_module = 1;
  return 1;
}

// The start block: network play takes tick length and turn length from the context
// block, single play the tick-length setting and 4 ticks per turn.
void read_start_block(const MODULE_CONTEXT* context) {
  g_game = GAME_STATE{};
  g_game.multiplayer = context->multiplayer;
  if (g_game.multiplayer) {
    g_game.tick_ms = context->net_tick_ms;
    g_game.ticks_per_turn = context->net_ticks_per_turn;
  } else {
    g_game.tick_ms = setting_get_int(str_load_format(TEXT_TICK_LENGTH), SINGLE_TICK_MS);
    g_game.ticks_per_turn = SINGLE_TICKS_PER_TURN;
  }
}

// The in-game screen: grids and lists, the field view, the hud and the test window.
int open_screen() {
  if (!hud_init() || !field_view_open()) return 0;
  hud_open();
  g_test_window.place(g_draw_interface->width, g_draw_interface->height);
  window_show(&g_test_window, 10);
  return 1;
}

void close_screen() {
  hud_close();
  window_hide(&g_test_window);
  g_test_window.release();
  field_view_close();
}

// A new mission's start steps in order; the first that fails ends the start with 0
// (it reported why). g_stage is raised before a step whose failure can leave part
// of it behind, so that the end takes that part down too.
int start_new_mission() {
  read_start_block(module_context());
  random_seed(MISSION_SEED);
  g_stage = STAGE_DATA_PATHS;   // a failed mount keeps the mounts made before it
  if (!datapath_init()) return 0;
  g_stage = STAGE_KEYMAP;       // the texts load before key.map is looked for
  if (!keymap_load()) return 0;
  if (!sound_init()) return 0;  // a failed sound start frees what it started
  g_stage = STAGE_SCREEN;
  return open_screen();
}

// Undoes the start steps that ran, in reverse.
void session_unload() {
  if (g_stage >= STAGE_SCREEN) close_screen();
  if (g_stage >= STAGE_SOUND) sound_done();
  if (g_stage >= STAGE_KEYMAP) keymap_free();
  if (g_stage >= STAGE_DATA_PATHS) vfs_shutdown();
  g_stage = STAGE_NONE;
}

}  // namespace

int game_module_init() {
  MODULE_CONTEXT* context = module_context();
  if (!context || !context->draw) return 0;
  g_draw_interface = context->draw;
  g_sound_device = context->sound_device;
  settings_read_mode();
  g_draw_interface->op.reset_screen_clip();
  if (!g_draw_interface->op.set_display_mode(g_draw_interface->width, g_draw_interface->height)) return 0;
  g_session_ended = false;
  input_set_mode(INPUT_MODE_MOUSE | INPUT_MODE_KEYBOARD);
  if (!start_new_mission()) return 0;
  tick_list_add(PRIORITY_GAME, standin_play);
  return 1;
}

int game_module_done() {
  tick_list_remove(standin_play);
  session_unload();
  input_set_mode(0);
  if (g_draw_interface) g_draw_interface->op.release_primary();
  return 1;
}

namespace {
StaticRegistration g_game_init(LIST_POST_WINDOW, PRIORITY_GAME, callback_ptr(game_module_init));
StaticRegistration g_game_done(LIST_DONE, PRIORITY_GAME, callback_ptr(game_module_done));
}  // namespace
