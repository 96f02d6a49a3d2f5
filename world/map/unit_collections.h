// Collections of the units standing on a set of cells, chained through each unit's
// collection link (head returned, null when empty; the units in the reverse of the order
// in which they were met).
#pragma once

struct UNIT;

// The units of cells x0 .. x1, y0 .. y1 inclusive (rows of y, then x), clipped to the map.
UNIT* units_in_rect(int x0, int y0, int x1, int y1);
// units_in_rect of the square of half-side size >> 1 around the cell: sizes 4 and 5 both
// give 5 by 5 cells, size 0 the cell alone.
UNIT* units_near_cell(int x, int y, int size);
// The units of the interior cells that the reverse walk over the screen rectangle visits.
UNIT* units_in_view_area(int left, int top, int right, int bottom);
