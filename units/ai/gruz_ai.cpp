// The engineer truck's think: it holds its fire, serves units, repairs the bridges and
// builds the pontoons of its work zone (the group's second zone) from its home (the first).
#include "engine/maths/random.h"
#include "units/ai/ai_patterns.h"
#include "units/ai/van_engineer_links.h"
#include "units/ai/vehicle_ai.h"
#include "units/unit.h"
#include "units/unit_orders.h"
#include "world/descriptions/misc_desc.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/land/buildings/building_queries.h"
#include "world/map/map_state.h"
#include "world/map/mission_points.h"

namespace {

// Plans an engineer truck's work around two zones: it works in the second and waits in the first.
// Phase 3 looks for a unit to serve, phase 6 either starts work from home or heads back there, and
// phase 7 wanders at home or repairs a bridge on the spot. The scan counter links the phases,
// since work at the points starts only while it reads 1. Service, and repair or building the group
// still permits, end the think early.
constexpr uint8_t MODE_ENGINEER = 9;
constexpr int kPontoonKind = 2;

const AI_CLASS& truck_class() {
  static const AI_CLASS cls{0,
                            0,
                            ORDER_MOVE,
                            ACTION_MOVE,
                            0,
                            AI_PICK_PASSABLE,
                            AI_PICK_PASSABLE_MORE,
                            nullptr,
                            &g_misc_desc.truck_waits[1],
                            &g_misc_desc.truck_waits[2]};
  return cls;
}

// Takes bits 16 to 18 of the cell's flags, so 0x50000 gives 5. A cell off the map gives 0, which
// callers read as no crossing.
int crossing_code(int x, int y) { return map_cell_on_map(x, y) ? int(g_map.flags[map_cell_index(x, y)] >> 16 & 7) : 0; }

int has_building(int x, int y) { return map_cell_on_map(x, y) && g_map.buildings[map_cell_index(x, y)] != 0; }

int32_t pontoon_cost(const UNIT* truck) {
  const auto* d = dynamic_cast<const GRUZ_DESC*>(truck->description);
  // For a truck of another description the prohibitive cost keeps building switched off.
  return d ? d->build_cost[kPontoonKind] : INT32_MAX;
}

// At most one order: to the first point of the work zone whose bridge needs repair, or a
// pontoon at the first crossing where building applies.
void work_at_points(TRUCK_UNIT* truck, const AI_GROUP_VIEW& view) {
  const bool repair = view.flags & AIG_REPAIR_BRIDGES;
  const bool build = (view.flags & AIG_BUILD) && int32_t(truck->ammunition[1]) >= pontoon_cost(truck);
  if (!repair && !build) return;
  // The zone functions take a pair, so the same zone fills both halves; head_home and
  // engineer_work do likewise for the home zone.
  const ZONE_PAIR work{view.zones.b, view.zones.b};
  // Starts from -1 and resumes after the last index; a negative result ends the walk.
  for (int i = next_mission_point_in_zones(work, -1); i >= 0; i = next_mission_point_in_zones(work, i)) {
    const int x = g_mission_points[i].x, y = g_mission_points[i].y;
    if (repair && needs_repair_at_cell(x, y)) {
      truck->clear_orders();
      unit_push_order_xy(&truck->orders, ORDER_MOVE, int16_t(x), int16_t(y));
      return;
    }
    int32_t sx = 0, sy = 0;
    // The draw is made only for a crossing while building is possible, so reordering these tests
    // changes how often the random generator steps. Bit 16 must be 0, which passes over about half
    // the crossings and varies the site between attempts.
    if (build && crossing_code(x, y) && !(random_sync_step() >> 16 & 1) && gruz_pontoon_site(truck, x, y, &sx, &sy)) {
      truck->clear_orders();
      unit_push_order_xy(&truck->orders, uint8_t(ORDER_BUILD + kPontoonKind), int16_t(sx), int16_t(sy));
      return;
    }
  }
}

// Phase 6 away from home: a move that leads nowhere useful is given up; a standing truck
// goes home while the return condition holds.
void head_home(const AI_CALL& call, GRUZ_AI* ai) {
  UNIT* truck = call.unit;
  if (!ai_delay_due(&ai->ai_zone_delay, *call.cls->zone_wait)) return;
  const ZONE_PAIR home{call.view.zones.a, call.view.zones.a};
  const int go = zone_pair_has_units(home, int(call.view.flags), truck->owner, 2, 4);
  if (truck->action == ACTION_MOVE) {
    // A move aimed at a unit has no destination cell to judge and goes on.
    if (truck->action_arg.unit()) return;
    const int x = truck->action_arg.x(), y = truck->action_arg.y();
    const bool to_work = ai_cell_in_zones(x, y, ZONE_PAIR{call.view.zones.b, call.view.zones.b});
    const bool to_home = ai_cell_in_zones(x, y, home);
    // Three moves are cancelled: to a work cell without a building, to a cell in neither zone, and
    // homeward once the return condition no longer holds. The truck then stands, and a later due
    // pass may send it home.
    if ((to_work && !has_building(x, y)) || (!to_work && !to_home) || (to_home && !go)) truck->clear_orders();
    return;
  }
  int x = 0, y = 0;
  if (go && ai_pick_zone_cell(call, AI_PICK_PASSABLE, home, &x, &y)) {
    truck->clear_orders();
    unit_push_order_xy(&truck->orders, ORDER_MOVE, int16_t(x), int16_t(y));
  }
}

void engineer_work(TRUCK_UNIT* truck, GRUZ_AI* ai, const AI_CALL& call, int phase) {
  const AI_GROUP_VIEW& view = call.view;
  if (phase == 3 && ai_delay_due(&ai->ai_scan_delay, g_misc_desc.truck_waits[0])) {
    // With AIG_ESCORT the picker receives the group's zones; otherwise it gets null.
    if (UNIT* unit = gruz_pick_serve_unit(truck, (view.flags & AIG_ESCORT) ? &view.zones : nullptr)) {
      if (truck->action != ACTION_STAND) truck->clear_orders();
      unit_push_order_unit(&truck->orders, ORDER_SERVE_UNIT, unit);
    }
  }
  const ZONE_PAIR home{view.zones.a, view.zones.a};
  if (ai_in_zones(truck, home)) {
    // Work waits for the phase 3 scan counter to read 1, so the points are not searched in every
    // phase 6.
    if (phase == 6 && ai->ai_scan_delay == 1) work_at_points(truck, view);
    if (phase == 7 && (view.flags & AIG_WANDER) && ai_delay_due(&ai->ai_wander_delay, *call.cls->wander_wait)) {
      int x = 0, y = 0;
      if (ai_pick_zone_cell(call, AI_PICK_PASSABLE_MORE, home, &x, &y))
        unit_push_order_xy(&truck->orders, ORDER_MOVE, int16_t(x), int16_t(y));
    }
    return;
  }
  // Checked away from home, on the truck's own cell: work_at_points only sends it to the bridge,
  // and the repair order follows here.
  if (phase == 7 && (view.flags & AIG_REPAIR_BRIDGES) && truck->can_repair_bridge(truck->cell_x, truck->cell_y)) {
    truck->clear_orders();
    unit_push_order_xy(&truck->orders, ORDER_REPAIR_BRIDGE, truck->cell_x, truck->cell_y);
  }
  if (phase == 6) head_home(call, ai);
}

}  // namespace

// Replaces the whole record, so all its counters start afresh.
void gruz_ai_place(GRUZ_AI* ai) { *ai = GRUZ_AI{}; }

void gruz_ai_think(TRUCK_UNIT* truck, GRUZ_AI* ai, int phase) {
  if (truck->immobile) return;
  AI_CALL call{};
  call.unit = truck;
  call.cls = &truck_class();
  call.delays = {nullptr, nullptr, &ai->ai_zone_delay, &ai->ai_wander_delay};
  if (!ai_group_view(truck, &call.view)) return;
  // Set again on each think that finds a group, before the busy actions can return.
  truck->flags |= UF_HOLD_FIRE;
  switch (truck->action) {
    case ACTION_SERVE_UNIT: return;
    case ACTION_REPAIR_BRIDGE:
      // Work goes on while the group's flag allows it. If the flag is withdrawn, the order is
      // cancelled and the think continues as for an idle truck.
      if (call.view.flags & AIG_REPAIR_BRIDGES) return;
      truck->clear_orders();
      break;
    case ACTION_BUILD:
      if (call.view.flags & AIG_BUILD) return;
      truck->clear_orders();
      break;
    default: break;
  }
  if (call.view.mode == MODE_ENGINEER) engineer_work(truck, ai, call, phase);
  ai_hit_reaction(truck, truck->destination_kind);
}
