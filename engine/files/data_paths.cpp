// Data paths: mounting the path settings of a set in index order.
#include "engine/files/data_paths.h"

#include <cstring>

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
    if (text[length - 1] == '\\') vfs_mount_dir(text);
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
  mount_set(g_map_set + 1);
  return 1;
}

int datapath_load_mapset() {
  uint8_t bytes[4];
  if (sysfile_read_at("XCHNG\\TOGAME\\map_info", 0, bytes, 4) == 4) {
    g_map_set = (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
  }
  return datapath_add_mapset();
}
