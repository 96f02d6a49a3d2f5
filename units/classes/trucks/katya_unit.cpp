// The rocket-launcher truck: it deploys while standing (immobile from level 161, mobile
// again below 80), fires salvoes at ground points only when deployed to 240 or more and
// pointing exactly at the point, each rocket from its own launch tube with a launch
// smoke, and answers what a salvo at a point costs it.
#include "controls/commands/command_dispatch.h"
#include "controls/commands/order_costs.h"
#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "units/ai/car_rocket_links.h"
#include "units/classes/armour/armour_units.h"
#include "units/classes/trucks/truck_units.h"
#include "units/classes/unit_classes.h"
#include "units/combat/combat.h"
#include "units/display/vehicle_origins.h"
#include "units/movement/movement_desc.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "world/descriptions/shot_desc.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/descriptions/units/weapon_record.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/map/map_state.h"
#include "world/players/sides.h"

namespace {
// Each tick of a live truck moves it first, then lets deploy_step bring deploy_level towards
// deploy_wish unless the move is still going, counts the burst timer and runs the current action.
// The attack action only sets the wish, a wanted facing or a destination; the level and immobile
// follow over later ticks. aim and fire pass the shot through the global g_current_shot, so fire
// must directly follow an aim that left SHOT_MAY_FIRE set. Low health and deployment both hold
// immobile, so each path that clears it also tests the other cause.
constexpr int DEPLOYED_FROM = 161;   // a mobile truck becomes immobile at this level
constexpr int STOWED_BELOW = 80;     // a deployed truck becomes mobile below this level
constexpr int READY_FROM = 240;      // it fires from this level
constexpr uint8_t DEPLOY = 255, STOW = 0;
constexpr int TUBES = 8;

// init_weapon_record needs a writable record, so the constant below is built through this local.
WEAPON_RECORD make_empty_weapon() {
  WEAPON_RECORD w;
  init_weapon_record(&w);
  return w;
}
// Lets weapon_of answer for a unit without a katya description, so its callers use the result
// without a null test.
const WEAPON_RECORD g_no_weapon = make_empty_weapon();

// The class bit must be tested before the cast, since a description of another class lacks the
// fields read through it.
const KATYA_DESC* katya_desc(const UNIT* u) {
  return u->description && (u->description->flags & KATYA_DESC_CLASS_BIT) ? static_cast<const KATYA_DESC*>(u->description)
                                                                          : nullptr;
}

const WEAPON_RECORD* weapon_of(const UNIT* u) {
  const KATYA_DESC* d = katya_desc(u);
  return d ? &d->weapon : &g_no_weapon;
}

// The mask keeps the index at 0 or 1 whatever the description holds.
uint16_t ammo_of(const UNIT* u) { return u->ammunition[weapon_of(u)->ammo_counter & 1]; }
bool has_ammo(const UNIT* u) { return int32_t(ammo_of(u)) >= weapon_of(u)->ammo_per_shot; }

// The subtraction is done in 64 bits, so far-off coordinates cannot overflow it.
int64_t pixel_distance(const UNIT* u, int32_t x, int32_t y) {
  return math_octagonal(int64_t(x) - u->pixel_x(), int64_t(y) - u->pixel_y());
}

bool point_on_map(int32_t x, int32_t y) { return x >= 0 && y >= 0 && map_cell_on_map(x >> 5, y >> 5); }

void play_deploy_sound(const KATYA_UNIT* truck, const SOUND_REF& sound) {
  if (!sound.scheme) return;
  if (sound.flag || (truck->team_sight & g_game.local_side_bit)) unit_sound_at(sound, truck->pixel_x(), truck->pixel_y());
}

// The 15-bit draw r of bits 16 to 30 in the span 0 .. 15.
int draw_16() { return int((int64_t((random_sync_step() >> 16) & 0x7FFF) * 16) >> 15); }
}  // namespace

// ---- commands and answers ----

uint32_t KATYA_UNIT::command_set() { return has_ammo(this) ? 140 : 12; }

uint32_t KATYA_UNIT::target_actions(const void* query) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  return truck_inside_border(q->x, q->y) ? uint32_t(TARGET_ACTION_MOVE) : 0u;
}

// 0 refuses, 1 means beyond range and 2 within reach; a distance equal to the range or to the dead
// zone still gives 2. Ammunition is left to can_salvo_point.
int KATYA_UNIT::target_reach(const void* query, uint32_t action) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  if (!truck_inside_border(q->x, q->y)) return 0;
  if (action == TARGET_ACTION_MOVE) return 2;
  if (action != TARGET_ACTION_SALVO_POINT) return 0;
  const int64_t d = pixel_distance(this, q->x, q->y);
  if (d > experience_scaled(weapon_of(this)->range, experience)) return 1;
  return d < experience_scaled(weapon_of(this)->dead_zone, experience) ? 0 : 2;
}

// A point off the map answers 0: the salvo there is refused.
int KATYA_UNIT::can_salvo_point(int x, int y) {
  if (!has_ammo(this) || !point_on_map(x, y)) return 0;
  const int64_t d = pixel_distance(this, x, y);
  // Too close is a refusal, not a 1: act_attack_point drives towards a distant point but never
  // backs away from a near one.
  if (d < experience_scaled(weapon_of(this)->dead_zone, experience)) return 0;
  return d <= experience_scaled(weapon_of(this)->range, experience) ? 2 : 1;
}

// Range and ammunition are not tested here, act_attack_point deals with them; a refused point
// leaves the current action as it was.
int KATYA_UNIT::order_attack_point(const ORDER_ENTRY* entry) {
  if (!point_on_map(entry->arg.x(), entry->arg.y())) return 0;
  action = ACTION_ATTACK_POINT;
  action_arg.set_xy(entry->arg.x(), entry->arg.y());
  return 1;
}

int KATYA_UNIT::supply_needs(UNIT* supplier, int32_t* need) {
  const int answer = UNIT::supply_needs(supplier, need);
  return answer == 3 && action != ACTION_STAND ? 2 : answer;
}

int32_t katya_salvo_cost(UNIT* unit, int32_t x, int32_t y, int) {
  auto* truck = dynamic_cast<KATYA_UNIT*>(unit);
  if (!truck) return ORDER_COST_NONE;
  if (!has_ammo(truck)) return 1000000;
  // Standing is tested first, so a deployed truck that merely stands costs 0, while one that is
  // attacking or immobile costs 10000.
  int64_t cost = truck->action == ACTION_STAND ? 0 : truck->action == ACTION_ATTACK_POINT || truck->immobile ? 10000 : 500;
  const int64_t beyond = pixel_distance(truck, x, y) - experience_scaled(weapon_of(truck)->range, truck->experience);
  // The way still to drive: 300 pixels beyond range at speed 64 add 300 * 256 / 64 = 1200.
  // divisor_of keeps a speed of 0 from dividing by zero.
  if (beyond > 0) cost += beyond * 256 / divisor_of(truck->move_speed());
  return int32_t(cost > ORDER_COST_NONE ? ORDER_COST_NONE : cost);
}

// ---- life cycle ----

int KATYA_UNIT::place(const PLACEMENT_RECORD* record) {
  MOVING_UNIT::place(record);
  weapon_burst = WEAPON_BURST{0, 0};
  // Level equals wish, so deploy_step has nothing to do until an order changes the wish.
  deploy_level = deploy_wish = 0;
  reset_screen_record(&screen);
  katya_ai_place(&ai);
  return 1;
}

void KATYA_UNIT::halt() {
  // Stowing takes time: a deployed truck stays immobile until deploy_step has brought it below
  // level 80.
  deploy_wish = STOW;
  LARGE_UNIT::halt();
}

// Disabled and deployed share immobile: repaired at level 80 or more, the truck stays
// deployed.
int KATYA_UNIT::change_health(int32_t amount, int death_flags, int player) {
  const int result = UNIT::change_health(amount, death_flags, player);
  if (g_damaged_unit != this) return result;
  const int32_t threshold = unit_immobility_threshold(this);
  if (health < threshold && !immobile) {
    flags &= uint16_t(~UF_MOVING);
    immobile = 1;
    become_immobile();
  } else if (health >= threshold && !(flags & UF_DEAD) && immobile && deploy_level < STOWED_BELOW) {
    // At a higher level the release is left to deploy_step, once the truck has stowed far enough.
    immobile = 0;
    become_mobile();
  }
  return result;
}

// Reporting MOVE_WAITING rather than MOVE_GOING lets tick_alive go on to deploy_step; otherwise an
// immobile truck could never stow.
int KATYA_UNIT::move_tick() {
  if (immobile) {
    flags &= uint16_t(~(UF_MOVING | UF_TURNING));
    g_move_result = MOVE_WAITING;
    return g_move_result;
  }
  return MOVING_UNIT::move_tick();
}

namespace {
// The level follows the wish while the truck stands; a disabled truck is not made mobile.
void deploy_step(KATYA_UNIT* truck) {
  const KATYA_DESC* d = katya_desc(truck);
  // Without a description the level stays put, but the two thresholds below are still applied.
  const int speed = d ? d->siege_speed : 0;
  int level = truck->deploy_level;
  if (speed > 0) {
    // Worked in int and clamped to the wish: level 250 at speed 10 ends at 255 instead of wrapping
    // in the byte.
    if (level < truck->deploy_wish) level = level + speed > truck->deploy_wish ? truck->deploy_wish : level + speed;
    else if (level > truck->deploy_wish) level = level - speed < truck->deploy_wish ? truck->deploy_wish : level - speed;
  }
  truck->deploy_level = uint8_t(level);
  // Between 80 and 160 neither branch applies, so the truck keeps the state it had and does not
  // flicker when the wish reverses.
  if (level >= DEPLOYED_FROM && !truck->immobile) {
    truck->flags &= uint16_t(~UF_MOVING);
    truck->immobile = 1;
    truck->become_immobile();
    if (d) play_deploy_sound(truck, d->siege_sound);
  } else if (level < STOWED_BELOW && truck->immobile && truck->health >= unit_immobility_threshold(truck)) {
    truck->immobile = 0;
    truck->become_mobile();
    if (d) play_deploy_sound(truck, d->unsiege_sound);
  }
}
}  // namespace

void KATYA_UNIT::tick_alive() {
  vehicle_tick_common(this, true);
  move_tick();
  // Reads the result move_tick has just left in the global, so the two calls must keep this order.
  if (g_move_result != MOVE_GOING) deploy_step(this);
  armour_burst_tick(&weapon_burst, experience_scaled(weapon_of(this)->reload_time, experience));
  unit_run_action(this);
  if (!(flags & UF_DEAD)) truck_burn(this);
}

// ---- the salvo ----

int KATYA_UNIT::act_stand() {
  truck_self_repair(this);
  return 1;
}

namespace {
// Fills g_current_shot, then withdraws SHOT_MAY_FIRE unless the hull faces the point exactly, the
// burst timer is below 1 and the level is at least 240.
int aim(KATYA_UNIT* truck, int x, int y) {
  weapon_aim_at_point(0, truck->experience, x, y, weapon_of(truck));
  CURRENT_SHOT& s = g_current_shot;
  const bool pointing = s.direction == truck->facing;
  if (!pointing) s.flags |= SHOT_NOT_ALIGNED;
  if (!pointing || truck->weapon_burst.timer >= 1 || truck->deploy_level < READY_FROM) s.flags &= uint8_t(~SHOT_MAY_FIRE);
  return s.flags;
}

// One rocket from the tube of the counter before the shot; the launch smoke (the weapon's
// muzzle animation) starts there, with two synchronised draws for its offset and a local
// one for its frame.
void fire(KATYA_UNIT* truck) {
  const WEAPON_RECORD* weapon = weapon_of(truck);
  // Must be taken before weapon_fire: with 10 rounds left the tube is 10 % 8 = 2.
  const int tube = ammo_of(truck) % TUBES;
  WEAPON_RECORD without_smoke = *weapon;
  // Keeps weapon_fire from starting the smoke itself, as it is placed at the tube below.
  without_smoke.muzzle.animation = nullptr;
  g_current_shot.record = &without_smoke;
  const SHOT_RECORD* shot = weapon_fire(&truck->weapon_burst);
  // The copy dies with this function, so the global must point back at the lasting record before
  // any return.
  g_current_shot.record = weapon;
  if (!shot || !weapon->muzzle.animation) return;
  int sx = 0, sy = 0;
  katya_launch_point(truck, tube, &sx, &sy);
  // Two declarators, so x is drawn before y on every machine; with the -7 below, each offset runs
  // from -7 to 8.
  const int rx = draw_16(), ry = draw_16();
  // Turns the screen offset into map pixels: sx 8, sy 4 gives x + 8 and y + 0.
  const int x = truck->pixel_x() + weapon->muzzle.x + sy + sx / 2 + rx - 7;
  const int y = truck->pixel_y() + weapon->muzzle.y + sy - sx / 2 + ry - 7;
  const int frames = weapon->muzzle.animation->file_count;
  // A local draw, so choosing a picture does not advance the synchronised generator.
  const int frame = int((int64_t(random_local()) * frames) >> 15);
  spawn_effect(weapon->muzzle.animation, x, y, weapon->muzzle.height, frame, (truck->facing - 16) & 31,
               weapon->muzzle.id, weapon->muzzle.always);
}
}  // namespace

int KATYA_UNIT::act_attack_point() {
  const int x = action_arg.x(), y = action_arg.y();
  const int f = aim(this, x, y);
  if (f & SHOT_MAY_FIRE) {
    fire(this);
    return 0;
  }
  // Neither can be mended by driving or deploying, so the action answers 1 instead of 0.
  if (f & (SHOT_TOO_CLOSE | SHOT_NO_AMMO)) return 1;
  if (!(f & SHOT_OUT_OF_REACH)) {
    unit_clear_destination(this);
    // A truck still rolling begins to deploy even when misaligned; one at rest must first turn.
    if (!(f & SHOT_NOT_ALIGNED) || (flags & UF_MOVING)) {
      deploy_wish = DEPLOY;
    } else {
      // An immobile truck has its turning flag cleared every tick, so it has to stow before it can
      // take the new facing.
      deploy_wish = STOW;
      wanted_facing = uint8_t(g_current_shot.direction & 31);
    }
    return 0;
  }
  if (destination_kind != DESTINATION_CELL) {
    unit_set_destination_point(this, DESTINATION_CELL, int16_t(x >> 5), int16_t(y >> 5));
    return 0;
  }
  // A deployed truck must stow before it can drive, and its move result says nothing about the
  // path; only a mobile truck gives up on MOVE_FAILED.
  if (immobile) deploy_wish = STOW;
  else if (g_move_result == MOVE_FAILED) return 1;
  return 0;
}

// The rocket scatters half as much again at a point its side does not see.
int KATYA_UNIT::weapon_for_target(SHOT_RECORD* shot) {
  const WEAPON_RECORD* weapon = weapon_of(this);
  // The null test keeps a weapon without a shot from matching a shot without a description.
  if (!weapon->shot || weapon->shot != shot->description) return 0;
  int64_t accuracy = experience_scaled(weapon->accuracy, experience);
  const int cx = shot->target_x >> 5, cy = shot->target_y >> 5;
  const uint8_t side = owner <= 12 ? g_side_bits[owner] : 0;
  // The map test comes first because it guards the fog index; off the map counts as unseen. An
  // accuracy of 40 becomes 60.
  if (!map_cell_on_map(cx, cy) || !(g_map.fog[map_cell_index(cx, cy)] & side)) accuracy += accuracy / 2;
  shot->description->scatter_shot(shot, experience_scaled(weapon->speed, experience),
                                  int(accuracy > INT32_MAX ? INT32_MAX : accuracy),
                                  experience_scaled(weapon->range, experience), 0);
  return 1;
}

void KATYA_UNIT::ai_think(int phase) { katya_ai_think(this, &ai, phase); }

// Null for any other unit class, and for a null unit.
const KATYA_AI* katya_ai_state(const UNIT* unit) {
  const auto* truck = dynamic_cast<const KATYA_UNIT*>(unit);
  return truck ? &truck->ai : nullptr;
}
