// The results a session hands to the front end in the context block: the result code,
// the mission's outcome and detail, one row per player and the seconds played.
#include "game/mission_results.h"

#include <cstring>

#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "game/mission/mission_state.h"
#include "world/descriptions/misc_desc.h"
#include "world/players/players.h"

namespace {

constexpr int32_t OUTCOME_LEFT = 130;

struct RESULT {
  int32_t code, outcome, detail;
};

RESULT result_of(int32_t leave_kind, int32_t local_result) {
  switch (leave_kind) {
    case 0: break;
    case 2: return {4, OUTCOME_LEFT, 0};
    case 3: return {6, OUTCOME_LEFT, 0};
    default: return {5, OUTCOME_LEFT, 0};
  }
  switch (local_result) {
    case SIDE_DRAW: return {3, g_mission.outcome, g_mission.detail};
    case SIDE_VICTORY: return {1, g_mission.outcome, g_mission.detail};
    case SIDE_DEFEAT: return {2, g_mission.outcome, g_mission.detail};
    default: return {2, OUTCOME_LEFT, 0};
  }
}

void write_row(MODULE_PLAYER_ROW& row, const PLAYER_RECORD& player, const cgame* mode, int p) {
  // The name up to its terminator, within the row's 32 bytes; what follows stays.
  const size_t n = strnlen(player.name, sizeof row.name);
  std::memcpy(row.name, player.name, n < sizeof row.name ? n + 1 : n);
  row.colour = player.colour;
  row.side = player.nation;
  for (int c = 0; c < CGAME_CATEGORIES; ++c) {
    row.kills[c] = mode ? mode->kills[p][c] : 0;
    row.losses[c] = mode ? mode->losses[p][c] : 0;
  }
  row.score = mode ? mode->score[p] : 0;
  row.rank = rank_for_score(row.score);
}

}  // namespace

void mission_write_results() {
  MODULE_CONTEXT* context = module_context();
  if (!context) return;
  const cgame* mode = g_game.game_mode;
  const RESULT r = mode ? result_of(mode->leave_kind, mode->local_result) : RESULT{2, OUTCOME_LEFT, 0};
  context->result_code = r.code;
  context->outcome = r.outcome;
  context->detail = r.detail;
  for (int p = 0; p < MODULE_PLAYERS; ++p) {
    const uint8_t state = g_players[p].state;
    if (state < PLAYER_HUMAN || state > PLAYER_REMOVED) continue;
    write_row(context->players[p], g_players[p], mode, p);
    context->elapsed_seconds = int32_t((net_clock() - g_game.start_time) / 1000u);
  }
}
