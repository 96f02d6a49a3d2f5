// Data paths: mounting the path settings of a set in index order.
#include "engine/files/data_paths.h"

#include <cstring>

#include "common/byte_order.h"
#include "engine/module/error_report.h"
#include "engine/module/settings.h"
#include "engine/files/sysfile.h"
#include "engine/files/vfs.h"

uint32_t g_map_set = 0;

namespace {

// Mounts the paths of set s up to the first empty one; the number mounted or tried.
uint32_t mount_set(uint32_t set) {
  uint32_t index = 0;
  for (; index < DATA_PATHS_PER_SET; ++index) {
    HEAP_STRING path = setting_get_string(str_load_format(TEXT_DATA_PATH_KEY, set, index), str_format("%s", ""));
    const char* text = str_text(path);
    size_t length = strlen(text);
    if (length == 0) {
      str_free(path);
      break;
    }
    // Either separator ends a folder: Linux users write "data/".
    if (text[length - 1] == '\\' || text[length - 1] == '/') vfs_mount_dir(text);
    else vfs_mount_pack(text);
    str_free(path);
  }
  return index;
}

}  // namespace

int datapath_init() {
  vfs_reset();
  if (mount_set(0) == 0) {
    report_error("ZRFILE", "no datapath\n");
    return 0;
  }
  return 1;
}

int datapath_add_mapset() {
  if (g_map_set < DATA_PATH_MAX_MAP_SET) mount_set(g_map_set + 1);
  return 1;
}

int datapath_load_mapset() {
  uint8_t bytes[4];
  if (sysfile_read_at("XCHNG\\TOGAME\\map_info", 0, bytes, 4) == 4) {
    const uint32_t set = get_u32_le(bytes);
    if (set >= DATA_PATH_MAX_MAP_SET) {
      report_error("ZRFILE", "Bad map set %u in XCHNG\\TOGAME\\map_info\n", set);
      return 0;
    }
    g_map_set = set;
  }
  return datapath_add_mapset();
}
