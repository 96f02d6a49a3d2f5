// The soldier's mine work (laying, the search and collection) and its cover and scatter
// moves, with the orders that start them.
#include "units/classes/soldiers/guner_unit.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_occupancy.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "world/map/map_state.h"
#include "world/map/mines.h"
#include "world/map/zones.h"
#include "world/players/players.h"

namespace {
// A cell off the map reads as no flags, so the mine searches may probe past the edge without a
// check of their own.
uint32_t cell_flags(int x, int y) { return map_cell_on_map(x, y) ? g_map.flags[map_cell_index(x, y)] : 0; }
bool has_mine(int x, int y) { return (cell_flags(x, y) & CELL_MINE) != 0; }

// One bit per side, 0 .. 3. A unit of nobody gets 0, so it knows of no mine.
uint32_t side_bit(const UNIT* u) { return u->owner < UNIT_OWNER_NOBODY ? 1u << (g_players[u->owner].side & 3) : 0; }
bool known_mine(const UNIT* u, int x, int y) {
  const uint32_t f = cell_flags(x, y);
  return (f & CELL_MINE) && (f >> CELL_MINE_KNOWN_SHIFT & side_bit(u));
}

int32_t mine_stock(const GUNER_UNIT* s) { return guner_desc_of(s)->mine_stock; }

// A work time computed wide and kept to the timer's range.
int16_t saturated_timer(int64_t ticks) { return int16_t(ticks < 0 ? 0 : ticks > INT16_MAX ? INT16_MAX : ticks); }

// Cells are 32 pixels wide, so cell 3 has its centre at 3 * 32 + 16 = 112.
void face_cell_centre(GUNER_UNIT* s) { soldier_face_point(s, s->cell_x * 32 + 16, s->cell_y * 32 + 16); }
}  // namespace

// The arguments are ignored: the answer is for the cell the soldier stands in, 2 for yes and 0 for
// no.
int GUNER_UNIT::can_lay_mine(int, int) {
  if (int32_t(ammunition[1]) < mine_stock(this)) return 0;
  return has_mine(cell_x, cell_y) ? 0 : 2;
}

int GUNER_UNIT::can_collect_mines(int, int) { return 2; }

int GUNER_UNIT::order_lay_mine(const ORDER_ENTRY*) {
  if (has_mine(cell_x, cell_y) || !can_lay_mine(cell_x, cell_y)) return 0;
  action = ACTION_LAY_MINE;
  work_timer = saturated_timer(soldier_scaled(this, guner_desc_of(this)->lay_mine_time));
  face_cell_centre(this);
  return 1;
}

int GUNER_UNIT::act_lay_mine() {
  // Tested again on every call, since the cell or the stock may have changed while the timer ran;
  // the order then ends without laying.
  if (has_mine(cell_x, cell_y) || int32_t(ammunition[1]) < mine_stock(this)) return 1;
  if (work_timer > 0) return 0;
  // The stock is charged only when the mine was really laid; the order ends either way.
  if (lay_mine(cell_x, cell_y, side_bit(this))) {
    const int64_t left = int64_t(ammunition[1]) - mine_stock(this);
    ammunition[1] = uint16_t(left < 0 ? 0 : left);
  }
  return 1;
}

int GUNER_UNIT::order_collect_mines(const ORDER_ENTRY*) {
  action = ACTION_COLLECT_MINES;
  action_arg.set_xy(cell_x, cell_y);
  // The target serves as the phase marker of act_collect_mines: the soldier itself means
  // searching, null means lifting the mine underfoot.
  target = this;
  // The first wait grows by ten ticks for each unit of ammunition carried: 5 of them add 50.
  work_timer = saturated_timer(int64_t(soldier_scaled(this, guner_desc_of(this)->get_mine_time)) +
                               int64_t(10) * ammunition[1]);
  return 1;
}

int GUNER_UNIT::act_collect_mines() {
  if (work_timer > 0 || anim == SOLDIER_RUN) return 0;
  const int32_t get_time = soldier_scaled(this, guner_desc_of(this)->get_mine_time);
  if (target != this) {
    // The mine may have gone during the wait, so it is looked up again; without it nothing is
    // gained and the search resumes.
    if (known_mine(this, cell_x, cell_y)) {
      const uint32_t knew = (cell_flags(cell_x, cell_y) >> CELL_MINE_KNOWN_SHIFT) & 0xF;
      remove_mine(cell_x, cell_y, knew);
      const int64_t stock = int64_t(ammunition[1]) + mine_stock(this);
      const int32_t most = description->ammo2 < 0 ? 0 : description->ammo2;
      // The gain is capped at the kind's ammo2: 4 held plus 2 lifted with a limit of 5 leaves 5.
      // The second cap keeps the value within 16 bits.
      ammunition[1] = uint16_t(stock > most ? (most > 65535 ? 65535 : most) : stock);
      work_timer = saturated_timer(get_time);
    }
    target = this;
    return 0;
  }
  reveal_mines_around(cell_x, cell_y, owner);
  if (known_mine(this, cell_x, cell_y)) {
    face_cell_centre(this);
    work_timer = saturated_timer(get_time);
    target = nullptr;
    return 0;
  }
  // Looks one cell, then two cells out in the eight directions around the starting cell, not the
  // present one, so the search does not drift away. Cells off these lines, such as two across and
  // one down, are not looked at.
  for (int reach = 1; reach <= 2; ++reach)
    for (int d = 0; d < 8; ++d) {
      const int x = action_arg.x() + MOVE_DX[d] * reach, y = action_arg.y() + MOVE_DY[d] * reach;
      if (!known_mine(this, x, y)) continue;
      soldier_set_destination_point(this, DESTINATION_CELL, int16_t(x), int16_t(y));
      return 0;
    }
  // Nothing left to lift: the soldier is sent back to where it began and the order ends without
  // waiting for the walk.
  soldier_set_destination_point(this, DESTINATION_CELL, action_arg.x(), action_arg.y());
  return 1;
}

int GUNER_UNIT::order_take_cover(const ORDER_ENTRY*) {
  action = ACTION_TAKE_COVER;
  action_arg.set_xy(cell_x, cell_y);
  return 1;
}

int GUNER_UNIT::act_take_cover() {
  // Each finished walk is followed by a new search from the cell reached. The order ends when the
  // search finds nothing or names the soldier's own cell; otherwise the next leg begins.
  if (!act_advance()) return 0;
  int32_t x = 0, y = 0;
  // The soldier's own mark must not hide its own cell's free quarter.
  spot_unmark(&spot);
  const int found = find_nearest_blocking_cell(cell_x, cell_y, 3, &x, &y);
  // Must come before the return below, or the soldier would stand in its cell unmarked.
  spot_mark(&spot);
  if (!found || (x == cell_x && y == cell_y)) return 1;
  action_arg.set_xy(int16_t(x), int16_t(y));
  return 0;
}

int GUNER_UNIT::order_scatter(const ORDER_ENTRY*) {
  action = ACTION_SCATTER;
  int x = cell_x, y = cell_y;
  pick_cell_near(cell_x, cell_y, 2, 0, &x, &y);
  action_arg.set_xy(int16_t(x), int16_t(y));
  return 1;
}

// Walks as an advance does, so a scattering soldier still shoots at targets on the way.
int GUNER_UNIT::act_scatter() { return act_advance(); }
