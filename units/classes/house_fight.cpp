// The house's garrison in a fight: the places' targets and fire from the windows, hits
// through the nearest window, the house's damage states and death, and the experience
// and supply shared among the occupants.
#include <cstdlib>

#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "units/classes/soldiers/guner_unit.h"
#include "units/classes/house_unit.h"
#include "units/combat/combat.h"
#include "units/unit_table.h"
#include "world/descriptions/shot_desc.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/effects/effect_pools.h"
#include "world/players/line_of_fire.h"
#include "world/players/sides.h"

namespace {

bool is_guner(const UNIT_DESC* d) { return d && (d->flags & GUNER_DESC_CLASS_BIT); }
const GUNER_DESC* guner_of(const UNIT_SNAPSHOT& r) {
  return is_guner(r.description) ? dynamic_cast<const GUNER_DESC*>(r.description) : nullptr;
}
// Takes 64 bits so that a sum can pass the 16-bit range before it is cut to 0..32768.
uint16_t capped_experience(int64_t e) { return uint16_t(e < 0 ? 0 : e > 32768 ? 32768 : e); }

// The occupant's first weapon, when it has ammunition for a shot in its record.
const WEAPON_RECORD* armed_weapon(const UNIT_SNAPSHOT& r) {
  const GUNER_DESC* d = guner_of(r);
  if (!d) return nullptr;
  const WEAPON_RECORD* w = &d->weapons[0];
  // The low bit of ammo_counter picks one of the record's two counters, so the index stays in
  // bounds.
  if (!w->shot || int32_t(r.ammunition[w->ammo_counter & 1]) < w->ammo_per_shot) return nullptr;
  return w;
}

void lose_occupant(HOUSE_UNIT* h, int p) {
  // The loss is reported before the place is wiped, because the game mode is handed a pointer to
  // the record itself.
  if (g_game.game_mode) g_game.game_mode->unit_lost(h, &h->places[p]);
  house_clear_place(h, p);
}

int32_t target_preference(const UNIT_DESC* shooter, const UNIT* target) {
  const int32_t t = target->description->target_type;
  return t >= 0 && t < TARGET_TYPES_MAX ? shooter->attack_pref[t] : 0;
}

int32_t scan_delay_of(const HOUSE_UNIT* h) { return h->description->scan_delay < 0 ? 0 : h->description->scan_delay; }

uint16_t u16_of(int64_t v) { return uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v); }

}  // namespace

// The first loop runs on each call: it finds the places able to shoot and drops targets that may
// no longer be attacked. The search through the unit table waits for rescan_delay, then gives each
// able place its best target anew.
void house_choose_targets(HOUSE_UNIT* h, const HOUSE_KIND_INFO& info) {
  const int n = house_place_count(info);
  bool qualifies[HOUSE_PLACES] = {};
  int32_t range[HOUSE_PLACES] = {}, dead_zone[HOUSE_PLACES] = {};
  int32_t largest = 0;
  bool any = false;
  for (int p = 0; p < HOUSE_PLACES; ++p) {
    const WEAPON_RECORD* w = p < n ? armed_weapon(h->places[p]) : nullptr;
    if (w) {
      range[p] = experience_scaled(w->range, h->places[p].experience);
      dead_zone[p] = experience_scaled(w->dead_zone, h->places[p].experience);
    }
    // A range of 0 or less rates nothing (the rating divides by it).
    if (!w || range[p] <= 0) {
      h->place_targets[p] = nullptr;
      continue;
    }
    qualifies[p] = any = true;
    if (range[p] > largest) largest = range[p];
    if (h->place_targets[p] && !h->place_targets[p]->is_attackable_by(h->owner)) h->place_targets[p] = nullptr;
  }
  if (!any) return;
  // tick_alive also takes one off per tick while the house is occupied, so a wait of 20 is gone
  // after about ten ticks when this is reached on each of them.
  if (h->rescan_delay) {
    --h->rescan_delay;
    return;
  }
  int64_t best_rating[HOUSE_PLACES];
  UNIT* best[HOUSE_PLACES] = {};
  for (int64_t& r : best_rating) r = -1111111;
  int64_t nearest = INT64_MAX;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if (u == h || !u->is_attackable_by(h->owner)) continue;
    for (int p = 0; p < n; ++p) {
      if (!qualifies[p]) continue;
      const int32_t fx = house_fire_x(info, p), fy = house_fire_y(info, p);
      int32_t x = 0, y = 0;
      const int32_t d = u->distance_to(fx, fy, &x, &y);
      // Measured before the range test, because the wait chosen at the end depends on enemies
      // beyond the weapons' reach too.
      if (d < nearest) nearest = d;
      if (d < dead_zone[p] || d > range[p]) continue;
      // The part of the range left over, in 1/65536, times the preference. Range 320, distance 80
      // and preference 0 give 49152 * 256, a rating of 24576. The present target gets another
      // 3072, an eighth more, so a slightly better one does not displace it.
      const int64_t product = ((int64_t(range[p]) - d) * 65536 / range[p]) *
                              (target_preference(h->places[p].description, u) + 256);
      int64_t rating = product >> 9;
      if (u == h->place_targets[p]) rating += product >> 12;
      if (rating <= best_rating[p]) continue;
      const WEAPON_RECORD* w = &guner_of(h->places[p])->weapons[0];
      // Tested last, so the line is worked out only for a unit that would otherwise take the lead.
      if (weapon_needs_line(w) && !line_of_fire_clear(fx, fy, x, y)) continue;
      best_rating[p] = rating;
      best[p] = u;
    }
  }
  // A place that found nobody gets null, which drops an old target now out of reach.
  for (int p = 0; p < n; ++p)
    if (qualifies[p]) h->place_targets[p] = best[p];
  // Also true when no enemy was met, as nearest is then still INT64_MAX. A scan delay of 10 gives
  // a wait of 20 plus a random part here, against 10 plus a smaller one below.
  if (nearest > 2 * int64_t(largest)) {
    h->flags |= UF_NO_ENEMY_NEAR;
    h->rescan_delay = u16_of(sync_span(32) + 2 * int64_t(scan_delay_of(h)));
  } else {
    h->flags &= uint16_t(~UF_NO_ENEMY_NEAR);
    h->rescan_delay = u16_of(sync_span(16) + int64_t(scan_delay_of(h)));
  }
}

bool house_fire_places(HOUSE_UNIT* h, const HOUSE_KIND_INFO& info) {
  bool fired = false;
  for (int p = 0; p < house_place_count(info); ++p) {
    UNIT_SNAPSHOT& r = h->places[p];
    const GUNER_DESC* d = guner_of(r);
    if (!d || !h->place_targets[p] || h->fire_timers[p].timer >= 1) continue;
    const WEAPON_RECORD* w = &d->weapons[0];
    // The record serves as the crew of the aim: its ammunition and experience.
    CREW_RECORD crew = {r, {0, 0}};
    // Aiming gets a copy of the record. It goes back into the place only after a shot has come
    // out, so a refused aim or shot leaves the occupant as he was.
    weapon_aim_own_ammo(p, house_fire_x(info, p), house_fire_y(info, p), h->place_targets[p], &crew, w,
                        info.bonus_shot_range, info.bonus_shot_dead_zone);
    if (!(g_current_shot.flags & SHOT_MAY_FIRE)) continue;
    // Read before the record is overwritten, so the scatter and the hold use the experience he had
    // when aiming.
    const int32_t e = r.experience;
    SHOT_RECORD* shot = weapon_fire_own_ammo(&h->fire_timers[p]);
    if (!shot) continue;
    r = crew.snapshot;
    shot->description->scatter_shot(shot, experience_scaled(w->speed, e), experience_scaled(w->accuracy, e),
                                    experience_scaled(w->range, e), 0);
    // A fire animation speed below 1 counts as 1.
    int32_t speed = experience_scaled(d->speed_pair(SOLDIER_FIRE * 2), e);
    if (speed < 1) speed = 1;
    const int32_t hold = 256 / speed;
    // Speed 16 holds for 16 ticks, speed 64 for 4. The timer is raised to the hold but not
    // lowered, so a longer reload stands.
    if (h->fire_timers[p].timer < hold) h->fire_timers[p].timer = int16_t(hold > INT16_MAX ? INT16_MAX : hold);
    // Directions go round a circle of 32, windows in steps of 8. Direction 30 against window 0
    // gives 30, folded to 2, which is within 5 and starts the window's countdown; direction 8 is
    // too far round.
    int turn = std::abs((g_current_shot.direction & 31) - info.place[p].window * 8) & 31;
    if (turn > 16) turn = 32 - turn;
    if (turn <= 5) h->window_countdowns[p] = 32;
    fired = true;
  }
  return fired;
}

// Shots were scattered with the occupant's values when fired; they fly when their wait ends.
int HOUSE_UNIT::weapon_for_target(SHOT_RECORD*) { return 1; }

int HOUSE_UNIT::take_hit(SHOT_RECORD*, int* explosion, int) {
  *explosion = -1;
  return -1;
}

// Occupants are dealt with first, then the house. An occupant's hit is computed twice: against the
// window's protection, then, with what came through, against his own armour. With test set the
// occupants are skipped and the house is measured from its site point alone.
int HOUSE_UNIT::hit_by_shot(SHOT_RECORD* shot, int test) {
  HOUSE_KIND_INFO info;
  if (!house_info(this, &info) || (flags & UF_DEAD)) return -1;
  const int32_t px = shot->target_x, py = shot->target_y;
  int32_t nearest = math_octagonal(px - info.site_x, py - info.site_y);
  int explosion = -1;
  if (!test) {
    bool died = false;
    for (int p = 0; p < house_place_count(info); ++p) {
      const int32_t d = math_octagonal(px - house_fire_x(info, p), py - house_fire_y(info, p));
      if (d < nearest) nearest = d;
      UNIT_SNAPSHOT& r = places[p];
      if (!r.description) continue;
      const int window = compute_hit_damage(this, d - description->radius, 0, r.experience, info.protection, 0, shot,
                                            &explosion, 0);
      if (window <= 0) continue;
      // A copy, because the other places and the house itself still need the shot's full damage.
      SHOT_RECORD through = *shot;
      through.damage = u16_of(window);
      const int damage = compute_hit_damage(this, d - r.description->radius, 0, r.experience, &r.description->armour, 0,
                                            &through, &explosion, 0);
      if (damage <= 0) continue;
      // Set before lose_occupant, so that the game mode called from there finds the shooter's
      // player on the house.
      if (shot->owner <= UNIT_OWNER_NOBODY) last_damage = shot->owner;
      // This test also keeps the unsigned subtraction below from passing zero.
      if (r.health <= damage) {
        lose_occupant(this, p);
        died = true;
        continue;
      }
      r.health = uint16_t(r.health - damage);
      const int64_t gain = (int64_t(experience_scaled(r.description->hp_loss, r.experience)) * damage) >> 8;
      r.experience = capped_experience(int64_t(r.experience) + gain);
    }
    // Left until the loop is over, so the house changes hands after the last place has been dealt
    // with.
    if (died) house_release_if_empty(this);
  }
  const int own =
      compute_hit_damage(this, nearest - description->radius, 0, experience, info.armour, 0, shot, &explosion, test);
  // A negative result skips retaliation. Zero goes on: the shooter is remembered and nearby units
  // are alerted, though no health is lost.
  if (own < 0) return -1;
  UNIT* shooter = unit_by_id(shot->shooter);
  if (shooter && owner <= 12 && shooter->owner <= 12 && (shooter->team_sight & g_side_bits[owner]) &&
      (g_enemy_masks[owner] >> shooter->owner & 1)) {
    retaliation_target = shooter;
    retaliation_age = 0;
    retaliation_damage = u16_of(own);
    alert_units_near(this, shooter);
    // While the shooter's side does not know of the garrison, an order to hold fire stays in
    // force.
    if (known_garrison & g_side_bits[shooter->owner]) flags &= uint16_t(~UF_HOLD_FIRE);
  }
  if (own > 0) {
    last_hit_tick = g_game.game_tick;
    damage_unit(this, -own, 0, shot->owner);
  }
  return -1;
}

int HOUSE_UNIT::change_health(int32_t amount, int death_flags, int player) {
  // Damage replaces the recorded player, a change of zero fills the record only if it is empty,
  // and healing leaves it alone.
  if (player != UNIT_OWNER_NOBODY && amount <= 0 && (amount < 0 || last_damage == UNIT_OWNER_NOBODY) && player >= 0 &&
      player < UNIT_OWNER_NOBODY)
    last_damage = uint8_t(player);
  const int before = house_level(this, health);
  const int64_t h = int64_t(health) + amount;
  health = int16_t(h < 0 ? 0 : h > INT16_MAX ? INT16_MAX : h);
  const int after = house_level(this, health);
  if (after == before) return 0;
  HOUSE_KIND_INFO info;
  const int s = site();
  if (s < 0 || !house_info(this, &info)) return 0;
  // The level is stored at the site before the kill and applied after it. UF_DEAD keeps a dead
  // house from being killed twice.
  set_house_damage_state(s, after);
  if (after >= info.destroyed_state && !(flags & UF_DEAD)) kill_unit(this, death_flags, player);
  apply_house_damage_state(s, 1, player);
  return 0;
}

// The game mode credits nobody; the occupants are lost with the house.
void HOUSE_UNIT::on_killed(int death_flags, int killer) {
  // The base class runs with nobody recorded. Both values are put back before the occupants go, so
  // their loss is reported with the killer on the house, or with the earlier record if the killer
  // is no valid player.
  const uint8_t recorded = last_damage;
  const int16_t kept = health;
  last_damage = UNIT_OWNER_NOBODY;
  UNIT::on_killed(death_flags, UNIT_OWNER_NOBODY);
  last_damage = killer >= 0 && killer < UNIT_OWNER_NOBODY ? uint8_t(killer) : recorded;
  health = kept;
  for (int p = 0; p < HOUSE_PLACES; ++p)
    if (places[p].description) lose_occupant(this, p);
}

void HOUSE_UNIT::destroy_if_owned_by(int player) {
  if (owner != player) return;
  last_damage = uint8_t(player);
  // Cleared directly and not through lose_occupant, so the game mode is not told of these losses.
  for (int p = 0; p < HOUSE_PLACES; ++p) house_clear_place(this, p);
  house_release_if_empty(this);
}

// Shared out from a random place on; the portions never add up to more than was given.
int32_t HOUSE_UNIT::add_experience(int32_t amount) {
  const int n = house_occupants(this);
  if (n == 0 || amount <= 0) return 0;
  const int32_t share = (amount + n / 2) / n;
  int32_t left = amount;
  const int r = sync_span(16);
  for (int k = 1; k <= HOUSE_PLACES && left > 0; ++k) {
    UNIT_SNAPSHOT& rec = places[(r + k) & 15];
    if (!rec.description) continue;
    int32_t portion = left;
    // The first draw decides whether enough is left for more than a plain share; if not, this
    // occupant takes the rest. The second draw is separate and may be larger, hence the cap.
    if (left >= share + int32_t((int64_t(random_sync()) * share) >> 16)) {
      portion = share + int32_t((int64_t(random_sync()) * share) >> 16);
      if (portion > left) portion = left;
    }
    rec.experience = capped_experience(int64_t(rec.experience) + portion);
    left -= portion;
  }
  return share;
}

namespace {
// What occupant r lacks of kind k that the supplier's stock pays for.
bool lacks(const UNIT_SNAPSHOT& r, int k, const UNIT* supplier) {
  const int32_t max = k ? r.description->ammo2 : r.description->ammo1;
  return int32_t(r.ammunition[k]) < max && int32_t(supplier->ammunition[0]) >= r.description->refill_cost[k];
}
}  // namespace

int HOUSE_UNIT::supply_needs(UNIT* supplier, int32_t* need) {
  *need = 0;
  if (flags & UF_DEAD) return 0;
  for (const UNIT_SNAPSHOT& r : places) {
    if (!r.description) continue;
    for (int k = 0; k < 2; ++k) {
      // Only where count < max: the maximum divides.
      if (!lacks(r, k, supplier)) continue;
      const int32_t max = k ? r.description->ammo2 : r.description->ammo1;
      // The shortage as a part of 32768: 10 rounds out of 40 give 30 * 32768 / 40 = 24576. The
      // worst one in the house is kept.
      const int32_t v = int32_t((int64_t(max - r.ammunition[k]) << 15) / max);
      if (v > *need) *need = v;
    }
  }
  return *need > 0 ? 3 : 1;
}

int HOUSE_UNIT::resupply_from(UNIT* supplier) {
  int candidates[HOUSE_PLACES], n = 0;
  for (int p = 0; p < HOUSE_PLACES; ++p)
    if (places[p].description && (lacks(places[p], 0, supplier) || lacks(places[p], 1, supplier))) candidates[n++] = p;
  if (n == 0) return -1;
  UNIT_SNAPSHOT& r = places[candidates[sync_span(n)]];
  int32_t value[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    // Asked again for each kind, because paying for the first may have used up the stock. It also
    // keeps the subtraction from going below zero.
    if (!lacks(r, k, supplier)) continue;
    const int32_t cost = r.description->refill_cost[k] > 0 ? r.description->refill_cost[k] : 0;
    supplier->ammunition[0] = uint16_t(supplier->ammunition[0] - cost);
    ++r.ammunition[k];
    value[k] = r.description->refill_time[k];
  }
  const int32_t a = value[0], b = value[1];
  // The longer time plus half the shorter: 10 and 6 give 13.
  return a > b ? a + b / 2 : b + a / 2;
}
