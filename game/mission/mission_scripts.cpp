// The mission scripts: reading mis_scripts, the runs at the start and every 64 ticks,
// the outcome they set, and the per-tick mission logic that drives them.
#include <cstring>

#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "game/census.h"
#include "game/game_state.h"
#include "game/mission/mission_groups.h"
#include "game/mission/mission_state.h"
#include "game/mission/script_vm.h"
#include "game/mission_scripts.h"
#include "units/unit_table.h"
#include "world/map/mission_units_reader.h"

// Turns the script file into a table of word blocks and runs them through one shared machine.
// mission_scripts_read checks all sizes before it allocates, so a damaged file leaves no scripts
// behind. scripts_run_all refreshes the census first, because scripts test its counters, and drops
// a script whose run answers 0. mission_tick fixes the order within a tick: countdown, groups,
// unit thinking, then the scripts when they are due.
MISSION_STATE g_mission;
SCRIPT_MEMORY g_script_memory = {{}, {}, -1, 0, {}};

namespace {

constexpr const char* TAG = "MIS_SCRIPTS";
constexpr const char* SCRIPTS_PATH = "XCHNG\\TOGAME\\mis_scripts";

uint32_t u32_at(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The sizes must fit the file and be whole words before anything is allocated.
bool sizes_fit(const uint8_t* data, size_t size, uint32_t count) {
  // Each script needs at least its size word, so 16 bytes hold at most 3. Dividing the size
  // instead of multiplying the count keeps a huge count from overflowing.
  if (size < 4 || (size - 4) / 4 < count) return false;
  size_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (size - at < 4) return false;
    const uint32_t s = u32_at(data + at);
    at += 4;
    // The size is compared with the bytes left, so a huge value cannot wrap past the end. Bytes
    // after the last script are accepted.
    if (s % 4 != 0 || s > size - at) return false;
    at += s;
  }
  return true;
}

SCRIPT_VM g_vm;

}  // namespace

int mission_scripts_read(const uint8_t* data, size_t size) {
  scripts_free();
  if (!data || size < 4) {
    report_error(TAG, "mis_scripts: %zu bytes hold no script count\n", size);
    return 0;
  }
  const uint32_t count = u32_at(data);
  if (!sizes_fit(data, size, count)) {
    report_error(TAG, "mis_scripts: %u scripts do not fit %zu bytes in whole words\n", count, size);
    return 0;
  }
  if (count == 0) return 1;
  MIS_SCRIPT* table = (MIS_SCRIPT*)mem_alloc(sizeof(MIS_SCRIPT) * count, "scripttbl");
  if (!table) return 0;
  // Entries not yet read hold null words, so scripts_free can clean up when an allocation fails
  // halfway through the loop.
  std::memset(table, 0, sizeof(MIS_SCRIPT) * count);
  g_mission.scripts = table;
  g_mission.script_count = int32_t(count);
  size_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t s = u32_at(data + at);
    at += 4;
    if (s > 0) {   // size 0: an absent script
      int32_t* words = (int32_t*)mem_alloc(s, "script %u", i);
      if (!words) {
        scripts_free();
        return 0;
      }
      for (uint32_t w = 0; w < s / 4; ++w) words[w] = int32_t(u32_at(data + at + 4 * w));
      table[i] = {s / 4, words};
    }
    at += s;
  }
  return 1;
}

int mission_scripts_load() {
  uint8_t* block = nullptr;
  size_t size = 0;
  bool opened = false;
  if (!read_exchange_file(SCRIPTS_PATH, "tmp scripts", &block, &size, &opened)) {
    scripts_free();
    if (opened) report_error(TAG, "mis_scripts cannot be read\n");
    // A file that was never opened counts as success with no scripts; one that opened but could
    // not be read is a failure.
    return opened ? 0 : 1;
  }
  const int result = mission_scripts_read(block, size);
  mem_free(block);
  return result;
}

int script_run(const int32_t* words, uint32_t word_count) { return g_vm.run(words, word_count); }

void mission_set_outcome(int32_t outcome, int32_t detail) {
  g_mission.outcome = outcome;
  g_mission.detail = detail;
}

void scripts_free() {
  for (int32_t i = 0; i < g_mission.script_count; ++i) mem_free(g_mission.scripts[i].words);
  mem_free(g_mission.scripts);
  g_mission.scripts = nullptr;
  g_mission.script_count = 0;
}

void free_mission_scripts() { scripts_free(); }

void scripts_run_all() {
  census_recount();
  for (int32_t i = 0; i < g_mission.script_count; ++i) {
    MIS_SCRIPT& s = g_mission.scripts[i];
    if (!s.words) continue;
    if (!script_run(s.words, s.word_count)) {
      mem_free(s.words);
      // The entry stays in the table without words, so the other scripts keep their index and
      // later runs skip it.
      s = {0, nullptr};
    }
  }
}

void mission_tick() {
  // The countdown stops at 0, which scripts can tell from -1, not running.
  if (g_script_memory.countdown > 0) --g_script_memory.countdown;
  groups_tick();
  const uint32_t phase = g_game.game_tick & 15;
  UNIT_WALK walk;
  while (UNIT* u = walk.next()) {
    if (phase == 0) {
      const uint32_t count = u->ai_flags >> 3 & 7;
      // Bits 3 to 5 hold a small counter that drops by one every 16 ticks, and bit 2 is cleared at
      // the same time: flags 0x1C become 0x10.
      if (count) u->ai_flags = (u->ai_flags & ~(7u << 3)) | (count - 1) << 3;
      u->ai_flags &= ~4u;
    }
    if (u->is_alive() && u->owner < PLAYER_RECORDS && g_players[u->owner].state == PLAYER_COMPUTER)
      u->ai_think(int(phase));
  }
  // Ticks 3, 67, 131 and so on: one tick after groups_tick has averaged the group points at phase
  // 2.
  if ((g_game.game_tick & 63) == 3) scripts_run_all();
}
