// The armour family's think (tank, tank2, apc, mzenit, samo) and the command car's: both
// hold their zones or hunt with the vehicles' parameters, then react to a hit.
#include "engine/maths/random.h"
#include "units/ai/ai_patterns.h"
#include "units/ai/vehicle_ai.h"
#include "units/unit.h"
#include "units/unit_orders.h"
#include "world/descriptions/misc_desc.h"

namespace {

// Binds the armour units and the command car to the shared patterns: each think wraps the unit's
// own counters in an AI_CALL, fills the group view, runs holding or hunting by the group's mode
// and finally reacts to a hit. A failed group view ends the think before any order is given, and a
// claimed car returns before its mode is looked at.
enum : uint8_t { MODE_HOLD = 2, MODE_HUNT = 3, MODE_HOLD_FIRST = 4, MODE_ARMOUR_HOLD = 5, MODE_ARMOUR_HUNT = 6 };

AI_CALL vehicle_call(MOVING_UNIT* unit, const AI_DELAYS& delays, UNIT* const* targets, int count) {
  AI_CALL call{};
  call.unit = unit;
  call.cls = &ai_vehicle_class();
  call.delays = delays;
  call.immobile = unit->immobile != 0;
  call.targets = targets;
  call.target_count = count;
  return call;
}

}  // namespace

void armour_ai_think(ARMOUR_UNIT* unit, int phase) {
  AI_CALL call = vehicle_call(unit, {&unit->ai_state, &unit->ai_start_delay, &unit->ai_zone_delay, &unit->ai_wander_delay},
                              unit->weapon_target, 2);
  if (!ai_group_view(unit, &call.view)) return;
  const uint8_t mode = call.view.mode;
  if (mode == MODE_ARMOUR_HOLD) ai_hold_zones(call, phase);
  else if (mode == MODE_ARMOUR_HUNT) ai_hunt(call, phase);
  ai_hit_reaction(unit, unit->destination_kind);
}

void jeep_ai_place(JEEP_AI* ai) {
  ai->ai_state &= uint8_t(~1u);
  ai->ai_start_delay = uint8_t(ai_draw_wait(g_misc_desc.ai_tankwaitstartattack));
  // The zone and wander waits start at a quarter of a normal draw, so a draw of 40 starts at 10;
  // the start wait is kept whole.
  ai->ai_zone_delay = uint8_t(ai_draw_wait(g_misc_desc.ai_tankwaittozonemove) / 4);
  ai->ai_wander_delay = uint16_t(ai_draw_wait(g_misc_desc.ai_tankwaitrndmove) / 4);
}

void jeep_ai_think(TRUCK_UNIT* car, JEEP_AI* ai, UNIT* const* targets, int target_count, int phase) {
  AI_CALL call =
      vehicle_call(car, {&ai->ai_state, &ai->ai_start_delay, &ai->ai_zone_delay, &ai->ai_wander_delay}, targets, target_count);
  if (!ai_group_view(car, &call.view)) return;
  if (car->ai_flags & AIF_CLAIMED) {
    // A soldier is coming aboard: a driving car stops for it.
    const uint8_t a = car->action;
    // Picking up and towing are allowed to finish. The return below also skips the hit reaction
    // while the claim lasts.
    if (a != ACTION_STAND && a != ACTION_PICK_UP && a != ACTION_TOW) car->clear_orders();
    return;
  }
  const uint8_t mode = call.view.mode;
  // Doubling the first zone confines the pair tests to it; this changes the local view, not the
  // group.
  if (mode == MODE_HOLD_FIRST) call.view.zones.b = call.view.zones.a;
  if (mode == MODE_HOLD || mode == MODE_HOLD_FIRST) ai_hold_zones(call, phase);
  else if (mode == MODE_HUNT) ai_hunt(call, phase);
  ai_hit_reaction(car, car->destination_kind);
}
