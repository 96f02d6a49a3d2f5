// Crushing: enemy infantry under a vehicle's footprint dies once the crush meter has run
// past its mark.
#include "units/movement/move_geometry.h"
#include "units/movement/movement_desc.h"
#include "units/unit_movement.h"
#include "units/unit_table.h"
#include "world/map/map_state.h"
#include "world/players/sides.h"

namespace {
constexpr int kCrushGather = 64;      // units gathered from the footprint's cells
constexpr int32_t kCrushReach = 24;   // pixels
}  // namespace

void unit_crush(LARGE_UNIT* unit) {
  if (!unit->description || unit->description->whole_cell_flag()) return;
  // Larger direction values are cut to MOVE_NO_STEP so that the step tables are not read past that
  // entry.
  const int d = unit->footprint.direction < MOVE_NO_STEP ? unit->footprint.direction : MOVE_NO_STEP;
  // The footprint is the box between the unit's cell and the cell one step behind it. For a step
  // of (1, 1), cell (10, 10) gives 9 to 10 both ways, four cells.
  const int bx = unit->cell_x - MOVE_DX[d], by = unit->cell_y - MOVE_DY[d];
  const int x0 = bx < unit->cell_x ? bx : unit->cell_x, x1 = bx < unit->cell_x ? unit->cell_x : bx;
  const int y0 = by < unit->cell_y ? by : unit->cell_y, y1 = by < unit->cell_y ? unit->cell_y : by;
  // Gathered first: a death may change a cell's chain.
  UNIT_ID victims[kCrushGather];
  int count = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      if (!map_cell_on_map(x, y)) continue;
      // Once 64 units are gathered, the rest are left out of this pass.
      for (UNIT* v = unit_by_id(g_map.unit_ids[map_cell_index(x, y)]); v && count < kCrushGather; v = v->next_on_cell)
        if (v != unit) victims[count++] = v->id;
    }
  const int32_t px = unit->pixel_x(), py = unit->pixel_y();
  // An owner of 13 or more has no enemies here, so it crushes nobody.
  const uint16_t enemies = unit->owner < 13 ? g_enemy_masks[unit->owner] : 0;
  for (int i = 0; i < count; ++i) {
    // Looked up again by id, because an earlier death in this loop may have removed the unit.
    UNIT* v = unit_by_id(victims[i]);
    if (!v || !v->is_pickable() || !(enemies >> v->owner & 1)) continue;
    if (!v->description || !v->description->can_be_crushed) continue;
    int32_t vx = 0, vy = 0;
    // Sharing a cell is not enough: the victim must be less than 24 pixels from the vehicle's own
    // position.
    if (v->distance_to(px, py, &vx, &vy) >= kCrushReach) continue;
    damage_unit(v, -19999, DEATH_NO_CREW, unit->owner);
    unit->add_experience(unit_crush_experience(unit));
  }
}

void LARGE_UNIT::crush() { unit_crush(this); }

void vehicle_tick_common(LARGE_UNIT* unit, bool crushes) {
  if (unit->path.retry_delay) --unit->path.retry_delay;
  unit->tick_common();
  if (!crushes) return;
  // Starting from 0, 32 ticks bring the meter to exactly 4096, which is not yet past the mark; the
  // 33rd tick crushes and starts over.
  unit->crush_meter = uint16_t(unit->crush_meter + 128);
  if (unit->crush_meter > 4096) {
    unit->crush_meter = 0;
    unit->crush();
  }
}
