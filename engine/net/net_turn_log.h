// The turn trace that machines of one game are compared by: with TOLVAR_TURN_LOG=<file>
// every executed turn appends one line "turn <n> players <slots> hash <16 hex digits> world
// <16 hex digits>", the hash (64-bit FNV-1a) taken over the executed blocks in execution
// order, the world's after they ran (world_state_hash). Unset, nothing is hashed or written.
#pragma once
#include <cstdint>
#include <cstdio>

struct NET_TURN_LOG {
  FILE* file;          // null when no trace is kept
  uint64_t hash;       // of the turn being executed
  char players[64];    // its slots, comma-separated
  uint32_t length;
};

// Opens the file the variable names (appending); nothing when it is unset or empty.
void net_turn_log_open(NET_TURN_LOG* log);
void net_turn_log_close(NET_TURN_LOG* log);
// Starts a turn, adds one executed block, writes the turn's line.
void net_turn_log_begin(NET_TURN_LOG* log);
void net_turn_log_block(NET_TURN_LOG* log, int slot, const uint8_t* bytes, uint32_t length);
void net_turn_log_end(NET_TURN_LOG* log, uint32_t turn);
