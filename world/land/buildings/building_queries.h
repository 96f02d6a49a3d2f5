// The queries on the map's building layer, dispatched to the bridge or house site there;
// building_impact and building_cell_seen are declared with the land base.
#pragma once
#include <cstdint>

#include "engine/files/sysfile.h"
#include "world/map/land_base.h"

// building_impact at a pixel point: 0 off the map (a negative point included), -1 when no
// building in use is there.
int building_impact_at(int32_t x, int32_t y, SHOT_RECORD* shot);
// 1 when the bridge on the cell needs repair; 0 otherwise.
int needs_repair_at_cell(int x, int y);
// One repair step of the bridge on the cell; 0 when none.
int repair_step_at_cell(int x, int y);
// 1 when the building on the cell is destroyed or there is none.
int building_destroyed_at_cell(int x, int y);
// Appends one map-file record per bridge site to the write-back; 0 when a write fell short.
int write_bridge_records(SYSFILE* file);
