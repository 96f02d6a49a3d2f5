// Entry functions of the rules' fuzzers: mis_scripts read from a buffer, then every
// script it holds run once against an empty world (no units, no game mode, the air
// wings' stand-ins); and mis_groups read into the 100 groups. The corpus replay test in
// tests/game calls the same functions.
#pragma once
#include <cstdint>
#include <cstring>

#include "fuzz/file_inputs.h"
#include "game/census.h"
#include "game/game_state.h"
#include "game/mission/mission_groups.h"
#include "game/mission/mission_state.h"
#include "game/mission/script_vm.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/support_groups.h"

namespace rules_inputs {

using file_inputs::FEED_RESULT;
using file_inputs::read_reported;
using file_inputs::reports_now;

inline void reset_world() {
  g_game = GAME_STATE{};
  g_game.game_tick = 77;
  g_map.width = g_map.height = 64;
  for (int p = 0; p < PLAYER_RECORDS; ++p) g_players[p] = PLAYER_RECORD{};
  g_script_memory = SCRIPT_MEMORY{{}, {}, -1, 0, {}};
  std::memset(&g_census, 0, sizeof g_census);
  groups_set_defaults();
}

inline FEED_RESULT feed_scripts(const uint8_t* data, size_t size) {
  FEED_RESULT result;
  reset_world();
  result = read_reported([&] { return mission_scripts_read(data, size) == 1; },
                         "a refused scripts file was not reported");
  if (!result.accepted && (g_mission.scripts || g_mission.script_count)) result.broken = "a refused file left scripts";
  static SCRIPT_VM vm;
  for (int32_t i = 0; i < g_mission.script_count && !result.broken; ++i) {
    const MIS_SCRIPT& s = g_mission.scripts[i];
    if (!s.words) continue;
    vm.run(s.words, s.word_count);
    if (vm.depth < 0 || vm.depth > SCRIPT_STACK) result.broken = "the stack depth left its range";
    if (g_script_memory.waypoint_count > SCRIPT_WAYPOINTS) result.broken = "more than 16 waypoints";
  }
  scripts_free();
  free_player_planes();
  free_support_groups();
  if (!result.broken && (g_mission.scripts || g_mission.script_count)) result.broken = "scripts survived the freeing";
  return result;
}

inline FEED_RESULT feed_groups(const uint8_t* data, size_t size) {
  FEED_RESULT result;
  reset_world();
  const uint32_t before = reports_now();
  groups_read(data, size);
  result.accepted = true;
  result.reports = reports_now() - before;
  for (const MIS_GROUP& g : g_mis_groups) {
    if (g.mode > 15) result.broken = "a mode above 15";
    if (g.zone[0] > 64 || g.zone[1] > 64) result.broken = "a zone above 64";
    if (g.support_percent[0] < 1 || g.support_percent[0] > 100 || g.support_percent[1] > 100 ||
        g.support_percent[2] > 100)
      result.broken = "a percentage out of range";
  }
  return result;
}

}  // namespace rules_inputs
