// Stand-ins until the map files are read and written: nothing is read, nothing written.
#include "world/map/map_files.h"

const char* const CLIPPED_LAND_PATH = "xchng\\tmpgame\\clipedland";

int load_map() { return 1; }
int load_minimap() { return 1; }
int save_map() { return 1; }
