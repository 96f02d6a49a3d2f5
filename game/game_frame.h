// One frame of a running session: at most one world tick, then input, windows, screen
// and sound.
#pragma once

// 1 while the local player still plays (state 1 or 3), else 0.
int game_frame();

// The frame's steps in their order; the frame calls them through this table so that
// tests can watch the order. game_frame_steps_reset puts the real steps back.
struct GAME_FRAME_STEPS {
  int (*net_tick)();
  void (*age_fog)();
  void (*tick_effects)();
  void (*mode_tick)();
  void (*mission_tick)();
  void (*update_units)();
  void (*air_wings_tick)();
  void (*input_pump)();
  void (*windows_update)(int stepped);
  void (*screen_frame)(int stepped);
  void (*sound_tick)(int stepped);
};
extern GAME_FRAME_STEPS g_game_frame_steps;
void game_frame_steps_reset();
