// Data paths: the directories and packs named by settings, mounted into the
// virtual file system, first for every mission (set 0), then for the map set.
#pragma once
#include <cstdint>

constexpr uint32_t TEXT_DATA_PATH_KEY = 44;   // key format: set, index
constexpr uint32_t DATA_PATHS_PER_SET = 32;

// The map set of the mission in hand (0 until read or set by a saved game).
extern uint32_t g_map_set;

// Resets the file layer and mounts set 0; reports "no datapath\n" under ZRFILE
// and returns 0 when its first path is empty.
int datapath_init();
// Mounts the paths of set g_map_set + 1 after what is mounted; always 1.
int datapath_add_mapset();
// Reads the map-set number from the first 4 bytes of "XCHNG\TOGAME\map_info"
// (a missing or short file keeps the number) and mounts that set.
int datapath_load_mapset();
