// Stand-ins until the mines are built: no mine goes off.
#include "world/map/mines.h"

void mine_check_entry(int, int, UNIT*) {}

int mine_check_impact(int, int, SHOT_RECORD*) { return -1; }

int load_mines_desc() { return 1; }

void add_mine_mark(int, int, int, int) {}
