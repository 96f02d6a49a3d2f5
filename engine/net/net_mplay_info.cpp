// Reading and checking the network session file "mplay_info".
#include "engine/net/net_mplay_info.h"

#include <cstring>

#include "engine/module/error_report.h"
#include "engine/net/net_packets.h"
#include "engine/files/sysfile.h"

// Turns the session file's 488 bytes into an MPLAY_INFO and refuses contents that fail its checks.
// The reader fetches the bytes into a stack buffer and passes them to the decoder, which tests
// length, local slot and ids in that order; each fault becomes a report and a 0. After a 0 the
// caller's struct may be untouched, zeroed or filled in, so only the return value tells whether it
// can be used.
const char* const MPLAY_INFO_PATH = "XCHNG\\TOGAME\\mplay_info";

MPLAY_FAULT mplay_info_decode(const uint8_t* bytes, uint32_t length, MPLAY_INFO* out) {
  memset(out, 0, sizeof *out);
  if (!bytes || length < MPLAY_INFO_SIZE) return MPLAY_SHORT;
  out->local_slot = get_u32_le(bytes);
  for (int n = 0; n < MPLAY_SLOTS; ++n) {
    // Bytes 4 to 7 are not read. Entry 11 starts at 8 + 440 = 448 and ends at 488, exactly the
    // length checked above.
    const uint8_t* at = bytes + 8 + 40 * n;
    MPLAY_ENTRY& entry = out->entries[n];
    memcpy(entry.name, at, sizeof entry.name - 1);
    entry.name[sizeof entry.name - 1] = 0;
    entry.net_id = get_u32_le(at + 32);
    entry.nation = at[36];
    entry.side = at[37];
    entry.colour = get_u16_le(at + 38);
  }
  // The range test must stay on the left: it guards the index into entries.
  if (out->local_slot >= (uint32_t)MPLAY_SLOTS || out->entries[out->local_slot].net_id == MPLAY_EMPTY_ID)
    return MPLAY_BAD_LOCAL;
  // The transport knows a sender only by its id: two entries with one id would be one player.
  for (int i = 0; i < MPLAY_SLOTS; ++i) {
    // Empty slots share one id, so they must not count as duplicates.
    if (out->entries[i].net_id == MPLAY_EMPTY_ID) continue;
    for (int j = 0; j < i; ++j)
      if (out->entries[j].net_id == out->entries[i].net_id) return MPLAY_DUPLICATE_ID;
  }
  return MPLAY_OK;
}

int mplay_info_read(const char* path, MPLAY_INFO* out) {
  uint8_t bytes[MPLAY_INFO_SIZE];
  int32_t got = sysfile_read_at(path, 0, bytes, sizeof bytes);
  if (got < 0) {
    report_error("NET_DRV", "File not found %s\n", path);
    return 0;
  }
  switch (mplay_info_decode(bytes, (uint32_t)got, out)) {
    case MPLAY_OK: return 1;
    case MPLAY_SHORT: report_error("NET_DRV", "%s is short: %d of %u bytes\n", path, got, MPLAY_INFO_SIZE); break;
    case MPLAY_BAD_LOCAL: report_error("NET_DRV", "Bad local player slot %u in %s\n", out->local_slot, path); break;
    case MPLAY_DUPLICATE_ID: report_error("NET_DRV", "A network id is used twice in %s\n", path); break;
  }
  return 0;
}
