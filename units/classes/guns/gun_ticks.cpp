// The anti-tank and anti-aircraft guns' standing and ticks: targets in the arc, planes
// led by the shell's flight time, the barrel raised and lowered, and the crew leaving a
// gun without ammunition under fire.
#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "units/air/air.h"
#include "units/classes/guns/gun_units.h"
#include "units/combat/combat.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/descriptions/units/weapon_record.h"
#include "world/map/zones.h"

namespace {
constexpr int kArcHalfWidth = 17;
constexpr uint8_t kRaised = 4;

bool one_in_128() { return !(random_sync_step() >> 16 & 127); }


// The air target still flies in one of the wings.
bool plane_present(const PLANE* target) {
  for (WING* w = g_wings; w; w = w->next)
    for (PLANE* p = w->planes; p; p = p->next)
      if (p == target) return p->flying != 0;
  return false;
}

// Steps 1 and 2 of the anti-tank gun's standing; -1 when it went on to the recovery.
int ground_stand(ATG_UNIT* gun, const WEAPON_RECORD* w) {
  if (!gun_has_ammo(gun, w)) {
    if (gun_abandon_if_spent(gun)) return 0;
    if (one_in_128()) gun->say_default(4);
    return -1;
  }
  const int found = weapon_choose_target_in_arc(&gun->rescan_delay, gun, w, gun->facing, kArcHalfWidth,
                                                &gun->fire_target, 0x80);
  if (found && gun->work_timer == 0) gun->say_default(0);
  if (!gun->fire_target) return -1;
  const int f = gun_aim_unit(gun, gun->fire_target, w);
  gun->wanted_barrel = uint8_t(g_current_shot.direction & 31);
  if (f & SHOT_MAY_FIRE) gun_fire(gun);
  return 1;
}

void szenit_fire_air(SZENIT_UNIT* gun, const PLANE* p) {
  const WEAPON_RECORD* air = gun_air_weapon(gun);
  const int32_t px = int32_t(p->x), py = int32_t(p->y);
  const int64_t d = math_octagonal(int64_t(px) - gun->pixel_x(), int64_t(py) - gun->pixel_y());
  // A shot speed below 1 counts as 1.
  int32_t speed = experience_scaled(air->speed, gun->experience);
  if (speed < 1) speed = 1;
  const int64_t t = d / speed;
  // Where the plane will be when the shell arrives.
  const double heading = p->heading, speed_per_tick = p->speed;
  const int16_t ax = int16_t(int32_t(px + math_cos(heading) * double(t) * speed_per_tick));
  const int16_t ay = int16_t(int32_t(py + math_sin(heading) * double(t) * speed_per_tick));
  if (gun->limber != 0) return;
  weapon_aim_at_air(1, gun->experience, ax, ay, air);
  const CURRENT_SHOT& s = g_current_shot;
  if (s.direction != gun->barrel_facing) {
    gun->wanted_barrel = uint8_t(s.direction & 31);
    return;
  }
  if (!(s.flags & SHOT_MAY_FIRE) || gun->work_timer > 0) return;
  WEAPON_BURST burst{gun->work_timer, gun->burst_left};
  const SHOT_RECORD* shot = weapon_fire(&burst);
  gun->work_timer = burst.timer;
  gun->burst_left = burst.shots;
  if (shot) gun->fire_anim = FLASH_TICKS;
}
}  // namespace

bool gun_abandon_if_spent(GUN_UNIT* gun) {
  if (!gun->retaliation_target || gun->retaliation_age >= 64 || gun->retaliation_damage == 0) return false;
  if (unit_orders_waiting(&gun->orders) != 0) return false;
  int x = gun->cell_x, y = gun->cell_y;
  pick_cell_near(gun->cell_x, gun->cell_y, 2, 0, &x, &y);
  unit_push_order_xy(&gun->orders, ORDER_UNLOAD, int16_t(x), int16_t(y));
  return true;
}

int ATG_UNIT::act_stand() {
  if (gun_crew_count(this) == 0) return 1;
  if (!(flags & UF_HOLD_FIRE)) {
    const int answer = ground_stand(this, gun_weapon(this));
    if (answer >= 0) return answer;
  }
  wanted_barrel = BARREL_FOLLOWS_CARRIAGE;
  gun_recover(this);
  return 1;
}

int SZENIT_UNIT::act_stand() {
  if (gun_crew_count(this) == 0) return 1;
  if (!(flags & UF_HOLD_FIRE)) {
    const WEAPON_RECORD* air = gun_air_weapon(this);
    if (!air || !gun_has_ammo(this, air)) {
      if (one_in_128()) say_default(4);
    } else {
      weapon_choose_air_target(&air_rescan_delay, this, gun_dead_zone(this, air), gun_range(this, air), &air_target,
                               0x100);
      if (air_target) {
        if (elevation == kRaised) {
          szenit_fire_air(this, air_target);
          return 1;
        }
        gun_recover(this);   // the barrel is still rising
        return 1;
      }
    }
    if (elevation == 0) {
      const int answer = ground_stand(this, gun_weapon(this));
      if (answer >= 0) return answer;
      wanted_barrel = BARREL_FOLLOWS_CARRIAGE;
    }
  }
  gun_recover(this);
  return 1;
}

void ATG_UNIT::tick_alive() {
  gun_tick_common(this);
  if (!tractor) {
    if (rescan_delay) --rescan_delay;
    // Nobody serves it: no order of its own can be carried out.
    if (gun_crew_count(this)) unit_run_action(this);
  }
  if (!(flags & UF_DEAD)) gun_wear(this);
}

void SZENIT_UNIT::tick_alive() {
  if (air_rescan_delay) --air_rescan_delay;
  if (air_target && !plane_present(air_target)) air_target = nullptr;
  if (work_timer <= 0) {
    if (air_target) {
      if (elevation < kRaised) ++elevation;
    } else if (elevation > 0) {
      --elevation;
    }
  }
  ATG_UNIT::tick_alive();
}
