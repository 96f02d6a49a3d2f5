// Data paths: the directories and packs named by settings, mounted into the
// virtual file system, first for every mission (set 0), then for the map set.
#pragma once
#include <cstdint>

constexpr uint32_t TEXT_DATA_PATH_KEY = 44;   // key format: set, index
constexpr uint32_t DATA_PATHS_PER_SET = 32;

// Map sets run below this: the path keys name set m + 1 as a signed number, so
// a larger m names no data path (and m = 2^32 - 1 would wrap to set 0).
constexpr uint32_t DATA_PATH_MAX_MAP_SET = 0x7FFFFFFF;

// The map set of the mission in hand (0 until read or set by a saved game).
extern uint32_t g_map_set;

// Resets the file layer and mounts set 0; reports "no datapath\n" under ZRFILE
// and returns 0 when its first path is empty.
int datapath_init();
// Mounts the paths of set g_map_set + 1 after what is mounted (none for a map set
// no path names); always 1.
int datapath_add_mapset();
// Reads the map-set number from the first 4 bytes of "XCHNG\TOGAME\map_info"
// (a missing or short file keeps the number) and mounts that set. A number that
// no data path can name is reported under ZRFILE and refused: 0, nothing changed.
int datapath_load_mapset();
