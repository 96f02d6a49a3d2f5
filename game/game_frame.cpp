// The frame of a running session.
#include "game/game_frame.h"

#include "controls/input_pump.h"
#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "engine/sound/sound_manager.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "game/mission_scripts.h"
#include "interface/windows/compositor.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"
#include "units/unit_services.h"
#include "world/effects/effect_pools.h"
#include "world/players/fog.h"

namespace {

// Skipped while no mode object is set, so the frame can run without one.
void mode_tick() {
  if (g_game.game_mode) g_game.game_mode->tick();
}

// A renderer without a screen surface (the module tests' own) gets no screen frame.
void screen_frame_if_shown(int stepped) {
  if (g_draw_interface && g_draw_interface->primary) screen_frame(stepped);
}
void windows_update_if_shown(int stepped) {
  if (g_draw_interface && g_draw_interface->primary) windows_update(stepped);
}

// Positional, in the field order of GAME_FRAME_STEPS. Several steps share the type void (*)(), so
// two swapped names would still compile and silently change the order of the tick.
constexpr GAME_FRAME_STEPS kRealSteps = {
    net_tick,         age_fog, tick_effects, mode_tick, mission_tick, update_units, air_wings_tick,
    interface_input_pump, windows_update_if_shown, screen_frame_if_shown, sound_tick,
};

}  // namespace

GAME_FRAME_STEPS g_game_frame_steps = kRealSteps;

void game_frame_steps_reset() { g_game_frame_steps = kRealSteps; }

int game_frame() {
  const GAME_FRAME_STEPS& s = g_game_frame_steps;
  g_game.frame_time = net_clock();
  // net_tick stands left of the &&, so it runs in a paused frame too. Only an answer of exactly 1
  // with no pause bit set steps the world, and the bits are read after the call, so a change made
  // during it already counts.
  const int stepped = s.net_tick() == 1 && g_game.pause_flags == 0;
  if (stepped) {
    s.age_fog();
    s.tick_effects();
    s.mode_tick();
    s.mission_tick();
    s.update_units();
    s.air_wings_tick();
  }
  // From here on the steps run in every frame, stepped or not, so a paused game still takes input
  // and redraws.
  s.input_pump();
  s.windows_update(stepped);
  s.screen_frame(stepped);
  s.sound_tick(stepped);
  return local_player_playing();
}
