// Single play: the base rules, destroyed units called back through the support queue,
// the script countdown on the mode clock and the pause at a result.
#include "game/game_state.h"
#include "game/mission/mission_state.h"
#include "game/modes/cgame_modes.h"
#include "interface/overlays/clock_overlay.h"
#include "units/unit.h"
#include "world/players/support_groups.h"

void cgame_single::tick() {
  if (g_script_memory.countdown >= 0) mode_clock_show(g_script_memory.countdown);
}

void cgame_single::unit_destroyed(UNIT* unit) {
  cgame::unit_destroyed(unit);
  if (!unit || !unit->description || unit->return_count == 0 || unit->owner >= CGAME_PLAYERS) return;
  queue_support_unit(unit->description, unit->owner, unit->mis_group, unit->return_count - 1);
}

void cgame_single::unit_lost(const UNIT* container, const UNIT_SNAPSHOT* record) {
  cgame::unit_lost(container, record);
  if (!container || !record || !record->description) return;
  const uint8_t group = record->state[0], count = record->state[1];
  if (count == 0 || container->owner >= CGAME_PLAYERS) return;
  queue_support_unit(record->description, container->owner, group, count - 1);
}

void cgame_single::side_result(int player, int result) {
  if (record_side_result(player, result)) g_game.pause_flags |= PAUSE_BY_RESULT;
}

const char* cgame_single::tag() const { return "cgame_single"; }
