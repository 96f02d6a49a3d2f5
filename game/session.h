// The session: one mission from its loading screen to its end inside one load of the
// game module. Its start and the staged loading run inside KorModule_Init, its frames in
// KorModule_Play, its end in KorModule_Done.
#pragma once
#include <cstdint>

// The init-pass-2 callback: module links, settings mode, display mode, input, the
// session start, then the loading wait on the play list. 0 fails Init.
int game_module_init();
// The done callback: session end, then input off and the primary released. 1.
int game_module_done();

// A new mission or a saved game, as the context block's start kind says.
int start_session();
// The new-mission sequence with its twenty loading steps; 0 as soon as a step fails.
int start_new_mission();
// Network play, tick and turn lengths and the text library from the context block.
// 0 (reported under SESSION) when network play gives a tick or turn length below 1.
int read_start_block();
// What the saved-game loaders run before their own reading: generators, game mode,
// data paths, key map, sound, in-game screen state and network session.
int session_prepare_load();
// The three loading stages.
int load_descriptions_step();
int load_mission_step();
int load_graphics_step();
// The brightness settings into the palette registry's factors.
void apply_brightness_settings();

// Play callbacks: while the players load, then the running game.
int game_play_wait_loading();
int game_play_tick();

// Results, map write-back (single play, after a start that succeeded), unload. 1.
int session_end();
// Frees everything the session loaded; accepts what was never loaded.
void session_unload();

// The synchronised generator's seed at every mission start, the same on every machine.
constexpr uint32_t SESSION_SEED = 0x5EED;
