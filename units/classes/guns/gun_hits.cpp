// A gun's hits (a direct hit also hurts one crew soldier), its death and the release of
// the surviving crew from the wreck.
#include "engine/maths/random.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "units/classes/guns/gun_units.h"
#include "units/combat/combat.h"
#include "units/unit_occupancy.h"
#include "units/unit_orders.h"
#include "units/unit_records.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/effects/effect_pools.h"
#include "world/map/land_unit.h"
#include "world/map/zones.h"

namespace {
// A shot aimed at the gun itself hurts one soldier through his crew record before the base class
// handles the hit on the gun. A soldier brought to zero health stays in the record until a later
// tick brings him out. Death removes the footprint, and drops the records when the crew must not
// survive or is riding in the tractor. Whoever is still recorded comes out in tick_dead, which
// deletes the gun in the same call.
bool filled(const CREW_RECORD& c) { return c.snapshot.description != nullptr; }

// The place a direct hit reaches: the only filled one, or a draw between two; -1 none.
int hit_place(const GUN_UNIT* gun) {
  const bool a = filled(gun->crew[0]), b = filled(gun->crew[1]);
  if (a && b) return int(random_sync_step() >> 16 & 1);
  return a ? 0 : b ? 1 : -1;
}

void hit_crew(GUN_UNIT* gun, CREW_RECORD& c, SHOT_RECORD* shot, int32_t distance) {
  int explosion = -1;
  const TOWGUN_DESC* d = gun_desc(gun);
  const int through = compute_hit_damage(gun, distance - gun->description->radius, gun->facing, gun->experience,
                                         &d->protection, -1, shot, &explosion, 0);
  if (through <= 0) return;
  const UNIT_DESC* soldier = c.snapshot.description;
  const uint16_t damage = shot->damage;
  // The shot is borrowed for a second pass, now against the soldier's armour, with what came
  // through the gun's protection as its damage. The old value must be back before the function
  // returns, because UNIT::hit_by_shot gets the same shot.
  shot->damage = uint16_t(through > 65535 ? 65535 : through);
  const int hurt = compute_hit_damage(gun, distance - soldier->radius, gun->facing, c.snapshot.experience,
                                      &soldier->armour, -1, shot, &explosion, 0);
  shot->damage = damage;
  if (hurt <= 0) return;
  if (shot->owner < UNIT_OWNER_NOBODY) gun->last_damage = shot->owner;
  c.snapshot.health = uint16_t(c.snapshot.health > hurt ? c.snapshot.health - hurt : 0);
  // The gain is in 256ths: a scaled hp_loss of 128 with 10 points hurt gives 1280 >> 8 = 5. Even a
  // small wound earns 1, and experience stops at 32768.
  int64_t gain = (int64_t(experience_scaled(soldier->hp_loss, c.snapshot.experience)) * hurt) >> 8;
  if (gain < 1) gain = 1;
  const int64_t e = int64_t(c.snapshot.experience) + gain;
  c.snapshot.experience = uint16_t(e > 32768 ? 32768 : e);
}

void report_lost(GUN_UNIT* gun, const CREW_RECORD& c) {
  if (g_game.game_mode) g_game.game_mode->unit_lost(gun, &c.snapshot);
}
}  // namespace

int GUN_UNIT::hit_by_shot(SHOT_RECORD* shot, int test) {
  // A unit number of 0 is excluded so that a shot with target 0 cannot match.
  if (!tractor && !test && shot->target == id && id != 0) {
    const int i = hit_place(this);
    if (i >= 0) {
      int32_t x = 0, y = 0;
      hit_crew(this, crew[i], shot, distance_to(shot->target_x, shot->target_y, &x, &y));
    }
  }
  return UNIT::hit_by_shot(shot, test);
}

void GUN_UNIT::on_killed(int death_flags, int killer) {
  UNIT::on_killed(death_flags, killer);
  footprint_unmark(&footprint);
  if (!(death_flags & 1)) leave_remains(description, pixel_x(), pixel_y(), facing, team_sight);
  if (death_flags & DEATH_NO_CREW) {
    for (CREW_RECORD& c : crew) {
      if (!filled(c)) continue;
      report_lost(this, c);
      crew_record_clear(&c);
    }
  }
  if (tractor) {
    // The crew rides in the van and stays there.
    tractor->unhook_gun(this);
    tractor = nullptr;
    // Left filled, these records would let tick_dead bring out second copies of soldiers who are
    // in the van.
    for (CREW_RECORD& c : crew) crew_record_clear(&c);
  }
  fire_anim = 0;
}

void GUN_UNIT::tick_dead() {
  for (int i = 0; i < GUN_CREW_PLACES; ++i) {
    if (!filled(crew[i])) continue;
    UNIT* s = gun_release_crew(this, i);
    if (!s) {
      // Nowhere to come out: the record goes with the wreck.
      report_lost(this, crew[i]);
      crew_record_clear(&crew[i]);
    } else if (s->health < 2) {
      kill_unit(s, 0, UNIT_OWNER_NOBODY);
    } else {
      int x = s->cell_x, y = s->cell_y;
      pick_cell_near(s->cell_x, s->cell_y, 3, 0, &x, &y);
      unit_push_order_xy(&s->orders, ORDER_ATTACK_MOVE, int16_t(x), int16_t(y));
    }
  }
  delete_unit(this);
}
