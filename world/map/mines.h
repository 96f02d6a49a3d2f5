// What the mines give the map's cell services.
#pragma once

struct SHOT_RECORD;
struct UNIT;

// A unit enters the cell: a mine there goes off.
void mine_check_entry(int x, int y, UNIT* unit);
// A shot's impact near the cell sets off its mine when the shot destroys mines and the
// cell centre lies in reach; always -1 (a mine adds no boom type).
int mine_check_impact(int x, int y, SHOT_RECORD* shot);
// A mine on the cell goes off at the target unit (0 none); the sides given saw it go and
// forget it.
void explode_mine(int x, int y, int target, int sides);

// Reads "misc\mines" (the mine shot and damage); 0 after a report.
int load_mines_desc();

// The map view's cell walk: the mark of a mine the local side believes in on the cell, at
// its view-relative top corner, as a view sprite.
void add_mine_mark(int x, int y, int view_x, int view_y);
