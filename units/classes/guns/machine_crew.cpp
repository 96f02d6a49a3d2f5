// The emplacement's crew: a soldier mans it, speaks and gains experience for it, is hit
// through it and leaves it; and the manned emplacement's boarding of a van, its death and
// its wreck.
#include "units/classes/guns/machine_crew.h"

#include "engine/maths/random.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "units/boarding.h"
#include "units/classes/unit_classes.h"
#include "units/combat/combat.h"
#include "units/unit_orders.h"
#include "units/unit_records.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/units/light_desc.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/effects/effect_pools.h"
#include "world/map/zones.h"

namespace {

// Carries the news from act_enter to machine_run_action. It cannot be a field of the emplacement,
// because act_enter deletes that object before returning.
bool g_went_aboard = false;

const SOLDIER_DESC* crew_desc(const MACHINE_UNIT* m) {
  // The class bit is tested before the cast. Null comes back for an unmanned emplacement as well
  // as for a crew of another class, so callers need one check for both.
  const UNIT_DESC* d = m->crew[0].snapshot.description;
  return d && (d->flags & SOLDIER_DESC_CLASS_BIT) ? dynamic_cast<const SOLDIER_DESC*>(d) : nullptr;
}

int clamp_rank(int rank) { return rank < 0 ? 0 : rank > 3 ? 3 : rank; }

uint16_t capped_experience(int64_t e) { return uint16_t(e < 0 ? 0 : e > 32768 ? 32768 : e); }

// The crew soldier leaves with an order to the cell.
void release_with_order(MACHINE_UNIT* m, uint8_t code, int x, int y) {
  // When no soldier could be created the order is simply dropped.
  if (UNIT* soldier = machine_release_crew(m)) unit_push_order_xy(&soldier->orders, code, int16_t(x), int16_t(y));
}

}  // namespace

UNIT* machine_release_crew(MACHINE_UNIT* m) {
  UNIT_SNAPSHOT& record = m->crew[0].snapshot;
  // The soldier is created for the emplacement's present owner, so this must come before the
  // transfer to nobody below.
  UNIT* soldier = record.description ? create_unit(record.description, m->owner) : nullptr;
  if (soldier) {
    unit_place_from_snapshot(&record, m->pixel_x(), m->pixel_y(), m->gun_facing, soldier);
    soldier->last_damage = m->last_damage;
    soldier->last_hit_tick = m->last_hit_tick;
    soldier->ai_target = m->ai_target;
    soldier->put_on_map();
  }
  // The record above is a reference into this crew place, so it may be cleared only after the
  // soldier has been filled from it.
  crew_record_clear(&m->crew[0]);
  m->experience = 0;
  // A dead emplacement keeps its owner; only a living one changes hands.
  if (!(m->flags & UF_DEAD)) transfer_unit(m, UNIT_OWNER_NOBODY);
  return soldier;
}

bool machine_run_action(MACHINE_UNIT* m) {
  // The flag is cleared before the action and again after reading, so one emplacement's boarding
  // is never taken for another's. After a true answer the caller must not touch m.
  g_went_aboard = false;
  unit_run_action(m);
  const bool aboard = g_went_aboard;
  g_went_aboard = false;
  return aboard;
}

int MACHINE_UNIT::order_unload(const ORDER_ENTRY* entry) {
  if (!manned()) return 0;
  return receiver_order_unload(this, entry);
}

// Unloaded to its own cell, the crew runs to a cell beside it.
int MACHINE_UNIT::act_unload() {
  // The action is over after a single run, whether or not a soldier came out.
  if (!manned()) return 1;
  int x = action_arg.x(), y = action_arg.y();
  if (x == cell_x && y == cell_y) pick_cell_near(cell_x, cell_y, 1, 0, &x, &y);
  release_with_order(this, ORDER_ADVANCE, x, y);
  return 1;
}

// The crew leaves the wreck attacking toward a cell near it.
void MACHINE_UNIT::tick_dead() {
  // The crew must leave before delete_unit, since the soldier's record lives inside this object.
  if (manned()) {
    int x = cell_x, y = cell_y;
    pick_cell_near(cell_x, cell_y, 3, 0, &x, &y);
    release_with_order(this, ORDER_ATTACK_MOVE, x, y);
  }
  delete_unit(this);
}

void MACHINE_UNIT::on_killed(int death_flags, int killer) {
  UNIT::on_killed(death_flags, killer);
  // With DEATH_NO_CREW the soldier dies too: the loss is reported while his record still exists,
  // then the place is cleared, so tick_dead finds nobody to release. Without the flag he stays in
  // place and tick_dead lets him out.
  if ((death_flags & DEATH_NO_CREW) && manned()) {
    if (g_game.game_mode) g_game.game_mode->unit_lost(this, &crew[0].snapshot);
    crew_record_clear(&crew[0]);
  }
  flash_timer = 0;
}

int MACHINE_UNIT::hit_by_shot(SHOT_RECORD* shot, int test) {
  // A real shot at a manned emplacement also strikes the crew in three cases of four. A test draws
  // no random step, and the base handles the shot against the emplacement in every case.
  if (manned() && !test && ((random_sync_step() >> 16) & 3) != 0) {
    const SOLDIER_DESC* d = crew_desc(this);
    UNIT_SNAPSHOT& c = crew[0].snapshot;
    int32_t x = 0, y = 0;
    const int32_t distance = distance_to(shot->target_x, shot->target_y, &x, &y) - description->radius;
    int explosion = -1;
    // Without a soldier description there is no armour to reckon with, and -1 skips the crew's
    // damage.
    const int damage = d ? compute_hit_damage(this, distance, 0, c.experience, &d->armour, 0, shot, &explosion, 0) : -1;
    if (damage > 0) {
      if (shot->owner <= UNIT_OWNER_NOBODY) last_damage = shot->owner;
      // Health stops at 0 and the soldier is not killed here; the next tick_alive finds the 0,
      // puts him out and kills him.
      c.health = uint16_t(c.health > damage ? c.health - damage : 0);
      // Being hit teaches the soldier: a scaled hp_loss of 100 and damage of 20 give 2000 >> 8, or
      // 7 points. Damage of 2 would give 0 and is raised to 1.
      const int64_t gain = (int64_t(experience_scaled(d->hp_loss, c.experience)) * damage) >> 8;
      c.experience = capped_experience(int64_t(c.experience) + (gain < 1 ? 1 : gain));
    }
  }
  return UNIT::hit_by_shot(shot, test);
}

int32_t MACHINE_UNIT::add_experience(int32_t amount) {
  if (!manned()) return experience;
  UNIT_SNAPSHOT& c = crew[0].snapshot;
  c.experience = capped_experience(int64_t(c.experience) + amount);
  // The emplacement aims with its own experience field, so the soldier's new value is copied
  // there. An unmanned one gains nothing.
  experience = c.experience;
  return experience;
}

const void* MACHINE_UNIT::select_sound(int rank) {
  const SOLDIER_DESC* d = crew_desc(this);
  // Select and acknowledge sounds come from the soldier's gun_sounds, while say_default uses his
  // ordinary sounds.
  return d ? &d->gun_sounds.select[clamp_rank(rank)] : UNIT::select_sound(rank);
}

const void* MACHINE_UNIT::ack_sound(int rank, int order) {
  const SOLDIER_DESC* d = crew_desc(this);
  if (!d) return UNIT::ack_sound(rank, order);
  // The sign bit is masked off so that the remainder cannot become a negative index.
  return &d->gun_sounds.ack[clamp_rank(rank)][(order & 0x7FFFFFFF) % ORDER_SOUNDS];
}

// The crew speaks for the emplacement; an unmanned one is silent.
void MACHINE_UNIT::say_default(int n) {
  // Numbers from 128 up are left to the base and are spoken even without a crew.
  if (n >= 128) {
    UNIT::say_default(n);
    return;
  }
  if (const SOLDIER_DESC* d = crew_desc(this)) say(n, &d->sounds.events[0][0]);
}

// A soldier mans it.
int MACHINE_UNIT::accepts_unit(UNIT* u) {
  if (!u || manned() || (flags & UF_DEAD) || !description->may_take(u->description)) return 0;
  // Only nobody's emplacement or one of the soldier's own side may be manned.
  return owner == UNIT_OWNER_NOBODY || owner == u->owner;
}

int MACHINE_UNIT::ready_to_board(UNIT*, int) { return !(flags & UF_DEAD); }

int MACHINE_UNIT::take_aboard(UNIT* u) {
  // The soldier is copied into the crew place, including what machine_release_crew later needs to
  // create him again.
  crew_record_from_unit(&crew[0], u);
  const MACHINE_DESC* d = machine_desc(this);
  crew[0].extra[0] = uint8_t(d ? d->animation : 0);
  crew[0].extra[1] = 0;
  experience = u->experience;
  ai_target = u->ai_target;
  // The emplacement takes the soldier's side, the reverse of the transfer made when he leaves.
  transfer_unit(this, u->owner);
  return 1;
}

// The manned emplacement goes aboard a van; the van comes to it.
int MACHINE_UNIT::can_enter(UNIT* other) {
  if ((flags & UF_DEAD) || !manned() || !other || !other->description) return 0;
  return description->may_enter(other->description) > 0;
}

int MACHINE_UNIT::order_enter(const ORDER_ENTRY* entry) {
  // Only codes from ORDER_FIRST_UNIT_CODE carry a unit in their argument; for lower ones the
  // argument is not read as one.
  UNIT* other = entry->code >= ORDER_FIRST_UNIT_CODE ? entry->arg.unit() : nullptr;
  if (!other || other == this || !can_enter(other) || !other->accepts_unit(this)) return 0;
  action = ACTION_ENTER;
  target = other;
  return 1;
}

int MACHINE_UNIT::act_enter() {
  UNIT* van = target;
  // The van is asked anew on each run, because it may have filled up or died since the order; the
  // action then ends.
  if (!van || !can_enter(van) || !van->accepts_unit(this)) return 1;
  if (!van->ready_to_board(this, 1)) {
    // Until the van is ready, it is told to prepare and the action stays open with 0.
    van->prepare_boarding(this);
    return 0;
  }
  // The van must take its records from this object before the deletion below.
  van->take_aboard(this);
  // It lives on as the van's two records; nothing may touch this object afterwards.
  g_went_aboard = true;
  delete_unit(this);
  return 0;
}
