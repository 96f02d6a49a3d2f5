// Stand-ins until saved games are built: the shared start runs, then the load is refused;
// nothing is written.
#include "game/savegame.h"

#include "engine/module/error_report.h"
#include "game/session.h"

const char* const GAME_SAV_PATH = "XCHNG\\game.sav";

namespace {
int refuse() {
  if (!session_prepare_load()) return 0;
  report_error("SAVER", "Saved games cannot be loaded yet.\n");
  return 0;
}
}  // namespace

int load_game_single() { return refuse(); }
int load_game_multi() { return refuse(); }

int save_game_single(const char*) { return 0; }
int save_game_multi(const char*, const uint8_t*) { return 0; }
