// Stand-in until the mission outcome is built: "no result" (code 2, outcome 130,
// detail 0) and the seconds played; the player rows are left as they are.
#include "game/mission_results.h"

#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "game/game_state.h"

namespace {
constexpr int32_t RESULT_NONE = 2;
constexpr int32_t OUTCOME_NONE = 130;
}  // namespace

void mission_write_results() {
  MODULE_CONTEXT* context = module_context();
  if (!context) return;
  context->result_code = RESULT_NONE;
  context->outcome = OUTCOME_NONE;
  context->detail = 0;
  // A session that never started has played no time.
  const int32_t played = g_game.start_time ? int32_t(net_clock() - g_game.start_time) : 0;
  context->elapsed_seconds = played > 0 ? played / 1000 : 0;
}
