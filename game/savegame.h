// Saved games: the loaders the session start runs for a prepared "XCHNG\game.sav".
#pragma once

extern const char* const GAME_SAV_PATH;

// Load the prepared body of a single-play or network saved game; 0 after a report.
int load_game_single();
int load_game_multi();
