// What every part of the game module reads about the running game, and the small
// operations on it that the frame, the commands, the menu and the savegame share.
#pragma once
#include <cstdint>

#include "platform/system/texts.h"

struct cgame;
struct COMMAND_MODE;

// Pause bits: any of them stops the world and game_tick; turns and commands go on.
enum : uint32_t {
  PAUSE_BY_PLAYER = 1,   // a player's pause command
  PAUSE_BY_MENU = 2,     // the in-game menu is open outside network play
  PAUSE_BY_RESULT = 4,   // a single-play side result is shown
};

struct GAME_STATE {
  int32_t network_play;         // 1 in a network game, 0 in single play
  uint32_t tick_ms;             // tick length in clock milliseconds
  uint32_t ticks_per_turn;
  uint32_t start_time;          // ms; when the game started
  uint32_t next_tick_time;      // ms; when the next tick is due, written by the turn logic
  uint32_t frame_time;          // ms; stamped at the start of every frame and while loading
  uint32_t game_tick;           // world ticks since the mission start; stands while paused
  uint32_t pause_flags;         // PAUSE_*
  uint32_t local_player;        // player slot 0..11 at this machine
  uint8_t local_side_bit;       // 1 << the local player's side
  uint8_t modifier_keys;        // 1 Shift, 2 Alt, 4 Ctrl
  cgame* game_mode;             // the session's game-mode object
  COMMAND_MODE* command_mode;   // null when none
  plat_texts text_library;      // the text-resource library, refreshed from the context
};

extern GAME_STATE g_game;

// 1 while the local player still plays (state 1 or 3); the frame's end test.
int local_player_playing();
int is_network_play();
// The local player leaves the game through the leave command, so that every machine
// drops it after the same turn; nothing once its drop has started.
void local_player_leave();
// The local player's record state is not 1 (human, in command).
int local_player_not_playing();
// The bit mask of CD music tracks enabled for play (bit t = track t + 1).
uint32_t music_track_mask_get();
void music_track_mask_set(uint32_t mask);

// Chooses the local player (the session's in network play, else 0), its side bit, and
// resets the selection's click time so that the next click is never a double click.
void set_current_player();
// A pause command from the command stream: only a player in state 1 (0..11) pauses or
// resumes; the same value twice does nothing.
void set_game_paused_by_player(int player, int on);
