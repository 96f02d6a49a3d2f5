// The howitzer: it shells the points it is told to, scatters more where its side cannot
// see, answers the command questions for shelling and the group fire order's cost.
#include "controls/commands/command_dispatch.h"
#include "controls/commands/order_costs.h"
#include "units/classes/guns/gun_units.h"
#include "units/combat/combat.h"
#include "units/movement/move_geometry.h"
#include "units/movement/movement_desc.h"
#include "units/unit_orders.h"
#include "world/descriptions/shot_desc.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/descriptions/units/weapon_record.h"
#include "world/effects/effect_pools.h"
#include "world/map/map_state.h"
#include "world/players/sides.h"

namespace {
// Shelling starts with questions: can_shell_point and target_reach answer whether a point or a
// target is within reach and ammunition. order_attack_point then stores the point as the current
// action, and weapon_for_target scatters the shot. gaub_fire_cost rates one gun for a group order
// by how long it would have to turn, reload and work off its queue. The tick does the common gun
// work first, and only a crewed, untowed gun then acts.
int32_t ammo_left(const GAUB_UNIT* gun, const WEAPON_RECORD* w) { return gun->ammunition[w->ammo_counter & 1]; }

// A point off the map is never seen.
bool point_seen(const UNIT* unit, int32_t x, int32_t y) {
  const int cx = x >> 5, cy = y >> 5;
  // An owner above 12 is turned away before it can index g_side_bits, so nothing counts as seen
  // for it.
  if (x < 0 || y < 0 || !map_cell_on_map(cx, cy) || unit->owner > 12) return false;
  return (g_map.fog[map_cell_index(cx, cy)] & g_side_bits[unit->owner]) != 0;
}

bool in_reach(const GAUB_UNIT* gun, int64_t d) {
  const WEAPON_RECORD* w = gun_weapon(gun);
  return d >= gun_dead_zone(gun, w) && d <= gun_range(gun, w);
}
}  // namespace

uint32_t GAUB_UNIT::command_set() {
  if (tractor) return 0;
  uint32_t set = 1u << 2 | 1u << 9 | 1u << 12;
  if (gun_has_ammo(this, gun_weapon(this))) set |= 1u << 6;
  if (gun_crew_count(this) == GUN_CREW_PLACES) set |= 1u << 3;
  return set;
}

// More than one shot's worth: the last shell is kept for an ordered point.
uint32_t GAUB_UNIT::target_actions(const void* query) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  const WEAPON_RECORD* w = gun_weapon(this);
  if (!q->target || tractor || !q->target->is_attackable_by(owner) || ammo_left(this, w) <= w->ammo_per_shot) return 0;
  return TARGET_ACTION_SHELL_POINT;
}

int GAUB_UNIT::target_reach(const void* query, uint32_t action) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  if (action != TARGET_ACTION_SHELL_POINT || !q->target || tractor || !gun_has_ammo(this, gun_weapon(this))) return 0;
  if (!q->target->is_attackable_by(owner)) return 0;
  int32_t x = 0, y = 0;
  return in_reach(this, q->target->distance_to(pixel_x(), pixel_y(), &x, &y)) ? 2 : 0;
}

int GAUB_UNIT::can_shell_point(int x, int y) {
  if (tractor || !in_reach(this, gun_distance_to(this, x, y))) return 0;
  const WEAPON_RECORD* w = gun_weapon(this);
  int64_t a = ammo_left(this, w);
  // Shells already promised to the current order and the queued ones are set aside. With 5 shells,
  // 1 per shot, one shelling under way and three queued, 1 is left and the answer is 2; a fourth
  // queued order makes it 0.
  if (action == ACTION_ATTACK_POINT) a -= w->ammo_per_shot;
  for (int i = orders.head & 7; i != (orders.tail & 7); i = (i + 1) & 7)
    if (orders.entries[i].code == ORDER_ATTACK_POINT) a -= w->ammo_per_shot;
  return a >= w->ammo_per_shot ? 2 : 0;
}

int GAUB_UNIT::order_attack_point(const ORDER_ENTRY* entry) {
  action = ACTION_ATTACK_POINT;
  action_arg.set_xy(entry->arg.x(), entry->arg.y());
  return 1;
}

int GAUB_UNIT::weapon_for_target(SHOT_RECORD* shot) {
  const WEAPON_RECORD* w = gun_weapon(this);
  if (!w->shot || w->shot != shot->description) return 0;
  int64_t accuracy = experience_scaled(w->accuracy, experience);
  // A larger accuracy value means wider scatter: 100 becomes 200 for a point the side cannot see.
  if (!point_seen(this, shot->target_x, shot->target_y)) accuracy *= 2;
  if (accuracy > INT32_MAX) accuracy = INT32_MAX;
  if (accuracy < INT32_MIN) accuracy = INT32_MIN;
  shot->description->scatter_shot(shot, experience_scaled(w->speed, experience), int32_t(accuracy),
                                  experience_scaled(w->range, experience), 0);
  return 1;
}

int GAUB_UNIT::act_stand() {
  if (gun_crew_count(this) == 0) return 1;
  // When gun_abandon_if_spent answers true it has just queued an unload order, so the gun skips
  // recovery.
  if (!gun_has_ammo(this, gun_weapon(this)) && gun_abandon_if_spent(this)) return 0;
  gun_recover(this);
  return 1;
}

void GAUB_UNIT::tick_alive() {
  gun_tick_common(this);
  // The crew is counted after the common tick, which may have released or lost its last soldier.
  if (!tractor && gun_crew_count(this)) unit_run_action(this);
  if (!(flags & UF_DEAD)) gun_wear(this);
}

int32_t gaub_fire_cost(UNIT* unit, int32_t x, int32_t y) {
  auto* gun = dynamic_cast<GAUB_UNIT*>(unit);
  if (!gun) return ORDER_COST_NONE;
  // A towed gun costs ten times as much as one whose order ring is full.
  if (gun->tractor) return 10000000;
  const int queued = unit_orders_waiting(&gun->orders);
  if (queued >= ORDER_RING_SIZE - 1) return 1000000;
  const int direction = vector_facing(x - gun->pixel_x(), y - gun->pixel_y());
  // Facings wrap at 32: direction 30 with facing 2 gives 28, folded to 4. With max_gun_turn 3 only
  // 1 step is charged as turning, beside the reload time left and a full reload for each queued
  // order.
  int off = (direction - gun->facing) & 31;
  if (off > 16) off = 32 - off;
  const int outside = off > gun_desc(gun)->max_gun_turn ? off - gun_desc(gun)->max_gun_turn : 0;
  const int64_t cost = int64_t(outside) * unit_turn_delay(gun) + (gun->work_timer > 0 ? gun->work_timer : 0) +
                       int64_t(queued) * experience_scaled(gun_weapon(gun)->reload_time, gun->experience);
  return int32_t(cost > INT32_MAX ? INT32_MAX : cost < 0 ? 0 : cost);
}
