// What the battle tests of the demo mission share: blocks of the command stream as a
// player's machine encodes them, the world part of a frame's tick, phases of ticks traced
// turn by turn, and the comparison of a traced run with its runs on other machines.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/commands/command_stream.h"
#include "engine/net/net_session_calls.h"
#include "engine/net/net_turn_log.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "game/mission_scripts.h"
#include "tests/demo/demo_fixture.h"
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

// A traced run again on a fresh load, then on the machine of another side's player with
// another local seed: the same hash after each phase and the same trace, line by line.
// run_fresh(local, seed, trace) loads the mission, runs the phases into the trace file and
// ends the module; the traces are named by the stem and the machine.
template <class Result, class RunFresh>
void expect_alike_on_every_machine(const std::vector<Result>& first, const std::vector<std::string>& first_lines,
                                   const std::string& trace_stem, RunFresh run_fresh) {
  const struct {
    uint32_t local, seed;
  } machines[] = {{0, 1}, {2, 987654}};
  for (const auto& m : machines) {
    SCOPED_TRACE(m.local);
    const std::filesystem::path trace =
        std::filesystem::current_path() / (trace_stem + std::to_string(m.local + 1) + ".log");
    std::filesystem::remove(trace);
    const std::vector<Result> again = run_fresh(m.local, m.seed, trace);
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i].hash, first[i].hash) << "phase " << i;
    const std::vector<std::string> lines = demo_fixture::text_lines(demo_fixture::read_text(trace));
    ASSERT_EQ(lines.size(), first_lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], first_lines[i]) << "line " << i;
  }
}

}  // namespace battle_fixture
