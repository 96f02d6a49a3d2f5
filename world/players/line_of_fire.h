// The line-of-fire test between two map pixel points over the cells' bit 11.
#pragma once

// 1 when no cell strictly between the cells of (x0, y0) and (x1, y1) blocks fire (flag
// bit 11); the end cells are never tested, so points less than a cell apart are always
// clear. A cell off the map blocks.
int line_of_fire_clear(int x0, int y0, int x1, int y1);
