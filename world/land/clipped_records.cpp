// The clipped-records file kept open while the map's object records are placed.
#include "world/land/clipped_records.h"

#include "engine/files/sysfile.h"

// Keeps one open file and a count of failed writes, so records can be appended one by one while
// the map is placed. open_clipped_records must come first and restarts the count.
const char* const CLIPPED_RECORDS_PATH = "xchng\\tmpgame\\clipedland";

namespace {
SYSFILE g_clipped = SYSFILE_CLOSED;
uint32_t g_lost = 0;
}  // namespace

int open_clipped_records() {
  sysfile_close(&g_clipped);
  g_lost = 0;
  plat_create_directory("xchng");
  plat_create_directory("xchng\\tmpgame");
  return sysfile_open(&g_clipped, CLIPPED_RECORDS_PATH, SYSFILE_READ_WRITE | SYSFILE_CREATE);
}

void close_clipped_records() { sysfile_close(&g_clipped); }

void remove_clipped_records() {
  sysfile_close(&g_clipped);
  plat_file_delete(CLIPPED_RECORDS_PATH);
}

// Drops the handle without closing it.
void reset_clipedland_handle() { g_clipped = SYSFILE_CLOSED; }

int write_clipped_record(const uint8_t file_record[8]) {
  // A partial write also counts as a lost record.
  if (sysfile_write(&g_clipped, file_record, 8) == 8) return 1;
  ++g_lost;
  return 0;
}

uint32_t clipped_records_lost() { return g_lost; }
