// The mobile anti-aircraft vehicle: before each ground action it looks for an enemy plane
// in reach of its anti-aircraft weapon and, while it has one, shoots at it with a lead on
// the plane's motion; the ground actions then give way. Its four barrels flash in turn.
#include "units/classes/armour/armour_units.h"
#include "units/classes/armour/mzenit_lead.h"
#include "units/combat/combat.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "units/unit_records.h"
#include "units/unit_services.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/descriptions/units/weapon_record.h"
#include "world/effects/effect_pools.h"

namespace {
WEAPON_RECORD make_empty_weapon() {
  WEAPON_RECORD w;
  init_weapon_record(&w);
  return w;
}
const WEAPON_RECORD g_no_weapon = make_empty_weapon();

constexpr int32_t AIR_EXTRA_RANGE = 256;

int orders_wait(const UNIT* unit) { return unit_orders_waiting(&unit->orders) > 0 ? 1 : 0; }

// The barrel whose flash is lowest (the first of equal ones) flashes.
void flash_lowest_barrel(MZENIT_UNIT* unit) {
  uint8_t* barrels[4] = {&unit->flash_timers[0], &unit->flash_timers[1], &unit->barrel_flash[0], &unit->barrel_flash[1]};
  uint8_t* lowest = barrels[0];
  for (uint8_t* b : barrels)
    if (*b < *lowest) lowest = b;
  *lowest = FLASH_TICKS;
}

// The plane's position truncated, the lead from the shot's flight time, then the aim; the
// turret turns to it first, and only a turret on the lead fires.
void aim_and_fire_at(MZENIT_UNIT* unit, const PLANE* plane, const WEAPON_RECORD* weapon) {
  const int32_t speed = experience_scaled(weapon->speed, unit->experience);
  int32_t x = 0, y = 0;
  mzenit_lead_point(plane, unit->pixel_x(), unit->pixel_y(), speed, &x, &y);
  weapon_aim_at_air(0, unit->experience, x, y, weapon);
  const CURRENT_SHOT& s = g_current_shot;
  if (s.direction != unit->turret_facing) {
    unit->turret_wanted = uint8_t(s.direction & 31);
    return;
  }
  if ((s.flags & SHOT_MAY_FIRE) && unit->weapon_burst[0].timer < 1 && weapon_fire(&unit->weapon_burst[0]))
    flash_lowest_barrel(unit);
}

const WEAPON_RECORD* mzenit_air_weapon(const UNIT* unit) {
  const UNIT_DESC* d = unit->description;
  return d && (d->flags & MZENIT_DESC_CLASS_BIT) ? &static_cast<const MZENIT_DESC*>(d)->air_weapon : &g_no_weapon;
}

// Holding fire, without anti-aircraft ammunition (or a weapon that makes no shot) or
// without a plane in reach it is not engaged and acts as a tank.
bool mzenit_engaged(MZENIT_UNIT* unit) {
  const WEAPON_RECORD* weapon = mzenit_air_weapon(unit);
  if ((unit->flags & UF_HOLD_FIRE) || !weapon->shot ||
      int32_t(unit->ammunition[weapon->ammo_counter & 1]) < weapon->ammo_per_shot) {
    unit->air_engaged = 0;
    return false;
  }
  weapon_choose_air_target(&unit->air_rescan_timer, unit, experience_scaled(weapon->dead_zone, unit->experience),
                           experience_scaled(weapon->range, unit->experience), &unit->air_target, AIR_EXTRA_RANGE);
  if (!unit->air_target) {
    unit->air_engaged = 0;
    return false;
  }
  unit->air_engaged = 1;
  aim_and_fire_at(unit, unit->air_target, weapon);
  return true;
}
}  // namespace

int MZENIT_UNIT::act_stand() { return mzenit_engaged(this) ? 1 : TURRET_UNIT::act_stand(); }
int MZENIT_UNIT::act_move() { return mzenit_engaged(this) ? unit_move_finished(this) : TURRET_UNIT::act_move(); }

int MZENIT_UNIT::act_attack_move() {
  if (!mzenit_engaged(this)) return TURRET_UNIT::act_attack_move();
  unit_clear_destination(this);
  return 0;
}

int MZENIT_UNIT::act_retaliate() {
  if (!mzenit_engaged(this)) return TURRET_UNIT::act_retaliate();
  unit_clear_destination(this);
  return orders_wait(this);
}

int MZENIT_UNIT::act_advance() {
  if (!mzenit_engaged(this)) return TURRET_UNIT::act_advance();
  unit_clear_destination(this);
  return orders_wait(this);
}

void MZENIT_UNIT::halt() {
  air_rescan_timer = 0;
  air_target = nullptr;
  TURRET_UNIT::halt();
}

int MZENIT_UNIT::place(const PLACEMENT_RECORD* record) {
  TURRET_UNIT::place(record);
  air_target = nullptr;
  air_engaged = 0;
  barrel_flash[0] = barrel_flash[1] = 0;
  uint8_t delay = 0;
  unit_random_facing(&delay);
  air_rescan_timer = delay;
  return 1;
}

void MZENIT_UNIT::tick_alive() {
  if (air_rescan_timer) --air_rescan_timer;
  for (uint8_t& f : barrel_flash)
    if (f) --f;
  TURRET_UNIT::tick_alive();
}

void MZENIT_UNIT::on_killed(int death_flags, int killer) {
  barrel_flash[0] = barrel_flash[1] = 0;
  TURRET_UNIT::on_killed(death_flags, killer);
}

void MZENIT_UNIT::on_plane_removed(void* plane) {
  if (plane && plane == air_target) {
    air_target = nullptr;
    air_rescan_timer = 0;
  }
}

int MZENIT_UNIT::weapon_for_target(SHOT_RECORD* shot) {
  const WEAPON_RECORD* weapon = mzenit_air_weapon(this);
  if (weapon->shot && weapon->shot == shot->description) return weapon_aim_shot(this, shot, weapon, 0);
  return TURRET_UNIT::weapon_for_target(shot);
}

// Every weapon fires with weapon 0's burst state; a shot lights the lowest barrel.
int MZENIT_UNIT::fire_weapon(int) {
  if (!weapon_fire(&weapon_burst[0])) return 0;
  flash_lowest_barrel(this);
  return 1;
}
