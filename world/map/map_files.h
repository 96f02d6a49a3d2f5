// The mission map's exchange files: read at a new mission's start, written back at the
// end of single play, and the clipped-records file kept between the two.
#pragma once

// The temporary file of the object records that no land-object kind placed.
extern const char* const CLIPPED_LAND_PATH;

// Reads the map files of "XCHNG\TOGAME"; 0 fails the mission load.
int load_map();
// Reads "map_mini" into the map state's minimap layer; 0 when it cannot be opened.
int load_minimap();
// Writes the edited map into "XCHNG\FROMGAME".
int save_map();
