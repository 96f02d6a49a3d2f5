// The guns' weapons: aim checks with the barrel, firing, the attack actions, the muzzle
// points, the leaving of a waiting shot, and the anti-tank and anti-aircraft guns' answers
// to the command questions.
#include "controls/commands/command_dispatch.h"
#include "engine/maths/random.h"
#include "units/classes/guns/gun_units.h"
#include "units/combat/combat.h"
#include "units/unit_orders.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/descriptions/units/weapon_record.h"
#include "world/effects/effect_pools.h"

namespace {
// The barrel must face the aim; a loading or limbered gun never fires.
int barrel_check(GUN_UNIT* gun) {
  // The check works on the shared g_current_shot, so it must directly follow the weapon_aim call
  // whose result it corrects. The direction stays there for the attack actions to turn the barrel
  // by.
  CURRENT_SHOT& s = g_current_shot;
  const bool aligned = gun->barrel_facing == s.direction;
  if (!aligned) s.flags |= SHOT_NOT_ALIGNED;
  // SHOT_MAY_FIRE is only taken away here, never granted. Facing must match exactly, the timer
  // must be below 1 and the limber fully at 0.
  if (!aligned || gun->work_timer >= 1 || gun->limber != 0) s.flags &= uint8_t(~SHOT_MAY_FIRE);
  return s.flags;
}

// Any of these flags ends an attack. A barrel out of line or a running reload is not among them,
// so the action then waits and tries again.
constexpr uint8_t kAttackOver = SHOT_TOO_CLOSE | SHOT_OUT_OF_REACH | SHOT_NO_AMMO;

bool within(int64_t d, const GUN_UNIT* gun, const WEAPON_RECORD* w) {
  // Both ends count as inside, so a target exactly at the dead zone or exactly at the range can be
  // hit.
  return d >= gun_dead_zone(gun, w) && d <= gun_range(gun, w);
}

int64_t unit_distance(GUN_UNIT* gun, UNIT* other) {
  int32_t x = 0, y = 0;
  // The distance is asked of the other unit, from the gun's point; the point written to x and y is
  // not needed here.
  return other->distance_to(gun->pixel_x(), gun->pixel_y(), &x, &y);
}
}  // namespace

int gun_aim_unit(GUN_UNIT* gun, UNIT* target, const WEAPON_RECORD* weapon) {
  weapon_aim_at_unit(0, gun->experience, target, weapon);
  const int f = barrel_check(gun);
  // The out-of-ammunition line is spoken in about one aim of 16. The random step is drawn only
  // when the flag is set, because the flag is tested first. Aiming at a point has no such draw and
  // speaks each time.
  if ((f & SHOT_NO_AMMO) && !(random_sync_step() >> 16 & 15)) gun->say_default(4);
  return f;
}

int gun_aim_point(GUN_UNIT* gun, int x, int y, const WEAPON_RECORD* weapon) {
  weapon_aim_at_point(0, gun->experience, x, y, weapon);
  const int f = barrel_check(gun);
  if (f & SHOT_NO_AMMO) gun->say_default(4);
  return f;
}

int gun_fire(GUN_UNIT* gun) {
  // The gun keeps its timer and burst count in two fields, so they are packed for weapon_fire and
  // written back before the result is tested. Changes made without a shot leaving are kept too.
  // Callers aim first and come here only with SHOT_MAY_FIRE set.
  WEAPON_BURST burst{gun->work_timer, gun->burst_left};
  const SHOT_RECORD* shot = weapon_fire(&burst);
  gun->work_timer = burst.timer;
  gun->burst_left = burst.shots;
  if (!shot) return 0;
  gun->fire_anim = FLASH_TICKS;
  // The delay is raised to 20 but never shortened, so a longer one already running stays.
  if (gun->barrel_delay < 20) gun->barrel_delay = 20;
  if (!(random_sync_step() >> 16 & 7)) gun->say_default(1);
  return 1;
}

int GUN_UNIT::act_attack_point() {
  const int f = gun_aim_point(this, action_arg.x(), action_arg.y(), gun_weapon(this));
  if (f & kAttackOver) return 1;
  if (f & SHOT_MAY_FIRE) {
    gun_fire(this);
    // An attack on a point is finished once the burst has no shots left. The attack on a unit
    // instead returns 0 after firing and goes on until the target is gone or an ending flag
    // appears.
    return burst_left == 0;
  }
  // Without permission to fire, the barrel is sent toward the aim left by gun_aim_point, reduced
  // to a facing of 0 to 31, and the action runs again.
  wanted_barrel = uint8_t(g_current_shot.direction & 31);
  return 0;
}

int ATG_UNIT::act_attack_unit() {
  if (!target) return 1;
  const int f = gun_aim_unit(this, target, gun_weapon(this));
  if (f & kAttackOver) return 1;
  if (f & SHOT_MAY_FIRE) {
    gun_fire(this);
    return 0;
  }
  wanted_barrel = uint8_t(g_current_shot.direction & 31);
  return 0;
}

// The muzzle: by recoil and barrel, whatever the weapon.
void GUN_UNIT::weapon_origin(int, int* screen_x, int* screen_y) {
  // The hot[2] points serve while fire_anim is 24 or more, which is early after a shot sets it,
  // and hot[1] otherwise.
  const HOT_POINT& p = gun_desc(this)->hot[fire_anim >= 24 ? 2 : 1][barrel_facing & 31];
  *screen_x = p.x;
  *screen_y = p.y;
}

// The table holds the air set first, the opposite of the barrel pictures.
void SZENIT_UNIT::weapon_origin(int, int* screen_x, int* screen_y) {
  const auto* d = dynamic_cast<const SZENIT_DESC*>(description);
  // A unit whose description is not an anti-aircraft gun's has no such table and uses the common
  // muzzle points.
  if (!d) return GUN_UNIT::weapon_origin(0, screen_x, screen_y);
  // The table has four sets of 32 points. A level barrel without recoil uses set 1, so facing 5
  // reads entry 37; a raised one in recoil uses set 2, entries 64 to 95.
  const int set = (elevation != 0 ? 0 : 1) + 2 * (fire_anim >= 24);
  const HOT_POINT& p = d->air_hot[set * 32 + (barrel_facing & 31)];
  *screen_x = p.x;
  *screen_y = p.y;
}

int ATG_UNIT::weapon_for_target(SHOT_RECORD* shot) {
  const WEAPON_RECORD* w = gun_weapon(this);
  // The weapon's shot is tested for null first, so an empty weapon record cannot match a shot
  // record that has no description either.
  return w->shot && w->shot == shot->description ? weapon_aim_shot(this, shot, w, 0) : 0;
}

int SZENIT_UNIT::weapon_for_target(SHOT_RECORD* shot) {
  const WEAPON_RECORD* air = gun_air_weapon(this);
  // The air weapon is preferred when it fires this kind of shot. Otherwise the ground weapon is
  // taken and must still pass the same match on the next line.
  const WEAPON_RECORD* w = air && air->shot && air->shot == shot->description ? air : gun_weapon(this);
  return w->shot && w->shot == shot->description ? weapon_aim_shot(this, shot, w, 0) : 0;
}

uint32_t ATG_UNIT::command_set() {
  if (tractor) return 0;
  // Bits 1, 2, 9 and 12 are offered to any gun not in tow. Bit 4 needs ammunition for a shot and
  // bit 3 a full crew, so a full, supplied gun answers 4638.
  uint32_t set = 1u << 1 | 1u << 2 | 1u << 9 | 1u << 12;
  if (gun_has_ammo(this, gun_weapon(this))) set |= 1u << 4;
  if (gun_crew_count(this) == GUN_CREW_PLACES) set |= 1u << 3;
  return set;
}

uint32_t ATG_UNIT::target_actions(const void* query) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  // Range is left out on purpose of this answer: the action is offered at any distance, and
  // target_reach then tells whether the target lies within the band.
  if (!q->target || tractor || !q->target->is_attackable_by(owner) || !gun_has_ammo(this, gun_weapon(this))) return 0;
  return TARGET_ACTION_ATTACK_UNIT;
}

int ATG_UNIT::target_reach(const void* query, uint32_t action) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  const WEAPON_RECORD* w = gun_weapon(this);
  if (action != TARGET_ACTION_ATTACK_UNIT || !q->target || tractor || !gun_has_ammo(this, w)) return 0;
  if (!q->target->is_attackable_by(owner)) return 0;
  return within(unit_distance(this, q->target), this, w) ? 2 : 0;
}

int ATG_UNIT::can_attack_unit(UNIT* other) {
  const WEAPON_RECORD* w = gun_weapon(this);
  // Unlike the two query answers above, this one asks whether the owner sees the target. Null is
  // refused first, so order_attack_unit can pass its entry's unit unchecked.
  if (!other || tractor || !gun_has_ammo(this, w) || !other->is_seen_by(owner)) return 0;
  return within(unit_distance(this, other), this, w) ? 2 : 0;
}

int ATG_UNIT::can_attack_point(int x, int y) {
  const WEAPON_RECORD* w = gun_weapon(this);
  if (tractor || !description->can_attack_point || !gun_has_ammo(this, w)) return 0;
  return within(gun_distance_to(this, x, y), this, w) ? 2 : 0;
}

int ATG_UNIT::order_attack_unit(const ORDER_ENTRY* entry) {
  UNIT* other = entry->arg.unit();
  // A refused order changes neither action nor target, and a target outside the range band is
  // refused here already.
  if (!can_attack_unit(other)) return 0;
  action = ACTION_ATTACK_UNIT;
  target = other;
  return 1;
}

int ATG_UNIT::order_attack_point(const ORDER_ENTRY* entry) {
  if (!can_attack_point(entry->arg.x(), entry->arg.y())) return 0;
  action = ACTION_ATTACK_POINT;
  action_arg.set_xy(entry->arg.x(), entry->arg.y());
  return 1;
}

void ATG_UNIT::on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) {
  if (fire_target == other) {
    fire_target = nullptr;
    // Clearing the delay lets the gun look for a new target at once instead of waiting out the old
    // interval.
    rescan_delay = 0;
  }
  GUN_UNIT::on_unit_transferred(other, player, new_id);
}

void ATG_UNIT::on_unit_removed(UNIT* other) {
  if (fire_target == other) {
    fire_target = nullptr;
    rescan_delay = 0;
  }
  GUN_UNIT::on_unit_removed(other);
}

void SZENIT_UNIT::on_plane_removed(void* plane) {
  // The plane is compared only by address and never read, so its state no longer matters at this
  // point.
  if (air_target != plane) return;
  air_target = nullptr;
  air_rescan_delay = 0;
}
