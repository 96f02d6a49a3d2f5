// The in-game menu's save and load requests, the headless saves of TOLVAR_SAVE_TURNS,
// and the end of the tick a loaded game was saved in.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/heap_string.h"
#include "common/module_protocol.h"
#include "controls/commands/command_queue.h"
#include "engine/files/sysfile.h"
#include "engine/module/module_globals.h"
#include "engine/module/settings.h"
#include "engine/net/net_driver.h"
#include "game/game_frame.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "game/savegame.h"
#include "world/players/players.h"

namespace {
constexpr uint32_t kTextSaveFolder = 72;
constexpr int kLeaveToLoad = 2;
// Once this many turns are remembered, further turns of the list are skipped.
constexpr size_t kMaxAutoSaves = 64;

uint32_t g_auto_saved[kMaxAutoSaves];
size_t g_auto_saved_count = 0;
}  // namespace

void menu_request_save(const char* name) {
  // A request is dropped silently unless the local player's record is in the human state.
  if (!name || g_players[g_game.local_player % PLAYER_RECORDS].state != PLAYER_HUMAN) return;
  // save_name_valid demands this same extension for the kind of play: "AUTO12" becomes
  // "AUTO12.sss" in single play.
  const std::string full = std::string(name) + (g_game.network_play ? ".sms" : ".sss");
  cmd_queue_save(full.c_str());
}

void menu_request_load(const char* name) {
  if (g_game.network_play || !name || !g_game.game_mode) return;
  if (MODULE_CONTEXT* context = module_context()) {
    std::snprintf(context->save_name, sizeof context->save_name, "%s", name);
  }
  // Nothing is loaded here: the name is left in the module context and the running mode is told to
  // end.
  g_game.game_mode->report_end(SIDE_QUIT, kLeaveToLoad);
}

int save_file_exists(const char* name) {
  HEAP_STRING folder = setting_get_string(str_load_format(kTextSaveFolder), str_format("%s", ""));
  // The name comes without its extension: "AUTO12" gives "AUTO12.sms" in network play and
  // "AUTO12.sss" otherwise.
  HEAP_STRING path = str_format("%s%s.s%cs", str_text(folder), name ? name : "", g_game.network_play ? 'm' : 's');
  SYSFILE file = SYSFILE_CLOSED;
  const int found = sysfile_open(&file, str_text(path), 0);
  sysfile_close(&file);
  str_free(folder);
  str_free(path);
  return found;
}

void auto_save_check(uint32_t turns_run) {
  const char* list = std::getenv("TOLVAR_SAVE_TURNS");
  if (!list || !*list) {
    // Without a list the memory is emptied, so a list set later starts afresh.
    g_auto_saved_count = 0;
    return;
  }
  for (const char* at = list; *at;) {
    char* end = nullptr;
    const unsigned long turn = std::strtoul(at, &end, 10);
    // No digits were read, so the position would never advance; "10,x,30" yields only 10.
    if (end == at) break;
    at = *end == ',' ? end + 1 : end;
    // A turn is due at the first check at or after it: with "5,10,20" and 12 turns run, 5 and 10
    // are saved and 20 waits.
    if (turn == 0 || turns_run < turn) continue;
    bool done = false;
    for (size_t i = 0; i < g_auto_saved_count; ++i) done |= g_auto_saved[i] == turn;
    if (done || g_auto_saved_count == kMaxAutoSaves) continue;
    // The turn is marked before the request, so a refused request is not repeated at each check.
    // The cast loses nothing, as turn is at most turns_run here.
    g_auto_saved[g_auto_saved_count++] = uint32_t(turn);
    // The longest case, "AUTO" and ten digits, takes 15 bytes with its terminator.
    char name[16];
    std::snprintf(name, sizeof name, "AUTO%lu", turn);
    menu_request_save(name);
  }
}

void auto_save_reset() { g_auto_saved_count = 0; }
