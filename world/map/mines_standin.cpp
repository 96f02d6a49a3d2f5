// Stand-ins until the mines are built: no mine goes off on entry or impact; a mine set
// off by a planning vehicle is taken away without its shot.
#include "world/map/mines.h"

#include "world/map/map_state.h"

void mine_check_entry(int, int, UNIT*) {}

int mine_check_impact(int, int, SHOT_RECORD*) { return -1; }

void explode_mine(int x, int y, int, int) {
  if (map_cell_on_map(x, y)) g_map.flags[map_cell_index(x, y)] &= ~uint32_t(CELL_MINE);
}

int load_mines_desc() { return 1; }

void add_mine_mark(int, int, int, int) {}
