// A game module for the front end's round-trip tests: it leaves results in the
// context block as a session's end does and returns to the front end at its first
// frame. A new mission also asks to load the single-play save "GAME1" (as the
// in-game menu's load entry does); a saved game asks for nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/module_protocol.h"

namespace {
LAUNCH_PROFILE* g_profile = nullptr;

void row(MODULE_PLAYER_ROW& r, const char* name, int32_t colour, int32_t nation, int32_t score, int32_t rank) {
  std::snprintf(r.name, sizeof r.name, "%s", name);
  r.colour = colour;
  r.side = nation;   // the row's word at offset 44 carries the nation
  r.kills[0] = 3;
  r.losses[4] = 1;
  r.score = score;
  r.rank = rank;
}

void write_results(MODULE_CONTEXT* context) {
  if (context->start_kind == 0) {
    context->result_code = 4;   // left to load a saved game
    context->outcome = 130;
    context->detail = 0;
    row(context->players[0], "Commander", 0x3B9E, 0, 450, 2);
    row(context->players[2], "Ally", 0x3E67, 2, 120, 1);
    context->elapsed_seconds = 75;
    // TOLVAR_TEST_SAVE_NAME lets a test hand over another name.
    const char* name = std::getenv("TOLVAR_TEST_SAVE_NAME");
    std::snprintf(context->save_name, sizeof context->save_name, "%s", name ? name : "GAME1");
  } else {
    context->result_code = 1;   // victory
    context->outcome = 128;
    context->detail = 7;
    row(context->players[0], "Commander", 0x3B9E, 0, 900, 3);
    context->elapsed_seconds = 30;
  }
}
}  // namespace

MODULE_EXPORT int KorModule_Init(LAUNCH_PROFILE* profile) {
  g_profile = profile;
  std::printf("Results module: start kind %d, multiplayer %d\n", profile->context->start_kind,
              profile->context->multiplayer);
  std::fflush(stdout);
  return 1;
}

MODULE_EXPORT int KorModule_Play() {
  if (g_profile->next_module == 0) {
    write_results(g_profile->context);
    g_profile->next_module = 1;
  }
  return 1;
}

MODULE_EXPORT int KorModule_Done() { return 1; }

MODULE_EXPORT int KorModule_Handle(plat_hwnd, uint32_t, plat_wparam, plat_lparam, plat_lresult*) { return 1; }
