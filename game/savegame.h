// Saved games: the loaders the session start runs for a prepared "XCHNG\game.sav".
#pragma once
#include <cstdint>

extern const char* const GAME_SAV_PATH;

// Load the prepared body of a single-play or network saved game; 0 after a report.
int load_game_single();
int load_game_multi();
// Write a save of the running game under the name (the network one with its 16-byte
// identity); 1 when written.
int save_game_single(const char* name);
int save_game_multi(const char* name, const uint8_t* identity);
