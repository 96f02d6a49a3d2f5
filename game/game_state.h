// What every part of the game module reads about the running game.
#pragma once
#include <cstdint>

struct cgame;
struct COMMAND_MODE;

struct GAME_STATE {
  int32_t multiplayer;          // non-zero in network play
  int32_t tick_ms;              // tick length in milliseconds
  int32_t ticks_per_turn;
  uint32_t start_time;          // ms
  uint32_t next_tick_time;      // ms; written by the turn logic
  uint32_t frame_time;          // ms; stamped at the start of every frame
  uint32_t game_tick;           // raised by the turn logic unless paused
  uint32_t pause_bits;          // non-zero stops the game tick, not the turns
  int32_t local_player;         // player slot 0..11
  uint32_t local_side_bit;      // 1 << the local player's side
  uint32_t modifier_keys;       // 1 Shift, 2 Alt, 4 Ctrl
  cgame* game_mode;             // the game-mode object
  COMMAND_MODE* command_mode;   // null when none
};

extern GAME_STATE g_game;
