// The mission's map files: read from "XCHNG\TOGAME" at a new mission's start, and in
// single play written back to "XCHNG\FROMGAME" at its end.
#pragma once
#include <cstdint>

constexpr int MAP_LAND_NAMES = 32;

// Land-name index of the read map_landnames -> registry index, -1 for none.
extern int8_t g_land_name_kinds[MAP_LAND_NAMES];

// Reads the size, the cell layers, the objects (each to its kind, or the clipped-records
// file), zones and mines, marks the border, then the side masks, phrases and mission
// points. 0 after a report under MAP_LOAD (map_info missing, short or over 256 cells a
// side; the clipped-records file or the object pool not to be had) or a failed phrase load.
int load_map();
// Reads map_mini into the map state's minimap layer; 0 after a report when the file does
// not open.
int load_minimap();
// The minimap colour table into the palette registry, filled from map_mini when palettes
// are reloaded (the map load, and a saved game's map section).
int register_minimap_palette();
// Writes map_flags, map_landnames, map_objects (clipped records, every record of a kind
// but the remains, the bridges) and map_mines. A file that cannot be created or fully
// written is reported under MAP_LOAD and the others are still written; 1 when all were.
int save_map();
