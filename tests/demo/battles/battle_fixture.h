// What the battle tests of the demo mission share: blocks of the command stream as a
// player's machine encodes them, the world part of a frame's tick, and phases of ticks
// traced turn by turn.
#pragma once
#include <cstdint>
#include <vector>

#include "controls/commands/command_stream.h"
#include "engine/net/net_session_calls.h"
#include "engine/net/net_turn_log.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "game/mission_scripts.h"
#include "units/air/air.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "world/effects/effect_pools.h"
#include "world/players/fog.h"

namespace battle_fixture {

using Bytes = std::vector<uint8_t>;

inline void put_u16(Bytes& b, int32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

// A block's check value, then the selection as one delta of the whole set.
inline Bytes selection_block(const std::vector<UNIT_ID>& ids) {
  uint8_t set[COMMAND_SELECTION_BYTES] = {};
  for (UNIT_ID id : ids) set[(id & 1023) >> 3] |= uint8_t(1u << (id & 7));
  Bytes b = {0x34, 0x12, 0x20, 0, 128};
  b.insert(b.end(), set, set + sizeof set);
  return b;
}

// The selection's commands, without modifiers: one with no argument, one at a map point,
// one at a unit (its point and its number).
inline Bytes plain_command(Bytes b, uint8_t code) {
  b.push_back(code);
  b.push_back(0);
  return b;
}
inline Bytes point_command(Bytes b, uint8_t code, int32_t x, int32_t y) {
  b.push_back(code);
  put_u16(b, x), put_u16(b, y);
  b.push_back(0);
  return b;
}
inline Bytes unit_command(Bytes b, uint8_t code, const UNIT* target) {
  b.push_back(code);
  put_u16(b, target->pixel_x()), put_u16(b, target->pixel_y()), put_u16(b, target->id);
  b.push_back(0);
  return b;
}

// The world part of a frame's tick: the mission scripts run and launch the air raids.
inline void world_tick() {
  age_fog();
  tick_effects();
  if (g_game.game_mode) g_game.game_mode->tick();
  mission_tick();
  update_units();
  air_wings_tick();
  ++g_game.game_tick;
}

// One phase as player 0's: the block executed in its first tick, then the unit ticks in
// turns of four, each turn (and the phase's last, shorter one) ending with its line in the
// log; turn counts the lines across phases.
inline void run_logged_phase(NET_TURN_LOG& log, uint32_t& turn, const Bytes& block, int ticks) {
  for (int t = 0; t < ticks; ++t) {
    if (t % 4 == 0) net_turn_log_begin(&log);
    if (t == 0) {
      net_turn_log_block(&log, 0, block.data(), uint32_t(block.size()));
      cmd_stream_execute(0, block.data(), uint32_t(block.size()));
    }
    update_units();
    ++g_game.game_tick;
    if (t % 4 == 3 || t + 1 == ticks) net_turn_log_end(&log, ++turn);
  }
}

}  // namespace battle_fixture
