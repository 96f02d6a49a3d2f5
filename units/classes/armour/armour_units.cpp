// The armour family (tank, tank2, mzenit, samo, apc): the description values its bodies
// read, the armour and turret placement, the slots that follow the weapons' targets
// (death, supply, removed units, the leaving shot) and the carrier's passenger places.
#include "units/classes/armour/armour_units.h"

#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "units/ai/vehicle_ai.h"
#include "units/combat/combat.h"
#include "units/unit_movement.h"
#include "units/unit_services.h"
#include "world/descriptions/misc_desc.h"
#include "world/descriptions/shot_desc.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/descriptions/units/weapon_record.h"
#include "world/effects/effect_pools.h"

namespace {
// minimum + (15-bit synchronised value x spread >> 15), in 64 bits: the fields keep their
// low bits of what the misc file's values give.
int64_t ai_wait(const AI_WAIT& wait) {
  // With minimum 100, spread 50 and a drawn 16384 the result is 100 + 25 = 125. The largest draw,
  // 32767, adds 49, so a positive spread is never fully reached. Each call uses up one
  // synchronised value, so adding or reordering calls changes what later code draws.
  return int64_t(wait.minimum) + ((int64_t((random_sync_step() >> 16) & 0x7FFF) * wait.spread) >> 15);
}

WEAPON_RECORD make_empty_weapon() {
  WEAPON_RECORD w;
  init_weapon_record(&w);
  return w;
}
// Lets armour_weapon return a record in every case, so its callers read range, shot and ammunition
// without a null test.
const WEAPON_RECORD g_no_weapon = make_empty_weapon();

// Clamps where a plain cast would wrap: 300 becomes 255 and -5 becomes 0.
uint8_t byte_of(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

const TANK_DESC* tank_desc(const UNIT* unit) {
  // The class bit is tested before the cast, because only a description that carries it may be
  // read as a TANK_DESC.
  return unit->description && (unit->description->flags & TANK_DESC_CLASS_BIT)
             ? static_cast<const TANK_DESC*>(unit->description)
             : nullptr;
}

}  // namespace

void armour_drop_target(ARMOUR_UNIT* unit, const UNIT* other) {
  // Both weapons are checked, since they often share one target. The zeroed timer makes the scan
  // start again at once instead of leaving the weapon idle.
  for (UNIT*& t : unit->weapon_target)
    if (t == other) {
      t = nullptr;
      unit->rescan_timer = 0;
    }
}

const WEAPON_RECORD* armour_weapon(const UNIT* unit, int w) {
  const WEAPON_RECORD* weapon = unit_desc_weapon(unit->description, w);
  return weapon ? weapon : &g_no_weapon;
}

int32_t armour_range(const UNIT* unit, int w) { return experience_scaled(armour_weapon(unit, w)->range, unit->experience); }
int32_t armour_dead_zone(const UNIT* unit, int w) {
  return experience_scaled(armour_weapon(unit, w)->dead_zone, unit->experience);
}

int armour_has_ammo(const UNIT* unit, int w) {
  // The mask keeps the index inside the two ammunition counters whatever the record holds.
  const WEAPON_RECORD* weapon = armour_weapon(unit, w);
  return int32_t(unit->ammunition[weapon->ammo_counter & 1]) >= weapon->ammo_per_shot;
}

int vehicle_has_ammo(const UNIT* unit) { return armour_has_ammo(unit, 0) || armour_has_ammo(unit, 1); }

// A weapon without a shot needs no line, and the test also guards the read of its check_value.
int armour_needs_line(const WEAPON_RECORD* weapon) { return weapon->shot && weapon->shot->check_value != 0; }

uint8_t armour_turret_delay(const UNIT* unit) {
  const TANK_DESC* d = tank_desc(unit);
  return d ? byte_of(d->gun_turn_delay) : 0;
}

uint8_t armour_turret_shot_hold(const UNIT* unit) {
  const TANK_DESC* d = tank_desc(unit);
  return d ? byte_of(d->gun_shot_wait) : 0;
}

int32_t armour_alarm_range(const UNIT* unit) { return experience_scaled(unit->description->alarm_range, unit->experience); }

int32_t armour_cell_distance(const UNIT* unit, int32_t x, int32_t y) {
  // The differences are taken in 64 bits so that extreme coordinates cannot overflow, and the
  // result is capped at INT32_MAX.
  const int64_t d = math_octagonal(int64_t(x) - unit->cell_x, int64_t(y) - unit->cell_y);
  return int32_t(d > INT32_MAX ? INT32_MAX : d);
}

int ARMOUR_UNIT::place(const PLACEMENT_RECORD* record) {
  MOVING_UNIT::place(record);
  // A random start from 0 to 31 keeps units placed together from all scanning in the same tick.
  rescan_timer = uint16_t((random_sync_step() >> 16) & 31);
  for (int w = 0; w < 2; ++w) {
    const int64_t reload = experience_scaled(armour_weapon(this, w)->reload_time, experience);
    // Each weapon starts at a random point of its reload: a reload of 200 and a drawn 512 give 512
    // * 200 >> 10 = 100. The result is held to the 16-bit range of the timer.
    const int64_t phase = (int64_t((random_sync_step() >> 16) & 0x3FF) * reload) >> 10;
    weapon_burst[w].timer = int16_t(phase > INT16_MAX ? INT16_MAX : phase < INT16_MIN ? INT16_MIN : phase);
    weapon_burst[w].shots = 0;
    weapon_target[w] = nullptr;
  }
  // Clears bit 0 alone; the other bits of ai_state survive placement.
  ai_state &= uint8_t(~1u);
  ai_start_delay = uint8_t(ai_wait(g_misc_desc.ai_tankwaitstartattack));
  // The division comes before the cast, which keeps the low byte: a wait of 1200 gives 300, stored
  // as 44.
  ai_zone_delay = uint8_t(ai_wait(g_misc_desc.ai_tankwaittozonemove) / 4);
  ai_wander_delay = uint16_t(ai_wait(g_misc_desc.ai_tankwaitrndmove) / 4);
  return 1;
}

void ARMOUR_UNIT::ai_think(int phase) { armour_ai_think(this, phase); }

int TURRET_UNIT::place(const PLACEMENT_RECORD* record) {
  ARMOUR_UNIT::place(record);
  // The turret starts on the record's direction and then follows the hull until a target gives it
  // another.
  turret_facing = uint8_t(record->direction & 31);
  turret_wanted = TURRET_FOLLOWS_HULL;
  turret_hold = 0;
  flash_timers[0] = flash_timers[1] = 0;
  reset_screen_record(&screen);
  return 1;
}

void TURRET_UNIT::on_killed(int death_flags, int killer) {
  flash_timers[0] = flash_timers[1] = 0;
  MOVING_UNIT::on_killed(death_flags, killer);
}

// Busy while either weapon is still reloading.
int armour_supply_needs(ARMOUR_UNIT* unit, UNIT* supplier, int32_t* need) {
  // The base body is named explicitly: a virtual call would return to TURRET_UNIT::supply_needs
  // and from there to this function without end. Its answer 3 becomes 2 while a burst timer is at
  // 2 or more.
  const int answer = unit->UNIT::supply_needs(supplier, need);
  const WEAPON_BURST* b = unit->weapon_burst;
  return answer == 3 && (b[0].timer >= 2 || b[1].timer >= 2) ? 2 : answer;
}

int armour_weapon_for_target(ARMOUR_UNIT* unit, SHOT_RECORD* shot) {
  for (int w = 0; w < 2; ++w) {
    const WEAPON_RECORD* weapon = armour_weapon(unit, w);
    // The weapon is recognised by its shot description. If both weapons make the same shot, weapon
    // 0 aims it; the test for a shot keeps an empty weapon from matching.
    if (weapon->shot && weapon->shot == shot->description) return weapon_aim_shot(unit, shot, weapon, 0);
  }
  return 0;
}

int TURRET_UNIT::supply_needs(UNIT* supplier, int32_t* need) { return armour_supply_needs(this, supplier, need); }

void TURRET_UNIT::on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) {
  // A unit that changes owner may no longer be an enemy, so both weapons let go of it before the
  // base handles the change.
  armour_drop_target(this, other);
  UNIT::on_unit_transferred(other, player, new_id);
}

void TURRET_UNIT::on_unit_removed(UNIT* other) {
  // The pointers are dropped here so that no weapon keeps aiming at a unit that has left.
  armour_drop_target(this, other);
  LARGE_UNIT::on_unit_removed(other);
}

// A shot of neither weapon is dropped.
int TURRET_UNIT::weapon_for_target(SHOT_RECORD* shot) { return armour_weapon_for_target(this, shot); }

// The family's own bodies of slots 156 to 161: every class of the family has its own, so
// these only answer for an armour object that is none of them.
int ARMOUR_UNIT::aim_at_point(int, int) { return 0; }
int ARMOUR_UNIT::aim_at_target(int) { return 0; }
int ARMOUR_UNIT::fire_weapon(int) { return 0; }
// 2 is the answer that ends a pursuit: armour_act_attack_unit then clears the destination and
// finishes.
int ARMOUR_UNIT::pursue_target() { return 2; }
int ARMOUR_UNIT::pursue_step() { return 2; }
void ARMOUR_UNIT::choose_targets(int, int, int) {}

