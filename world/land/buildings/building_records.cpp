// Loading a building kind's record file.
#include "world/land/buildings/building_records.h"

#include "engine/files/loaders.h"
#include "engine/files/vfs.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "world/land/kinds/destroyables.h"

// Reads the wanted records in one go, then takes each kind through its colour table and the
// caller's reader, stopping at the first failure.
int load_building_records(const char* file_name, int kinds, const uint8_t* want, uint8_t** records,
                          uint16_t (*colours)[256], bool* registered,
                          const std::function<int(int kind, const uint8_t* record, size_t size)>& read_kind) {
  {
    // Closed before the colour tables read the file again.
    VFS_OPEN_FILE file;
    if (!file_open_checked(file_name, &file.handle, 0) || !rs2_load_records(&file.handle, records, want, kinds))
      return 0;
  }
  for (int k = 0; k < kinds; ++k) {
    if (!want[k]) continue;
    if (!records[k]) return land_bad_record(file_name, k, "empty record");
    if (!pal_register_record(PAL_KIND_TERRAIN, file_name, (uint32_t)k, colours[k])) return 0;
    // Marked as soon as the table is registered and before read_kind can fail, so a caller that
    // cleans up knows which tables to give back.
    registered[k] = true;
    if (!read_kind(k, records[k], mem_size(records[k]))) return 0;
  }
  return 1;
}
