// How units register on the map's cell layers: the chain of each cell (unit-id layer),
// the occupancy word of eight 4-bit counters with its exact counts, the footprints of the
// large units, the spots of the small units, their planning marks, and the recount that
// checks the words against every unit's marks.
#pragma once
#include <cstdint>

#include "units/unit.h"

// Occupancy counters of a cell: 0 .. 3 the quarters, 4 + s the units blocking side s.
constexpr int OCCUPANCY_COUNTERS = 8;
constexpr int OCCUPANCY_SIDE_COUNTER = 4;
constexpr int CELL_QUARTER_NONE = 4;

// The quarter of a map pixel point inside its cell: east half 1, south half 2.
inline int cell_quarter_of(int32_t pixel_x, int32_t pixel_y) { return (pixel_x >> 4 & 1) + 2 * (pixel_y >> 4 & 1); }
// A side mask as occupancy bits: 1 << (16 + 4 s) for each side s of the mask.
uint32_t occupancy_side_bits(uint32_t sides);
// The exact count behind counter 0 .. 7 of a cell; 0 off the map.
uint32_t occupancy_count(int x, int y, int counter);
// Every exact count of the 256 x 256 grid to 0; the words are left as they are.
void occupancy_clear_counts();

// Adds the footprint's marks as stored (nothing when they are in already); removes them
// (nothing when they are out). Cells off the map are skipped.
void footprint_init(FOOTPRINT* f);
void footprint_mark(FOOTPRINT* f);
void footprint_unmark(FOOTPRINT* f);
// Nothing when the footprint is marked with these values; else its marks come out, the
// values are stored and the new marks go in.
void footprint_move(FOOTPRINT* f, int x, int y, int direction, int mode);
// The footprint's cells in the planning layer: 0xF0 and the covered quarters OR-ed in
// (a whole cell 255); cleared as whole bytes (front, back, and both side cells of a
// diagonal).
void footprint_mark_plan(const FOOTPRINT* f);
void footprint_clear_plan(const FOOTPRINT* f);

// Cell (0, 0), quarter 4, side mask 0, nothing marked.
void spot_init(SPOT* s);
// Counter q and the side counters of the mask, when the quarter is 0 .. 3.
void spot_mark(SPOT* s);
void spot_unmark(SPOT* s);
// Nothing when the spot holds these values and is marked (or has quarter 4); else the
// old mark comes out, the values are stored and the new mark goes in (quarter 4: none).
void spot_set(SPOT* s, int x, int y, int quarter, int side_mask);
// The spot's cell byte |= (1 << quarter) + (side mask << 4) (nothing for quarter 4); cleared
// to 0.
void spot_mark_plan(const SPOT* s);
void spot_clear_plan(const SPOT* s);

// Counts every unit's marked footprint and spot again into the exact counts; 1 when each
// nibble of each occupancy word on the map is min(count, 15), else 0 (the words are not
// changed). Run at the end of a load, whose words come from the save.
int occupancy_recount();
