// The emplacement: a gun on a turning mount that fights only while its crew soldier mans
// it. Its placement, per-tick update, gun turning, aiming and firing, its actions and the
// answers the commands ask.
#include "controls/commands/command_dispatch.h"
#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "game/census.h"
#include "game/game_state.h"
#include "units/classes/soldiers/guner_unit.h"
#include "units/classes/guns/machine_crew.h"
#include "units/classes/unit_classes.h"
#include "units/combat/combat.h"
#include "units/unit_orders.h"
#include "units/unit_records.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/units/light_desc.h"
#include "world/effects/effect_pools.h"
#include "world/map/zones.h"
#include "world/players/sides.h"

namespace {

// A plain record is built once, on first use, and shared. machine_weapon returns it for a unit
// without an emplacement description, which spares the callers a null check.
const WEAPON_RECORD& no_weapon() {
  static const WEAPON_RECORD plain = [] {
    WEAPON_RECORD w;
    init_weapon_record(&w);
    return w;
  }();
  return plain;
}

int32_t scaled(const MACHINE_UNIT* m, const DESC_PAIR& pair) { return experience_scaled(pair, m->experience); }

// The low six bits of the id choose the tick: id 130 gives 2, so its turn comes at ticks 2, 66,
// 130 and so on.
bool in_phase(const UNIT* u) { return (u->id & 63) == (g_game.game_tick & 63); }

// The distance from the emplacement to the unit's nearest point.
int32_t distance_to_unit(MACHINE_UNIT* m, UNIT* other) {
  int32_t x = 0, y = 0;
  return other->distance_to(m->pixel_x(), m->pixel_y(), &x, &y);
}

bool within_band(MACHINE_UNIT* m, int32_t d) {
  const WEAPON_RECORD* w = machine_weapon(m);
  // Both limits grow or shrink with the emplacement's experience, and both count as inside.
  return d >= scaled(m, w->dead_zone) && d <= scaled(m, w->range);
}

// Heals 1 point between a quarter and three quarters of the maximum.
bool heals(int32_t health, int32_t maximum) { return health >= maximum / 4 && health < maximum - maximum / 4; }

// The weapon timer and its burst, as the soldier's.
void run_weapon_timer(MACHINE_UNIT* m) {
  WEAPON_BURST& t = m->weapon_timer;
  // During a burst the timer runs on below zero. With a reload time of 40, a timer at 0 reaches
  // -40 after 40 ticks without firing; one shot is then taken off the burst and the timer returns
  // to 0. Outside a burst it only runs down to 0.
  if (t.shots) {
    const int32_t delay = scaled(m, machine_weapon(m)->reload_time);
    // The stop at INT16_MIN keeps the 16-bit timer from wrapping round to a large positive value.
    if (t.timer > INT16_MIN) --t.timer;
    if (t.timer <= -delay) {
      t.timer = 0;
      --t.shots;
    }
  } else if (t.timer > 0) {
    --t.timer;
  }
}

// The firing counter runs in steps of 8 and stops past 255 (in a byte it would wrap and
// never stop).
void run_firing_counter(CREW_RECORD& crew) {
  // Zero means at rest. A shot sets the counter to 1, and it then runs 9, 17 and so on to 249; the
  // next step would be 257, so it returns to 0 after 32 ticks.
  if (!crew.extra[1]) return;
  const int next = int(crew.extra[1]) + 8;
  crew.extra[1] = uint8_t(next > 255 ? 0 : next);
}

void turn_gun(MACHINE_UNIT* m) {
  // After each step the mount waits out the description's delay before it turns again.
  if (m->gun_turn_delay) {
    --m->gun_turn_delay;
    return;
  }
  // No wish counts as the present facing, so the gun stays where it is.
  if (m->wanted_gun_facing == GUN_FACING_NONE) m->wanted_gun_facing = m->gun_facing;
  if (m->wanted_gun_facing == m->gun_facing) return;
  // The masked difference chooses the shorter way round. From 30 to 2 it is 4, so the gun steps up
  // through 31 and 0; from 2 to 30 it is 28, so it steps down. An exact half turn of 16 goes
  // upward.
  const int step = ((m->wanted_gun_facing - m->gun_facing) & 31) <= 16 ? 1 : -1;
  m->gun_facing = uint8_t((m->gun_facing + step) & 31);
  const MACHINE_DESC* d = machine_desc(m);
  m->gun_turn_delay = uint8_t(d ? d->gun_turn_delay : 0);
}

// Only on the emplacement's 64-tick phase: the crew heals, then the emplacement repairs.
void upkeep(MACHINE_UNIT* m) {
  if (!in_phase(m)) return;
  if (m->manned()) {
    UNIT_SNAPSHOT& c = m->crew[0].snapshot;
    // With a maximum of 100 the soldier heals from 25 up to 75 and no further. Below 25 he loses
    // points in tick_alive instead.
    if (heals(c.health, c.description->health)) ++c.health;
  }
  // A positive amount to damage_unit repairs; tick_alive passes -1 to wear the emplacement down.
  if (heals(m->health, m->description->health)) damage_unit(m, 1, 0, UNIT_OWNER_NOBODY);
}

// The aim check's alignment: the gun must point exactly along the shot, and the timer be
// run down.
int finish_aim(MACHINE_UNIT* m) {
  // This reads what the weapon_aim call just left in g_current_shot, so nothing may aim in
  // between. It can only withdraw SHOT_MAY_FIRE, never grant it.
  CURRENT_SHOT& c = g_current_shot;
  if (m->gun_facing != (c.direction & 31)) c.flags |= SHOT_NOT_ALIGNED;
  if ((c.flags & SHOT_MAY_FIRE) && ((c.flags & SHOT_NOT_ALIGNED) || m->weapon_timer.timer >= 1))
    c.flags &= uint8_t(~SHOT_MAY_FIRE);
  return c.flags;
}

int aim_at_unit(MACHINE_UNIT* m, UNIT* target) {
  weapon_aim_at_unit(0, m->experience, target, machine_weapon(m));
  return finish_aim(m);
}

int aim_at_point(MACHINE_UNIT* m, int x, int y) {
  weapon_aim_at_point(0, m->experience, x, y, machine_weapon(m));
  return finish_aim(m);
}

bool fire(MACHINE_UNIT* m) {
  // Noted before weapon_fire, which may change the count, so that the attack line is spoken with
  // the first shot of a burst and not with each one.
  const bool bursting = m->weapon_timer.shots != 0;
  if (!weapon_fire(&m->weapon_timer)) return false;
  m->flash_timer = FLASH_TICKS;
  // Any value but 0 starts the crew's firing counter, which run_firing_counter then carries on.
  m->crew[0].extra[1] = 1;
  if (!bursting) m->say_default(SAY_START_ATTACK);
  return true;
}

// An out-of-ammunition emplacement under fire with nothing queued sends its crew away.
bool crew_flees(MACHINE_UNIT* m) {
  // All three must hold: a known attacker, a hit less than 64 ticks old and real damage from it.
  if (!m->retaliation_target || m->retaliation_age >= 64 || m->retaliation_damage == 0) return false;
  // A waiting order goes first, and this also keeps the unload order from being pushed again while
  // one is still in the queue.
  if (unit_orders_waiting(&m->orders) > 0) return false;
  int x = m->cell_x, y = m->cell_y;
  pick_cell_near(m->cell_x, m->cell_y, 2, 0, &x, &y);
  unit_push_order_xy(&m->orders, ORDER_UNLOAD, int16_t(x), int16_t(y));
  return true;
}

}  // namespace

const MACHINE_DESC* machine_desc(const UNIT* u) {
  const UNIT_DESC* d = u->description;
  // The flag bit is a quick test before the class check, and the plain cast is allowed only after
  // both pass.
  return d && (d->flags & MACHINE_DESC_CLASS_BIT) && d->is_class<MACHINE_DESC>() ? static_cast<const MACHINE_DESC*>(d)
                                                                                 : nullptr;
}

const WEAPON_RECORD* machine_weapon(const UNIT* u) {
  const MACHINE_DESC* d = machine_desc(u);
  return d ? &d->weapon : &no_weapon();
}

bool machine_has_ammo(const MACHINE_UNIT* m) {
  const WEAPON_RECORD* w = machine_weapon(m);
  // A weapon without a shot counts as empty, which also covers the plain record of a unit without
  // a description.
  return w->shot && int32_t(m->ammunition[w->ammo_counter & 1]) >= w->ammo_per_shot;
}

int MACHINE_UNIT::place(const PLACEMENT_RECORD* record) {
  SMALL_UNIT::place(record);
  crew_record_clear(&crew[0]);
  gun_facing = wanted_gun_facing = uint8_t(record->direction & 31);
  gun_turn_delay = 0;
  flash_timer = 0;
  // The timer starts at a random share of the reload time, so emplacements placed together do not
  // fire in step: a draw of 512 with a reload of 60 gives 30. The product is made in 64 bits and
  // then clamped to the 16-bit timer.
  const int64_t phase = (int64_t(sync_span(1024)) * scaled(this, machine_weapon(this)->reload_time)) >> 10;
  weapon_timer.timer = int16_t(phase < INT16_MIN ? INT16_MIN : phase > INT16_MAX ? INT16_MAX : phase);
  weapon_timer.shots = 0;
  // The first target scan is spread in the same way.
  rescan_delay = uint16_t(sync_span(32));
  chosen_target = nullptr;
  ai_pick_delay = 0;
  reset_screen_record(&screen);
  return 1;
}

void MACHINE_UNIT::put_on_map() {
  if (!manned()) {
    // Nobody's, unless player 12 has no number left: then it keeps its owner, unmanned.
    if (owner != UNIT_OWNER_NOBODY) transfer_unit(this, UNIT_OWNER_NOBODY);
  } else {
    // The crew record is brought to the same state take_aboard gives it, with the firing counter
    // at rest.
    const MACHINE_DESC* d = machine_desc(this);
    crew[0].extra[0] = uint8_t(d ? d->animation : 0);
    crew[0].extra[1] = 0;
  }
  SMALL_UNIT::put_on_map();
}

void MACHINE_UNIT::leave_map() {
  // The refresh comes first, while the emplacement is still on the map.
  refresh_screen_area();
  SMALL_UNIT::leave_map();
}

void MACHINE_UNIT::tick_alive() {
  // The crew's health and weapon come first, then the turning, then the action, which may delete
  // this object. The emplacement's own wear is therefore left to the very end.
  tick_common();
  if (manned()) {
    UNIT_SNAPSHOT& c = crew[0].snapshot;
    const int32_t max = c.description->health;
    // Below a quarter of his maximum the soldier loses a point every 64 ticks, so with a maximum
    // of 100 a soldier at 24 lasts about 1536 ticks.
    if (in_phase(this) && c.health >= 1 && c.health < max / 4) --c.health;
    if (c.health == 0) {
      // The soldier is put back on the map and killed there as a unit of his own. The emplacement
      // stays, unmanned, and c must not be read after this.
      if (UNIT* soldier = machine_release_crew(this)) kill_unit(soldier, 0, UNIT_OWNER_NOBODY);
    } else {
      // Reloading, the firing counter and the rescan delay stand still while nobody mans the gun;
      // the flash and the turning below do not.
      run_weapon_timer(this);
      run_firing_counter(crew[0]);
      if (rescan_delay) --rescan_delay;
    }
  }
  if (flash_timer) --flash_timer;
  turn_gun(this);
  if (machine_run_action(this)) return;   // it went aboard a van and no longer exists
  // The action may have killed the emplacement, so the flag is tested afresh before it loses its
  // point.
  if (!(flags & UF_DEAD) && in_phase(this) && health >= 1 && health < description->health / 4)
    damage_unit(this, -1, 0, UNIT_OWNER_NOBODY);
}

int MACHINE_UNIT::act_stand() {
  if (!manned()) return 1;
  // An emplacement told to hold fire neither scans nor shoots, but still heals and repairs.
  if (flags & UF_HOLD_FIRE) {
    upkeep(this);
    return 1;
  }
  if (machine_has_ammo(this)) {
    // The sighting line needs both a true answer from the choice and a timer at 0.
    if (weapon_choose_target(&rescan_delay, this, machine_weapon(this), &chosen_target, 128) && weapon_timer.timer == 0)
      say_default(SAY_ENEMY_IN_SIGHT);
    if (chosen_target) {
      const int f = aim_at_unit(this, chosen_target);
      // The gun is sent after the target even when it may fire, so it keeps following a moving
      // one. Upkeep is skipped while there is a target.
      wanted_gun_facing = uint8_t(g_current_shot.direction & 31);
      if (f & SHOT_MAY_FIRE) fire(this);
      return 1;
    }
    upkeep(this);
    return 1;
  }
  if (crew_flees(this)) return 0;
  // An empty gun complains on about one standing tick in 128.
  if (((random_sync_step() >> 16) & 0x7F) == 0) say_default(SAY_OUT_OF_AMMO);
  upkeep(this);
  return 1;
}

int MACHINE_UNIT::act_attack_unit() {
  if (!target || !manned()) return 1;
  const int f = aim_at_unit(this, target);
  if (f & SHOT_MAY_FIRE) {
    fire(this);
    // After a shot the action goes on; it ends when the target or the crew is gone, or when one of
    // the flags below comes without permission to fire.
    return 0;
  }
  if (f & (SHOT_TOO_CLOSE | SHOT_OUT_OF_REACH | SHOT_NO_AMMO)) return 1;
  wanted_gun_facing = uint8_t(g_current_shot.direction & 31);
  return 0;
}

int MACHINE_UNIT::act_attack_point() {
  if (!manned()) return 1;
  const int f = aim_at_point(this, action_arg.x(), action_arg.y());
  if (f & SHOT_MAY_FIRE) {
    fire(this);
    // An attack on a point is over when its burst is spent, while one on a unit continues.
    return weapon_timer.shots == 0;
  }
  if (f & (SHOT_TOO_CLOSE | SHOT_OUT_OF_REACH | SHOT_NO_AMMO)) return 1;
  wanted_gun_facing = uint8_t(g_current_shot.direction & 31);
  return 0;
}

void MACHINE_UNIT::halt() {
  chosen_target = nullptr;
  // With the target forgotten and the delay at 0, the next standing tick may choose a target anew.
  rescan_delay = 0;
  if (gun_turn_delay < 2) gun_turn_delay = 2;
  // Wishing for the present facing stops a turn already under way.
  wanted_gun_facing = gun_facing;
  UNIT::halt();
}

int MACHINE_UNIT::order_move(const ORDER_ENTRY*) { return 0; }

int MACHINE_UNIT::order_attack_unit(const ORDER_ENTRY* entry) {
  UNIT* other = entry->code >= ORDER_FIRST_UNIT_CODE ? entry->arg.unit() : nullptr;
  // Range and ammunition are not asked here. An order that cannot be carried out is accepted, and
  // act_attack_unit ends it by the flags of its aim.
  if (!manned() || !other || other == this || !other->is_seen_by(owner)) return 0;
  action = ACTION_ATTACK_UNIT;
  target = other;
  return 1;
}

int MACHINE_UNIT::order_attack_point(const ORDER_ENTRY* entry) {
  // Codes from ORDER_FIRST_UNIT_CODE carry a unit, so their argument must not be read as a point.
  if (!manned() || entry->code >= ORDER_FIRST_UNIT_CODE) return 0;
  action = ACTION_ATTACK_POINT;
  action_arg.set_xy(entry->arg.x(), entry->arg.y());
  return 1;
}

uint32_t MACHINE_UNIT::command_set() {
  if (!manned()) return 0;
  // The two sets differ only in bit 4, worth 16, which is offered while there is ammunition for a
  // shot. Both hold bits 1, 2 and 9.
  return machine_has_ammo(this) ? 534u : 518u;
}

uint32_t MACHINE_UNIT::target_actions(const void* query) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  UNIT* t = q->target;
  if (!manned() || !t || !t->is_attackable_by(owner) || !machine_has_ammo(this)) return 0;
  // The range is checked here already, so target_reach can rest on this answer alone.
  return within_band(this, distance_to_unit(this, t)) ? uint32_t(TARGET_ACTION_ATTACK_UNIT) : 0u;
}

int MACHINE_UNIT::target_reach(const void* query, uint32_t action_bits) {
  // The action must be exactly this one; a combination with other bits is refused.
  if (action_bits != TARGET_ACTION_ATTACK_UNIT) return 0;
  return target_actions(query) ? 2 : 0;
}

int MACHINE_UNIT::can_attack_unit(UNIT* other) {
  if (!manned() || !other || !other->is_seen_by(owner) || !machine_has_ammo(this)) return 0;
  if (!within_band(this, distance_to_unit(this, other))) return 0;
  // Both owners are limited to 12 before one indexes the masks and the other shifts them. For
  // owner 3 and a unit of owner 5, bit 5 of g_enemy_masks[3] decides. An enemy answers 2, and any
  // other unit in range 1.
  const bool enemy = owner <= 12 && other->owner <= 12 && (g_enemy_masks[owner] >> other->owner & 1);
  return enemy ? 2 : 1;
}

int MACHINE_UNIT::can_attack_point(int x, int y) {
  if (!manned() || !description->can_attack_point || !machine_has_ammo(this)) return 0;
  const int32_t d = math_octagonal(x - pixel_x(), y - pixel_y());
  const WEAPON_RECORD* w = machine_weapon(this);
  if (d < scaled(this, w->dead_zone)) return 0;
  return d <= scaled(this, w->range) ? 2 : 0;
}

int MACHINE_UNIT::can_release_crew(int, int) { return manned() ? 2 : 0; }

void MACHINE_UNIT::report_census() {
  const int zone = unit_cell_zone(this);
  // The soldier is counted under his own group, and the emplacement as a weapon under mis_group
  // even when nobody mans it.
  if (manned()) census_count_unit(owner, crew[0].snapshot.state[0], zone < 0 ? 0 : zone);
  census_count_weapon(owner, mis_group);
}

int MACHINE_UNIT::supply_needs(UNIT* supplier, int32_t* need) {
  const int answer = UNIT::supply_needs(supplier, need);
  // A base answer of 3 becomes 2 while more than one tick of the weapon timer remains.
  return answer == 3 && weapon_timer.timer > 1 ? 2 : answer;
}

void MACHINE_UNIT::on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) {
  if (chosen_target == other) {
    chosen_target = nullptr;
    // The next scan may follow at once. The base is told in either case, since it is called
    // outside the test.
    rescan_delay = 0;
  }
  UNIT::on_unit_transferred(other, player, new_id);
}

void MACHINE_UNIT::on_unit_removed(UNIT* other) {
  if (chosen_target == other) {
    chosen_target = nullptr;
    rescan_delay = 0;
  }
  UNIT::on_unit_removed(other);
}

int MACHINE_UNIT::weapon_for_target(SHOT_RECORD* shot) {
  // The weapon is looked up by the kind of shot; when none fires it, the answer is 0 and nothing
  // is aimed.
  const WEAPON_RECORD* weapon = unit_desc_weapon_for_shot(description, shot->description);
  return weapon ? weapon_aim_shot(this, shot, weapon, 0) : 0;
}

int MACHINE_UNIT::in_ai_group(int group) {
  return (manned() && crew[0].snapshot.state[0] == group) || mis_group == group;
}

CREW_RECORD* MACHINE_UNIT::crew_places(int* count) {
  *count = 1;
  return crew;
}

// The muzzle table by gun_facing: screen pixels from the unit's point.
void MACHINE_UNIT::weapon_origin(int, int* screen_x, int* screen_y) {
  // Without an emplacement description both offsets are 0, the unit's own point.
  const MACHINE_DESC* d = machine_desc(this);
  *screen_x = d ? d->hot[0][gun_facing & 31].x : 0;
  *screen_y = d ? d->hot[0][gun_facing & 31].y : 0;
}

void MACHINE_UNIT::crew_position(int* x, int* y, int* direction) const {
  // The second table places the soldier behind the gun's facing, and the 32 facings are cut to 8
  // directions: facing 13 gives 3.
  const MACHINE_DESC* d = machine_desc(this);
  *x = d ? d->hot[1][gun_facing & 31].x : 0;
  *y = d ? d->hot[1][gun_facing & 31].y : 0;
  *direction = (gun_facing & 31) / 4;
}
