// The soldier (guner): its descriptions, placement, per-tick update, posture, healing and
// bleeding, damage, death and the small answers of its slots.
#include "units/classes/soldiers/guner_unit.h"

#include "engine/maths/random.h"
#include "game/game_state.h"
#include "units/boarding.h"
#include "units/classes/unit_classes.h"
#include "units/combat/combat.h"
#include "units/unit_movement.h"
#include "units/unit_occupancy.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/misc_desc.h"
#include "world/map/land_unit.h"
#include "world/map/map_state.h"
#include "world/players/sides.h"

namespace {
// One description built at the first call and kept for the rest of the run, so soldier_desc_of and
// guner_desc_of can hand out its address instead of null.
const GUNER_DESC& plain_guner() {
  static const GUNER_DESC plain("");
  return plain;
}

// Timers are stored in 16 bits; holding the value at the limit keeps its sign, where a bare cast
// would turn 40000 into -25536.
int32_t clamp16(int64_t v) { return int32_t(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v); }

// The larger of the two weapons' reload times, experience-scaled.
int32_t longest_reload(const GUNER_UNIT* s) {
  const int32_t a = soldier_scaled(s, soldier_weapon(s, 0)->reload_time);
  const int32_t b = soldier_scaled(s, soldier_weapon(s, 1)->reload_time);
  return a > b ? a : b;
}

// The draw has 15 bits, so the shift by 15 scales it to a part of the spread: minimum 5, spread 10
// and a draw of 16384 give 5 + 5 = 10. The result is held to what a byte can store.
uint8_t ai_wait(const AI_WAIT& w) {
  const int32_t v = w.minimum + int32_t((int64_t(random_sync()) * w.spread) >> 15);
  return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}
// As ai_wait, but the sum is divided before it is held to 16 bits: minimum 100, spread 50, a draw
// of 16384 and divisor 4 give 125 / 4 = 31.
uint16_t ai_wait_wide(const AI_WAIT& w, int divisor) {
  const int64_t v = (w.minimum + ((int64_t(random_sync()) * w.spread) >> 15)) / divisor;
  return uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v);
}

// True in one tick of 64, chosen by the low six bits of the id, so health work is spread over the
// ticks: id 70 has its turn at ticks 6, 70 and 134.
bool in_health_phase(const GUNER_UNIT* s) { return (s->id & 63) == (g_game.game_tick & 63); }
}  // namespace

const SOLDIER_DESC* soldier_desc_of(const GUNER_UNIT* soldier) {
  // The class bit is tested before the cast, so a description of another class falls through to
  // the empty one without a cast.
  if (soldier->description && (soldier->description->flags & SOLDIER_DESC_CLASS_BIT))
    if (auto* d = dynamic_cast<const SOLDIER_DESC*>(soldier->description)) return d;
  return &plain_guner();
}

const GUNER_DESC* guner_desc_of(const GUNER_UNIT* soldier) {
  if (soldier->description && (soldier->description->flags & GUNER_DESC_CLASS_BIT))
    if (auto* d = dynamic_cast<const GUNER_DESC*>(soldier->description)) return d;
  return &plain_guner();
}

// The mask keeps the index inside the two weapons.
const WEAPON_RECORD* soldier_weapon(const GUNER_UNIT* soldier, int i) { return &guner_desc_of(soldier)->weapons[i & 1]; }

bool soldier_weapon_usable(const GUNER_UNIT* soldier, int i) {
  const WEAPON_RECORD* w = soldier_weapon(soldier, i);
  // The weapon names its counter, so both weapons may draw on the same one.
  return w->shot && int32_t(soldier->ammunition[w->ammo_counter & 1]) >= w->ammo_per_shot;
}

bool soldier_has_ammo(const GUNER_UNIT* soldier) {
  return soldier_weapon_usable(soldier, 0) || soldier_weapon_usable(soldier, 1);
}

int32_t soldier_scaled(const GUNER_UNIT* soldier, const DESC_PAIR& pair) {
  return experience_scaled(pair, soldier->experience);
}

// Gives 0 to span - 1 for a positive span: span 32 and a draw of 16384 give 16.
int sync_span(int span) { return int((int64_t(random_sync()) * span) >> 15); }
int sync_bit() { return int(random_sync_step() >> 16 & 1); }
int sync_byte() { return int(random_sync_step() >> 16 & 0xFF); }
// The mask n - 1 picks the low bits, which is why n must be a power of two: for 8 it tests three
// bits.
bool sync_chance(int n) { return (random_sync() & (n - 1)) == 0; }

int GUNER_UNIT::place(const PLACEMENT_RECORD* record) {
  SMALL_UNIT::place(record);
  path_state_clear(&path);
  destination_kind = DESTINATION_NONE;
  destination.clear();
  move_state = 0;
  step = SOLDIER_STEP{};
  // Folds 32 directions into 8 headings: 13 becomes 3, 31 becomes 7.
  heading = uint8_t((record->direction & 31) / 4);
  posture = wanted_posture = 0;
  anim = anim_phase = 0;
  reset_screen_record(&screen);
  chosen_target = nullptr;
  burst_left = 0;
  // Starts at a random part of the longer reload, so soldiers placed together are not all ready in
  // the same tick: reload 80 and a draw of 512 give 40.
  work_timer = int16_t(clamp16((int64_t(sync_span(1024)) * longest_reload(this)) >> 10));
  rescan_delay = uint16_t(sync_span(32));
  ai_state &= uint8_t(~1u);
  // Each wait takes a draw from the synchronised generator; reordering, adding or dropping one
  // changes the values that follow it.
  ai_start_delay = ai_wait(g_misc_desc.ai_soldwaitstartattack);
  ai_enter_near_delay = ai_wait(g_misc_desc.ai_soldwaitagoin);
  ai_enter_delay = ai_wait(g_misc_desc.ai_soldwaitgoin);
  ai_enter_far_delay = ai_wait(g_misc_desc.ai_soldwaitnzgoin);
  ai_zone_delay = ai_wait(g_misc_desc.ai_soldwaittozonemove);
  ai_wander_delay = ai_wait_wide(g_misc_desc.ai_soldwaitrndmove, 4);
  return 1;
}

void GUNER_UNIT::leave_map() {
  refresh_screen_area();
  SMALL_UNIT::leave_map();
}

void GUNER_UNIT::tick_alive() {
  tick_common();
  if (path.retry_delay) --path.retry_delay;
  // Two thresholds keep the posture from flickering: a hit less than 5 ticks old asks for
  // crouching, and only after more than 256 quiet ticks is standing asked for again.
  // change_posture carries the wish out below.
  if (wanted_posture == 1 && ticks_since_hit > 256) wanted_posture = 0;
  else if (wanted_posture == 0 && ticks_since_hit < 5) wanted_posture = 1;
  // During a burst the timer runs below zero. With a reload time of 20 it counts from 0 to -20,
  // returns to 0 and takes one off burst_left; outside a burst it counts down and rests at 0.
  if (burst_left) {
    const int32_t delay = soldier_scaled(this, soldier_weapon(this, 0)->reload_time);
    work_timer = int16_t(clamp16(int32_t(work_timer) - 1));
    if (work_timer <= -delay) {
      work_timer = 0;
      --burst_left;
    }
  } else if (work_timer > 0) {
    --work_timer;
  }
  if (rescan_delay) --rescan_delay;
  switch (anim) {
    case SOLDIER_STAND: animate_stand(); break;
    case SOLDIER_FIRE: animate_fire(); break;
    case SOLDIER_RUN:
      animate_run();
      soldier_update_offset(this);
      break;
    case SOLDIER_THROW: animate_throw(); break;
    default: break;
  }
  change_posture();
  const int32_t max_health = description->health;
  // anim is read afresh here, since the animation just run may have changed it.
  if (anim == SOLDIER_STAND) {
    find_step();
    // Nothing of this object may be touched once this answers true.
    if (boarding_run_action(this)) return;   // the soldier boarded and no longer exists
    take_step();
    const int32_t h = health;
    // take_step may have set the soldier running, hence the second test of anim. Standing heals
    // one point per turn in the middle band: with a maximum of 100, from 25 up to 75.
    if (anim == SOLDIER_STAND && in_health_phase(this) && h >= max_health / 4 && h < max_health - max_health / 4)
      damage_unit(this, 1, 0, 12);
  }
  // Below a quarter the soldier loses a point per turn in any animation: with a maximum of 100, at
  // health 1 to 24. The bands do not overlap, so one tick cannot both heal and bleed.
  if (!(flags & UF_DEAD) && in_health_phase(this) && health >= 1 && health < max_health / 4)
    damage_unit(this, -1, 0, 12);
}

void GUNER_UNIT::change_posture() {
  // A soldier short of the crouch experience keeps its posture. During firing, throwing or dying
  // the wish stays in wanted_posture and is tried again next tick.
  if (experience < soldier_desc_of(this)->crouch_experience || posture == wanted_posture) return;
  if (anim == SOLDIER_FIRE || anim == SOLDIER_THROW || anim == SOLDIER_DIE) return;
  posture = wanted_posture;
  // sight_range answers by posture, so sight is worked out again on standing up.
  if (posture == 0) update_sight();
}

int32_t GUNER_UNIT::sight_range() {
  return posture ? soldier_scaled(this, soldier_desc_of(this)->crouch_sight) : UNIT::sight_range();
}

void GUNER_UNIT::weapon_origin(int, int* screen_x, int* screen_y) {
  *screen_x = 0;
  *screen_y = posture ? 0 : -10;
}

int GUNER_UNIT::change_health(int32_t amount, int death_flags, int player) {
  if (amount < 0) {
    // The map test comes first because an off-map cell has no valid index into the flags.
    const bool cover = map_cell_on_map(cell_x, cell_y) && (g_map.flags[map_cell_index(cell_x, cell_y)] & CELL_BLOCKS_FIRE);
    // Arithmetic shifts round toward minus infinity: a hit never drops below one point.
    if (posture) amount = cover ? amount >> 3 : amount >> 2;
    else if (cover) amount >>= 2;
  }
  if (amount == 0) return 0;
  return UNIT::change_health(amount, death_flags, player);
}

void GUNER_UNIT::on_killed(int death_flags, int killer) {
  // Must come first: the offset depends on the quarter and the run phase, both overwritten below,
  // and tick_dead leaves the remains at the resulting point.
  soldier_update_offset(this);
  UNIT::on_killed(death_flags, killer);
  if (posture == 0) heading = uint8_t(sync_span(8));
  anim = SOLDIER_DIE;
  anim_phase = 0;
  // From here on wanted_posture no longer means a posture: it holds bit 0 of the death flags, and
  // tick_dead leaves no remains when it is 1.
  wanted_posture = uint8_t(death_flags & 1);
  quarter = CELL_QUARTER_NONE;
  spot_set(&spot, spot.x, spot.y, CELL_QUARTER_NONE, spot.side_mask);
}

void GUNER_UNIT::tick_dead() {
  if (anim_phase < 255) {
    animate_die();
    return;
  }
  if (wanted_posture != 1) {
    // Packs three values into one number, posture in bit 0, heading above it and camouflage from
    // bit 8: camouflage 2, heading 3, posture 1 give (256 + 3) * 2 + 1 = 519.
    const uint32_t variant = (uint32_t(description->camouflage & 0xFF) * 128 + heading) * 2 + (posture & 1);
    leave_remains(description, pixel_x(), pixel_y(), variant, team_sight);
  }
  delete_unit(this);
}

int GUNER_UNIT::supply_needs(UNIT* supplier, int32_t* need) {
  const int answer = UNIT::supply_needs(supplier, need);
  // Only the answer 3 is lowered, and only while more than one tick of work_timer remains.
  return answer == 3 && work_timer > 1 ? 2 : answer;
}

void GUNER_UNIT::on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) {
  if (chosen_target == other) {
    chosen_target = nullptr;
    rescan_delay = 0;
  }
  UNIT::on_unit_transferred(other, player, new_id);
}

void GUNER_UNIT::on_unit_removed(UNIT* other) {
  if (chosen_target == other) {
    chosen_target = nullptr;
    // With no delay left the soldier need not wait out the old one before looking for another
    // target.
    rescan_delay = 0;
  }
  UNIT::on_unit_removed(other);
  // The kind is tested first, since only kinds from DESTINATION_UNIT up are read as a unit. Kind
  // and content are cleared together so that neither outlives the removed unit.
  if (destination_kind >= DESTINATION_UNIT && destination.unit() == other) {
    destination_kind = DESTINATION_NONE;
    destination.clear();
  }
}

void GUNER_UNIT::halt() {
  chosen_target = nullptr;
  rescan_delay = 0;
  soldier_clear_destination(this);
  UNIT::halt();
}

int GUNER_UNIT::order_move(const ORDER_ENTRY* entry) {
  action = ACTION_MOVE;
  action_arg.set_xy(entry->arg.x(), entry->arg.y());
  soldier_set_destination_point(this, DESTINATION_CELL, entry->arg.x(), entry->arg.y());
  return 1;
}

int GUNER_UNIT::act_move() { return soldier_move_finished(this); }

PATH_STATE* GUNER_UNIT::path_record() { return &path; }

int32_t GUNER_UNIT::walk_speed() {
  const SOLDIER_DESC* d = soldier_desc_of(this);
  return soldier_scaled(this, posture ? d->crouch_move_speed : d->move_speed);
}

int GUNER_UNIT::plan_priority() {
  if (destination_kind == DESTINATION_NONE) return 0;
  // A soldier not yet running asks for planning only with a new path, or with a requested one
  // whose retry delay tick_alive has counted down to 0.
  if (anim != SOLDIER_RUN && !(path.status == PATH_NEW || (path.status == PATH_REQUESTED && path.retry_delay == 0)))
    return 0;
  const int32_t p = walk_speed() / 8;
  return p < 0 ? 0 : p > 255 ? 255 : int(p);
}

int GUNER_UNIT::plan_wait_priority() { return unit_plan_wait_priority(this, &path); }

int GUNER_UNIT::can_take_cover() { return 1; }
int GUNER_UNIT::can_scatter() { return 1; }
