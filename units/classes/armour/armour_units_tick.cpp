// The turreted armour's tick: the vehicles' common part, the scan and burst timers, the
// movement step, the flashes and the turret, the action, and burning; the hull turn that
// carries the turret or leaves it on its target; the slow repair and burning phases.
#include "game/game_state.h"
#include "units/classes/armour/armour_units.h"
#include "units/combat/combat.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "units/unit_table.h"
#include "world/descriptions/units/weapon_record.h"

// An interrupted burst is forgotten one shot per reloadtime + 1 ticks; between bursts
// the timer runs down to 0.
void armour_burst_tick(WEAPON_BURST* burst, int32_t reload) {
  if (burst->shots) {
    if (burst->timer <= -int64_t(reload)) {
      burst->timer = 0;
      --burst->shots;
    } else if (burst->timer > INT16_MIN) {
      --burst->timer;
    }
  } else if (burst->timer > 0) {
    --burst->timer;
  }
}

namespace {

// +1 when (W - turret) & 31 < 17, else -1.
int turret_way(int from, int to) { return ((to - from) & 31) < 17 ? 1 : -1; }

bool slow_phase(const UNIT* unit) { return (g_game.game_tick & 63) == (unit->id & 63u); }
}  // namespace

void TURRET_UNIT::tick_alive() {
  vehicle_tick_common(this, true);
  if (rescan_timer) --rescan_timer;
  for (int w = 0; w < 2; ++w)
    armour_burst_tick(&weapon_burst[w], experience_scaled(armour_weapon(this, w)->reload_time, experience));
  move_tick();
  if (flash_timers[0]) --flash_timers[0];
  if (turret_hold == 0) {
    const int wanted = turret_wanted == TURRET_FOLLOWS_HULL ? facing : turret_wanted & 31;
    if (turret_facing != wanted) {
      turret_facing = uint8_t((turret_facing + turret_way(turret_facing, wanted)) & 31);
      turret_hold = armour_turret_delay(this);
    }
  } else {
    --turret_hold;
  }
  if (flash_timers[1]) --flash_timers[1];
  unit_run_action(this);
  if (!(flags & UF_DEAD)) armour_burn(this);
}

// The turret turns with the hull while it follows it or the hull goes its way; otherwise
// it keeps its map facing and waits a step.
int TURRET_UNIT::turn_step() {
  const int s = unit_turn_step_if_able(this);
  if (s == 0) return 0;
  if (turret_wanted == TURRET_FOLLOWS_HULL ||
      (turret_facing != turret_wanted && s == turret_way(turret_facing, turret_wanted))) {
    turret_facing = uint8_t((turret_facing + s) & 31);
  } else {
    const uint8_t delay = armour_turret_delay(this);
    if (delay > turret_hold) turret_hold = delay;
  }
  return s;
}

void armour_self_repair(UNIT* unit) {
  const int32_t maximum = unit->description->health;
  if (slow_phase(unit) && unit->health >= maximum / 4 && unit->health < maximum - maximum / 4)
    damage_unit(unit, 1, 0, UNIT_OWNER_NOBODY);
}

void armour_burn(UNIT* unit) {
  if (slow_phase(unit) && unit->health > 0 && unit->health < unit->description->health / 4)
    damage_unit(unit, -1, 0, UNIT_OWNER_NOBODY);
}
