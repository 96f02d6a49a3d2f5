// The planner of one path request and the movers' entries that call it: wait behind a
// unit in the way, plan anew with the planning layer, accept a path that is not much
// longer than the unobstructed one and makes progress, retry later or give up.
#pragma once
#include <cstdint>

#include "units/pathfind/path_state.h"

struct UNIT;
struct LARGE_UNIT;
struct GUNER_UNIT;

constexpr int PATH_RETRY_BUDGET = 128;
constexpr int PATH_UNIT_GOAL_STEPS = 10;   // directions kept of a path toward a unit

// Plans the record from (x0, y0) to (x1, y1) for the mover; 1 when the request is handled
// or will be asked again, 0 when it failed. The context's mover, owner and quarter are
// set by the caller.
int path_plan(PATH_STATE* record, int mover, int x0, int y0, int x1, int y1);

// The mover entries: the unit's own marks are lifted off its cell for the planning and
// written back unchanged afterwards.
int path_step_truck(LARGE_UNIT* unit, int x0, int y0, int x1, int y1);
int path_step_tank(LARGE_UNIT* unit, int x0, int y0, int x1, int y1);
int path_step_soldier(GUNER_UNIT* unit, int x0, int y0, int x1, int y1);

// The plan_path bodies: vehicles (mine, mover by engine, exhaust), guns, the soldier.
int plan_vehicle_path(LARGE_UNIT* unit, int x, int y);
int plan_gun_path(LARGE_UNIT* unit, int x, int y);
int plan_soldier_path(GUNER_UNIT* unit, int x, int y);
