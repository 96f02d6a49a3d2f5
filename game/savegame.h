// Saved games: the writers the save command runs, the loaders the session start runs for
// a prepared "XCHNG\game.sav", and the in-game menu's save and load requests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

extern const char* const GAME_SAV_PATH;
extern const char* const MENU_SAV_PATH;

// Load the prepared body of a single-play or network saved game; 0 after a report.
int load_game_single();
int load_game_multi();
// Write a save of the running game under the name (the network one with its 16-byte
// identity); 1 when written. The name is 1 to 10 characters of A-Z, 0-9, space, '_', '-'
// and '!' with ".sss" (single play) or ".sms" (network play); any other is reported under
// SAVER and nothing is written.
int save_game_single(const char* name);
int save_game_multi(const char* name, const uint8_t* identity);
// Whether a save name (with its extension) is one the writers take in that play mode.
int save_name_valid(const char* name, int network);

// The body of the running game (magic onward), as the writers put it into a save.
void save_body_to_memory(std::vector<uint8_t>* out, int network);
// Reads the world sections of a body into a running session's world and runs their
// relocation passes, without the session's own start steps or the exchange files: what
// the fuzz target and the tests of damaged bodies run. 1 when the body was whole.
int load_body_sections(const uint8_t* body, size_t size, int network);

// The in-game menu's requests. Save: the local player (state 1) queues the save command
// with the extension of the play mode. Load (single play only): the name goes into the
// context's save_name and the game ends with the leave kind of a load.
void menu_request_save(const char* name);
void menu_request_load(const char* name);
// 1 when the save folder holds the save of that name in the play mode.
int save_file_exists(const char* name);

// Headless saves: TOLVAR_SAVE_TURNS=T1,T2,... queues the local player's save command
// "AUTO<T>" once turn T has run. Called between frames with the turns run so far.
void auto_save_check(uint32_t turns_run);
void auto_save_reset();

// A loaded game was saved while its last turn ran, before that tick's world update: the
// first frame after the load runs that update (unless nothing was loaded). 1 when it ran.
int save_resume_tick();
