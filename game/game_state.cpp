// The running game's shared state.
#include "game/game_state.h"

GAME_STATE g_game = {};
