// Zones: the numbered land areas of the mission's zone layer, their extents and cell
// counts, random cells in a pair of zones or near a cell, and units present in a pair.
#pragma once
#include <cstdint>

struct ENTRY_POINT;

constexpr int MAP_ZONE_RECORDS = 65;   // zones 0 .. 63, and 64, which never matches a cell
constexpr int MAP_ZONE_NONE = 64;

struct MAP_ZONE {
  uint32_t valid;          // the zone has cells (zone 0 always)
  uint16_t centre_x;       // mean cell of the zone's cells
  uint16_t centre_y;
  int32_t min_x, min_y, max_x, max_y;   // the box of its cells
  uint32_t cell_count;     // interior cells (never counted for zone 0)
  uint32_t unit_counts[13];   // per player, kept by the census
};
extern MAP_ZONE g_map_zones[MAP_ZONE_RECORDS];

// A pair of zones: a cell is in the pair when it is in either.
struct ZONE_PAIR {
  uint8_t a, b;
};

// The zone record of a number; numbers above 64 are zone 64.
MAP_ZONE* map_zone(uint32_t zone);
// The zone of cell (x, y), -1 off the map.
int cell_zone(int x, int y);
// The record's extents, centre, count and validity from the map (its index is its zone).
void compute_zone_extents(MAP_ZONE* zone);
// Random cells of the pair from the synchronised generator that the cell test accepts:
// at most 2 x (the two zones' cell counts) tries, the "more" variants one more. 0 when the
// pair has no valid zone or the tries run out (the out values hold the last cell drawn).
int pick_zone_cell_walkable(ZONE_PAIR pair, int* out_x, int* out_y, int player);
int pick_zone_cell_passable(ZONE_PAIR pair, int* out_x, int* out_y, int player, int mode);
int pick_zone_cell_open(ZONE_PAIR pair, int* out_x, int* out_y);
int pick_zone_cell_passable_more(ZONE_PAIR pair, int* out_x, int* out_y, int player, int mode);
int pick_zone_cell_open_more(ZONE_PAIR pair, int* out_x, int* out_y);
// A random interior cell within radius of (x, y); the given cell, without a draw, when
// the square holds no interior cell.
void pick_cell_near(int x, int y, int radius, int ignored, int* out_x, int* out_y);
// Whether friends (mode AND friends flag) or no enemies (mode AND enemies flag) of the
// player hold units in the pair at the last census; 1 otherwise.
int zone_pair_has_units(ZONE_PAIR pair, int mode, int player, int friends_flag, int enemies_flag);
// The entry point's zone from the cell at its point (0 off the interior); count 0 when
// that is 0; spare cleared, trailing bytes 4 and 12.
void set_object_zone(ENTRY_POINT* entry);
// Redraws of one try after a cell outside its zone, and draws of pick_cell_near, before
// the try is used up: the same on every machine.
constexpr uint32_t ZONE_REDRAW_CAP = 4096;
