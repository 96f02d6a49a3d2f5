// The mission's rule state: outcome, the compiled scripts, and the script memory that the
// scripts keep between runs (timers, variables, the countdown and the air waypoints).
#pragma once
#include <cstddef>
#include <cstdint>

#include "world/players/players.h"

constexpr int SCRIPT_TIMERS = 100;
constexpr int SCRIPT_VARIABLES = 100;
constexpr int SCRIPT_WAYPOINTS = 16;
constexpr int SCRIPT_STACK = 1024;
constexpr int32_t SCRIPT_END = 0x7fffffff;
constexpr int32_t SCRIPT_VARIABLE_REF = 0x7fffff00;   // + variable 0 .. 99
constexpr int32_t OUTCOME_AT_START = 128;

struct MIS_SCRIPT {
  uint32_t word_count;
  int32_t* words;   // block "script %i"; the end word need not be present
};

struct MISSION_STATE {
  int32_t outcome = OUTCOME_AT_START;
  int32_t detail = 0;
  int32_t script_count = 0;
  MIS_SCRIPT* scripts = nullptr;   // block "scripttbl"; a finished script has no words
};
extern MISSION_STATE g_mission;

struct SCRIPT_MEMORY {
  uint32_t timers[SCRIPT_TIMERS];       // due tick, 0 off
  int32_t variables[SCRIPT_VARIABLES];
  int32_t countdown;                    // ticks, -1 not running
  uint32_t waypoint_count;
  SUPPORT_POINT waypoints[SCRIPT_WAYPOINTS];
};
extern SCRIPT_MEMORY g_script_memory;

// Reads XCHNG\TOGAME\mis_scripts into g_mission (the old scripts freed first). A missing
// file leaves no scripts; a damaged one is reported under MIS_SCRIPTS and answers 0.
int mission_scripts_load();
// The scripts of a file's bytes; 0 after a report, with no scripts kept.
int mission_scripts_read(const uint8_t* data, size_t size);
// One run of a script's words; 1 keeps the script, 0 when it marked itself finished.
int script_run(const int32_t* words, uint32_t word_count);
void mission_set_outcome(int32_t outcome, int32_t detail);
// Frees every script and the table.
void scripts_free();
