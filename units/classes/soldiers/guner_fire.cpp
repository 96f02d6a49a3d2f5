// The soldier's fighting: weapon choice, aim checks and firing, the standing, attack,
// ground-attack, advance, attack-move and retaliation actions, its waiting shots and the
// answers the commands ask.
#include "controls/commands/command_dispatch.h"
#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "units/classes/soldiers/guner_unit.h"
#include "units/combat/combat.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/map/map_state.h"

namespace {
// One chance in n for speech. Speaking steps the synchronised generator and the shared
// cool-downs, so every machine must make the same choice: the synchronised generator
// decides.
bool speech_chance(int n) { return ((random_sync_step() >> 16) & uint32_t(n - 1)) == 0; }

// The weapon that attacks points: canattackpoint names weapon canattackpoint - 1 of two;
// -1 for none (0, or a value the soldier has no weapon for).
int ground_weapon(const GUNER_UNIT* s) {
  const int32_t c = s->description->can_attack_point;
  return c >= 1 && c <= 2 ? int(c - 1) : -1;
}

// The armour factor at index 0 for the hit type of the weapon's shot, scaled by the target's
// experience. It is used as a fraction of 256, so a weapon without a shot, or a hit type outside
// the table, gets 256, which leaves the damage unchanged.
int32_t front_armour(UNIT* target, const WEAPON_RECORD* weapon) {
  const int32_t hit = weapon->shot ? weapon->shot->hit_type : -1;
  if (hit < 0 || hit >= HIT_TYPES_MAX) return 256;
  return experience_scaled(target->description->armour[hit][0], target->experience);
}

// The result goes to g_current_shot, so the flags must be read from there before another aim is
// made.
void aim_weapon_at(GUNER_UNIT* s, int i, UNIT* target) {
  weapon_aim_at_unit(i, s->experience, target, soldier_weapon(s, i));
}

// Step 4 of every aim: the alignment flag cleared and a shot only when the weapon timer
// has run down. The aim check has set the direction from the soldier to the aim point.
int finish_aim(GUNER_UNIT* s) {
  CURRENT_SHOT& c = g_current_shot;
  c.flags &= uint8_t(~SHOT_NOT_ALIGNED);
  if ((c.flags & SHOT_MAY_FIRE) && s->work_timer >= 1) c.flags &= uint8_t(~SHOT_MAY_FIRE);
  return c.flags;
}

// Rounds one of 32 facings to the nearest of the 8 headings: facing 5 gives 7 >> 2 = 1, and facing
// 30 gives 8, which the mask wraps to heading 0.
int heading_of_facing(int facing) { return ((facing + 2) >> 2) & 7; }

int32_t octagonal_cells(int dx, int dy) { return math_octagonal(dx, dy); }
}  // namespace

// Speaks only when the search turns no target into one while the weapon timer is at zero, so a
// target kept from an earlier search is not announced again.
void soldier_search_target(GUNER_UNIT* s, int extra) {
  const bool had = s->chosen_target != nullptr;
  weapon_choose_target(&s->rescan_delay, s, soldier_weapon(s, 0), &s->chosen_target, extra);
  if (!had && s->chosen_target && s->work_timer == 0) s->say_default(SAY_ENEMY_IN_SIGHT);
}

int GUNER_UNIT::soldier_aim_unit(UNIT* other, int) {
  const bool use0 = soldier_weapon_usable(this, 0), use1 = soldier_weapon_usable(this, 1);
  // With neither weapon usable the first is aimed all the same, so that g_current_shot holds fresh
  // flags for finish_aim and the caller.
  if (!use0 && !use1) {
    if (speech_chance(16)) say_default(SAY_OUT_OF_AMMO);
    aim_weapon_at(this, 0, other);
  } else if (use0 != use1) {
    aim_weapon_at(this, use0 ? 0 : 1, other);
  } else {
    // Both weapons are usable: the first is taken unless the second has the larger armour factor,
    // that is, unless more of the second's damage gets through.
    const int32_t f0 = front_armour(other, soldier_weapon(this, 0));
    const int32_t f1 = front_armour(other, soldier_weapon(this, 1));
    if (f1 <= f0) {
      aim_weapon_at(this, 0, other);
    } else {
      // The first weapon's damage after armour. A scaled damage of 20 against a factor of 64 gives
      // 5, so the second weapon is taken; against 128 it gives 10, and a random bit picks either.
      const int64_t e = (int64_t(soldier_scaled(this, soldier_weapon(this, 0)->damage)) * f0) >> 8;
      const int chosen = e >= 6 ? (sync_bit() ? 1 : 0) : 1;
      aim_weapon_at(this, chosen, other);
      const uint8_t f = g_current_shot.flags;
      // When the choice may not fire, the other weapon is tried. A second weapon that is merely
      // out of reach is kept, so that soldier_approach_target walks closer for it instead of
      // settling for the weaker first one.
      if (!(f & SHOT_MAY_FIRE) && !(chosen == 1 && (f & SHOT_OUT_OF_REACH))) aim_weapon_at(this, 1 - chosen, other);
    }
  }
  return finish_aim(this);
}

int GUNER_UNIT::soldier_aim_point(int x, int y) {
  const int w = ground_weapon(this);
  weapon_aim_at_point(w < 0 ? 0 : w, experience, x, y, soldier_weapon(this, w < 0 ? 0 : w));
  // Without a ground weapon the first one was aimed only to fill the record. Its permission to
  // fire is taken away and the point reported as too close, which makes act_attack_point end the
  // order once the point is not out of reach.
  if (w < 0) g_current_shot.flags = uint8_t((g_current_shot.flags & ~SHOT_MAY_FIRE) | SHOT_TOO_CLOSE);
  if (g_current_shot.flags & SHOT_NO_AMMO) say_default(SAY_OUT_OF_AMMO);
  return finish_aim(this);
}

// Fires what the last aim left in g_current_shot, so an aim must come directly before it. The
// timer and burst count are changed in a copy and taken over only if the shot went off; 0 means
// nothing was fired and the soldier is unchanged.
int GUNER_UNIT::soldier_fire() {
  WEAPON_BURST burst = {work_timer, burst_left};
  const int weapon = g_current_shot.weapon;
  const WEAPON_RECORD* record = g_current_shot.record;
  if (!weapon_fire(&burst)) return 0;
  work_timer = burst.timer;
  burst_left = burst.shots;
  heading = uint8_t(heading_of_facing(g_current_shot.direction));
  // The second weapon is thrown and has no burst: clearing the count lets act_attack_point finish
  // after a single throw.
  if (weapon == 1) {
    anim = SOLDIER_THROW;
    burst_left = 0;
  } else {
    anim = SOLDIER_FIRE;
  }
  anim_phase = 0;
  if (soldier_desc_of(this)->crouch_to_fire) {
    posture = wanted_posture = 1;
    // Sets the counter three scaled reload times below 256, held within 0 .. 256: a reload of 40
    // gives 256 - 120 = 136, and one of 86 or more gives 0.
    const int64_t down = int64_t(3) * experience_scaled(record->reload_time, experience);
    ticks_since_hit = uint16_t(256 - (down < 0 ? 0 : down > 256 ? 256 : down));
  }
  return 1;
}

// Returns 0 when the target is within reach, whether or not a shot went off, 1 while walking
// towards it, and 2 when the attack cannot go on (failed move, too close or no ammunition). The
// callers decide on these values whether to give up.
int GUNER_UNIT::soldier_approach_target(UNIT* other) {
  const int f = soldier_aim_unit(other, 1);
  if (f & SHOT_OUT_OF_REACH) {
    // Already following a unit: the destination is left alone and only the move's result is asked,
    // so the walk is not restarted and the attack speech not repeated on every call.
    if (destination_kind == DESTINATION_UNIT) return g_move_result == MOVE_FAILED ? 2 : 1;
    soldier_set_destination_unit(this, DESTINATION_UNIT, other);
    if (speech_chance(8)) say_default(SAY_START_ATTACK);
    return 1;
  }
  soldier_clear_destination(this);
  if (f & (SHOT_TOO_CLOSE | SHOT_NO_AMMO)) return 2;
  if (f & SHOT_MAY_FIRE) soldier_fire();
  return 0;
}

// Tries in turn the chosen target, then a recent attacker, then idling. Returns 1 only when a shot
// was fired.
int GUNER_UNIT::act_stand() {
  if (flags & UF_HOLD_FIRE) {
    soldier_idle(this);
    return 0;
  }
  if (!soldier_has_ammo(this)) {
    if (speech_chance(128)) say_default(SAY_OUT_OF_AMMO);
    soldier_idle(this);
    return 0;
  }
  soldier_search_target(this, 128);
  if (UNIT* t = chosen_target) {
    const int f = soldier_aim_unit(t, 0);
    if (f & SHOT_MAY_FIRE) {
      soldier_fire();
      return 1;
    }
    // Turns towards a target that is only waiting for the timer or similar. A target the weapon
    // cannot reach, or a running animation phase, leaves the heading alone.
    if (!(f & (SHOT_OUT_OF_REACH | SHOT_TOO_CLOSE)) && anim_phase == 0) soldier_face_point(this, g_current_shot.aim_x, g_current_shot.aim_y);
    soldier_idle(this);
    return 0;
  }
  // An attacker is pursued only without a hold order, while the hit is less than 64 old and the
  // attacker's cell lies within the scaled alarm range.
  if (!(flags & UF_HOLD_POSITION) && retaliation_target && retaliation_age < 64) {
    const int32_t d = octagonal_cells(retaliation_target->cell_x - cell_x, retaliation_target->cell_y - cell_y);
    if (d < soldier_scaled(this, description->alarm_range)) {
      action = ACTION_RETALIATE;
      target = retaliation_target;
      // The present cell is kept as home: act_retaliate measures the pursuit from it and returns
      // to it afterwards.
      action_arg.set_xy(cell_x, cell_y);
      return 0;
    }
  }
  soldier_idle(this);
  return 0;
}

int GUNER_UNIT::order_attack_unit(const ORDER_ENTRY* entry) {
  // Codes below ORDER_FIRST_UNIT_CODE carry no unit in their argument, so it must not be read as
  // one. An order without a unit, or on the soldier itself, is refused with 0.
  UNIT* other = entry->code >= ORDER_FIRST_UNIT_CODE ? entry->arg.unit() : nullptr;
  if (!other || other == this) return 0;
  action = ACTION_ATTACK_UNIT;
  target = other;
  return 1;
}

int GUNER_UNIT::act_attack_unit() {
  if (!target || soldier_approach_target(target) == 2) {
    soldier_clear_destination(this);
    return 1;
  }
  return 0;
}

int GUNER_UNIT::order_attack_point(const ORDER_ENTRY* entry) {
  if (ground_weapon(this) < 0) return 0;
  action = ACTION_ATTACK_POINT;
  // Unlike the advance orders, which keep cells, this argument stays in map pixels, as the aim
  // needs them.
  action_arg.set_xy(entry->arg.x(), entry->arg.y());
  return 1;
}

int GUNER_UNIT::act_attack_point() {
  const int f = soldier_aim_point(action_arg.x(), action_arg.y());
  if (f & SHOT_NO_AMMO) {
    soldier_clear_destination(this);
    return 1;
  }
  if (!(f & SHOT_OUT_OF_REACH)) {
    soldier_clear_destination(this);
    if (f & SHOT_TOO_CLOSE) return 1;
    if (f & SHOT_MAY_FIRE) {
      soldier_fire();
      // The order lasts until the burst is used up; with shots left, the next calls go on firing
      // at the same point.
      return burst_left == 0;
    }
    return 0;
  }
  // The move result counts only once this action has set a cell destination; before that it could
  // be the outcome of an earlier move.
  if (destination_kind == DESTINATION_CELL && g_move_result == MOVE_FAILED) {
    soldier_clear_destination(this);
    return 1;
  }
  // Pixels to cells of 32: x = 100 becomes cell 3.
  soldier_set_destination_point(this, DESTINATION_CELL, int16_t(action_arg.x() >> 5), int16_t(action_arg.y() >> 5));
  return 0;
}

int GUNER_UNIT::order_advance(const ORDER_ENTRY* entry) {
  action = ACTION_ADVANCE;
  action_arg.set_xy(entry->arg.x(), entry->arg.y());
  return 1;
}

int GUNER_UNIT::act_advance() {
  if (!(flags & UF_HOLD_FIRE)) {
    if (!soldier_has_ammo(this)) {
      if (speech_chance(128)) say_default(SAY_OUT_OF_AMMO);
    } else {
      soldier_search_target(this, 128);
      // With a target, about three calls in four try to shoot and the fourth just walks on, so the
      // soldier keeps gaining ground under fire. The number is drawn only when there is a target.
      if (chosen_target && (random_sync() & 3) != 0) {
        if (soldier_aim_unit(chosen_target, 0) & SHOT_MAY_FIRE) {
          soldier_fire();
          // Firing stops the walk. The next call that does not fire finds no cell destination and
          // sets it again from action_arg.
          soldier_clear_destination(this);
          return 0;
        }
      }
    }
  }
  if (destination_kind == DESTINATION_CELL) return soldier_move_finished(this);
  soldier_set_destination_point(this, DESTINATION_CELL, action_arg.x(), action_arg.y());
  return 0;
}

// Unlike act_advance, this leaves the route to close in on a target. When the approach gives 2 the
// walk resumes, and since the approach replaced or cleared the cell destination, it is set anew
// below.
int GUNER_UNIT::act_attack_move() {
  if (!(flags & UF_HOLD_FIRE)) {
    if (!soldier_has_ammo(this) && speech_chance(64)) say_default(SAY_OUT_OF_AMMO);
    soldier_search_target(this, 256);
    if (chosen_target && soldier_approach_target(chosen_target) != 2) return 0;
  }
  if (destination_kind == DESTINATION_CELL) return soldier_move_finished(this);
  soldier_set_destination_point(this, DESTINATION_CELL, action_arg.x(), action_arg.y());
  return 0;
}

int GUNER_UNIT::act_retaliate() {
  bool give_up = (flags & (UF_HOLD_FIRE | UF_HOLD_POSITION)) || !target;
  if (!give_up && !soldier_has_ammo(this)) {
    say_default(SAY_OUT_OF_AMMO);
    give_up = true;
  }
  if (!give_up) {
    soldier_search_target(this, 128);
    UNIT* foe = chosen_target ? chosen_target : target;
    const int r = soldier_approach_target(foe);
    const int32_t home = octagonal_cells(action_arg.x() - cell_x, action_arg.y() - cell_y);
    // The distance from home counts only while walking (r is 1): a soldier who can already reach
    // its foe fights on even beyond the alarm range.
    give_up = r == 2 || (r == 1 && home > soldier_scaled(this, description->alarm_range));
  }
  if (give_up) {
    soldier_clear_destination(this);
    // Giving up becomes an advance whose argument is still the home cell, so the soldier walks
    // back. The destination is cleared first, or act_advance could take a cell destination left
    // over as its own.
    action = ACTION_ADVANCE;
    target = nullptr;
  }
  return unit_orders_waiting(&orders) > 0;
}

// Aims a waiting shot with the weapon that fires its kind; 0 when the soldier has none. The
// soldier turns to the aim point only while the shot's target still exists.
int GUNER_UNIT::weapon_for_target(SHOT_RECORD* shot) {
  const WEAPON_RECORD* weapon = unit_desc_weapon_for_shot(description, shot->description);
  if (!weapon) return 0;
  weapon_aim_shot(this, shot, weapon, 0);
  if (unit_by_id(shot->target)) soldier_face_point(this, shot->target_x, shot->target_y);
  return 1;
}

uint32_t GUNER_UNIT::command_set() {
  // Bits 0 to 3 and 15 to 17 are offered unconditionally, bits 4 and 5 need ammunition, and bit 14
  // needs a mine that can be laid in the soldier's own cell.
  uint32_t bits = 0xFu | (7u << 15);
  if (soldier_has_ammo(this)) bits |= 3u << 4;
  if (can_lay_mine(cell_x, cell_y)) bits |= 1u << 14;
  return bits;
}

namespace {
bool inside_move_border(int x, int y) {
  // Keeps four cells free along each edge: on a map 64 wide, x may be 4 .. 59.
  return x >= 4 && y >= 4 && x < g_map.width - 4 && y < g_map.height - 4;
}
}  // namespace

uint32_t GUNER_UNIT::target_actions(const void* query) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  if (UNIT* t = q->target) {
    // An attackable unit without ammunition to attack it gives no action at all; entering is
    // considered only for units that are not attackable.
    if (t->is_attackable_by(owner)) return soldier_has_ammo(this) ? uint32_t(TARGET_ACTION_ATTACK_UNIT) : 0u;
    return can_enter(t) && t->accepts_unit(this) ? uint32_t(TARGET_ACTION_ENTER_UNIT) : 0u;
  }
  return inside_move_border(q->x >> 5, q->y >> 5) ? uint32_t(TARGET_ACTION_MOVE) : 0u;
}

// Expects exactly one action bit, since the comparisons are for equality; a combination of bits
// gives 0.
int GUNER_UNIT::target_reach(const void* query, uint32_t action_bits) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  if (action_bits == TARGET_ACTION_MOVE) return inside_move_border(q->x >> 5, q->y >> 5) ? 2 : 0;
  if (action_bits == TARGET_ACTION_ATTACK_UNIT) {
    if (!soldier_has_ammo(this)) return 0;
    const WEAPON_RECORD* w = soldier_weapon(this, 0);
    int32_t x = q->x, y = q->y;
    if (q->target) q->target->distance_to(pixel_x(), pixel_y(), &x, &y);
    const int32_t d = math_octagonal(x - pixel_x(), y - pixel_y());
    if (d <= soldier_scaled(this, w->range)) return 2;
    return d >= soldier_scaled(this, w->dead_zone) ? 1 : 0;
  }
  if (action_bits == TARGET_ACTION_ENTER_UNIT) return q->target && can_enter(q->target) && q->target->accepts_unit(this) ? 2 : 0;
  return 0;
}

int GUNER_UNIT::can_attack_move_to(int x, int y) { return soldier_has_ammo(this) ? can_move_to(x, y) : 0; }

int GUNER_UNIT::can_attack_unit(UNIT* other) {
  // Needs only that the owner sees the unit; distance is not looked at, as the attack itself walks
  // into reach.
  if (!other || !other->is_seen_by(owner)) return 0;
  return soldier_has_ammo(this) ? 2 : 0;
}

// Answers from the first weapon's reach even when the ground weapon is the second.
int GUNER_UNIT::can_attack_point(int x, int y) {
  const int w = ground_weapon(this);
  if (w < 0 || !soldier_weapon_usable(this, w)) return 0;
  const WEAPON_RECORD* first = soldier_weapon(this, 0);
  const int32_t d = math_octagonal(x - pixel_x(), y - pixel_y());
  // Inside the dead zone the answer is 0, within range 2, and beyond it 1. The dead zone is tested
  // first, because such a point is also within range.
  if (d < soldier_scaled(this, first->dead_zone)) return 0;
  return d <= soldier_scaled(this, first->range) ? 2 : 1;
}
