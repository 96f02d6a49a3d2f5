// The turn trace: one line per executed turn, flushed so that a killed machine leaves
// every turn it ran.
#include "engine/net/net_turn_log.h"

#include <cstdlib>

#include "engine/net/net_session_calls.h"

namespace {

// Folds a turn's executed blocks into one hash and writes it as a text line, so that the traces of
// two machines can be compared. The order per turn is begin, one block call per executed block,
// then end; begin resets the hash and the slot list. These three do nothing while the file is
// null, whether the variable is unset or opening failed.
constexpr uint64_t kFnvStart = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

void mix(uint64_t* hash, const uint8_t* bytes, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) *hash = (*hash ^ bytes[i]) * kFnvPrime;
}

void mix_u32(uint64_t* hash, uint32_t value) {
  // Split by shifts, low byte first, so the hash does not depend on the machine's byte order.
  const uint8_t bytes[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16), (uint8_t)(value >> 24)};
  mix(hash, bytes, 4);
}

}  // namespace

void net_turn_log_open(NET_TURN_LOG* log) {
  // This reads log->file, so a new log must be zeroed before its first open.
  net_turn_log_close(log);
  const char* path = getenv("TOLVAR_TURN_LOG");
  if (!path || !*path) return;
  log->file = fopen(path, "a");
}

void net_turn_log_close(NET_TURN_LOG* log) {
  if (log->file) fclose(log->file);
  *log = {};
}

void net_turn_log_begin(NET_TURN_LOG* log) {
  if (!log->file) return;
  log->hash = kFnvStart;
  log->players[0] = 0;
  log->length = 0;
}

void net_turn_log_block(NET_TURN_LOG* log, int slot, const uint8_t* bytes, uint32_t length) {
  if (!log->file) return;
  mix_u32(&log->hash, (uint32_t)slot);
  mix_u32(&log->hash, length);
  mix(&log->hash, bytes, length);
  // Four characters hold a comma, two digits and the terminator; a slot left out here is still
  // hashed.
  if (log->length + 4 < sizeof log->players) {
    int n = snprintf(log->players + log->length, sizeof log->players - log->length, log->length ? ",%d" : "%d", slot);
    if (n > 0) log->length += (uint32_t)n;
  }
}

void net_turn_log_end(NET_TURN_LOG* log, uint32_t turn) {
  if (!log->file) return;
  fprintf(log->file, "turn %u players %s hash %016llx world %016llx\n", turn, log->length ? log->players : "-",
          (unsigned long long)log->hash, (unsigned long long)world_state_hash());
  fflush(log->file);
}
