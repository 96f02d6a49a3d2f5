// The planner context and the movers' step tests as plain functions.
#include "units/pathfind/path_context.h"

#include "units/pathfind/step_test_bodies.h"
#include "world/players/players.h"
#include "world/players/sides.h"

using namespace path_detail;

// One context shared by the searches, so one plan must finish before the next is set up. path_plan
// sets the mover, start, record and layer switch itself, but the owner's masks and the quarter bit
// must be in place before it.
PATH_CONTEXT g_path_context;

// The masks are copies, so a later change of sides or player masks shows only after another call.
void path_context_set_owner(int owner) {
  // Keeps both table lookups below in range.
  if (owner < 0 || owner >= PLAYER_RECORDS) owner = PLAYER_NEUTRAL;
  const PLAYER_RECORD& player = g_players[owner];
  g_path_context.owner = uint8_t(owner);
  // The mask of 15 confines the result to the four mine-knowledge bits: a side value of 2 sets bit
  // 21 alone.
  g_path_context.mine_sides = uint32_t(g_side_bits[owner] & 15) << CELL_MINE_KNOWN_SHIFT;
  g_path_context.occupancy_mask = player.vehicle_mask;
  g_path_context.planning_mask = player.soldier_mask;
}

void path_context_set_start(int mover, int x, int y, int quarter) {
  g_path_context.mover = uint8_t(mover);
  g_path_context.start_x = x;
  g_path_context.start_y = y;
  // Quarter 2 gives 4. The vehicle entries pass 0, which does no harm as path_plan reads this bit
  // for soldiers only.
  g_path_context.own_quarter_bit = uint8_t(1u << (quarter & 3));
}

int truck_test_plans(int x0, int y0, int x1, int y1, int d) { return step_test<PATH_MOVER_TRUCK, PLANS>(x0, y0, x1, y1, d); }
int truck_test_units(int x0, int y0, int x1, int y1, int d) { return step_test<PATH_MOVER_TRUCK, UNITS>(x0, y0, x1, y1, d); }
int tank_test_plans(int x0, int y0, int x1, int y1, int d) { return step_test<PATH_MOVER_TANK, PLANS>(x0, y0, x1, y1, d); }
int tank_test_units(int x0, int y0, int x1, int y1, int d) { return step_test<PATH_MOVER_TANK, UNITS>(x0, y0, x1, y1, d); }
int soldier_test_plans(int x0, int y0, int x1, int y1, int d) { return step_test<PATH_MOVER_SOLDIER, PLANS>(x0, y0, x1, y1, d); }
int soldier_test_units(int x0, int y0, int x1, int y1, int d) { return step_test<PATH_MOVER_SOLDIER, UNITS>(x0, y0, x1, y1, d); }

// A mover value other than tank or soldier is tested as a truck. path_plan compares this answer
// with path_test_units: a next cell closed there but open here makes the unit wait instead of
// searching again.
int path_test_plans(int x0, int y0, int x1, int y1, int d) {
  switch (g_path_context.mover) {
    case PATH_MOVER_TANK: return tank_test_plans(x0, y0, x1, y1, d);
    case PATH_MOVER_SOLDIER: return soldier_test_plans(x0, y0, x1, y1, d);
    default: return truck_test_plans(x0, y0, x1, y1, d);
  }
}

int path_test_units(int x0, int y0, int x1, int y1, int d) {
  switch (g_path_context.mover) {
    case PATH_MOVER_TANK: return tank_test_units(x0, y0, x1, y1, d);
    case PATH_MOVER_SOLDIER: return soldier_test_units(x0, y0, x1, y1, d);
    default: return truck_test_units(x0, y0, x1, y1, d);
  }
}
