// The command car: a truck without weapons of its own that carries up to four soldiers
// who fire from it. Each place keeps its own target and weapon timer; the car adds its
// description's range and dead-zone bonuses to their weapons, fetches and unloads
// soldiers, attacks, advances, attack-moves and retaliates with their weapons, and heals
// them slowly.
#include <cstdlib>

#include "controls/commands/command_dispatch.h"
#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "game/census.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "units/ai/car_rocket_links.h"
#include "units/boarding.h"
#include "units/classes/trucks/truck_units.h"
#include "units/classes/unit_classes.h"
#include "units/combat/combat.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "units/unit_records.h"
#include "units/unit_services.h"
#include "world/descriptions/shot_desc.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/descriptions/units/weapon_record.h"
#include "world/effects/effect_pools.h"
#include "world/map/map_state.h"
#include "world/map/unit_collections.h"

namespace {
// One bit per place, so four places give 15; the fire results below are compared with it to tell
// whether a condition holds for the whole car.
constexpr int ALL_PLACES = (1 << JEEP_PASSENGERS) - 1;
// Starting value of each place's best rating, far enough down that a candidate carrying the
// beyond-range penalty can still be chosen.
constexpr int64_t NO_RATING = -10000000;
// With a preference of 0 the distance part of a rating is at most 32768, so this deduction pushes
// a target in the driving margin well down without ruling it out.
constexpr int64_t BEYOND_RANGE_PENALTY = 10000;
// Limit on the search size handed to units_near_cell; it takes hold once the largest radius passes
// 8176, since 8176 / 16 + 1 is 512.
constexpr int64_t SEARCH_SIZE_MAX = 2 * 256;
// Serves both as the ceiling of a computed fetch cost and as the answer when there is no unit or
// no free place.
constexpr int32_t FULL_COST = 1000000;
constexpr uint8_t WINDOW_TICKS = 32;

// The class bit is tested before the cast, so a unit with another description gives null and the
// two bonus helpers then add 0.
const JEEP_DESC* jeep_desc(const UNIT* u) {
  return u->description && (u->description->flags & JEEP_DESC_CLASS_BIT) ? static_cast<const JEEP_DESC*>(u->description)
                                                                        : nullptr;
}
int32_t bonus_range(const UNIT* u) { return jeep_desc(u) ? jeep_desc(u)->bonus_shot_range : 0; }
int32_t bonus_dead_zone(const UNIT* u) { return jeep_desc(u) ? jeep_desc(u)->bonus_shot_dead_zone : 0; }

// A seat can hold a soldier whose description is not of this class; he then has no weapon here,
// and the firing code passes over him.
const GUNER_DESC* guner_of(const UNIT_SNAPSHOT& s) {
  return s.description && (s.description->flags & GUNER_DESC_CLASS_BIT) ? static_cast<const GUNER_DESC*>(s.description)
                                                                       : nullptr;
}

// Bounds loops over the passengers by the array size even if the count were larger.
int in_use(const JEEP_UNIT* car) { return car->passenger_count < JEEP_PASSENGERS ? car->passenger_count : JEEP_PASSENGERS; }

// The place's first weapon, null unless a soldier sits there.
const WEAPON_RECORD* weapon_of(const JEEP_UNIT* car, int i) {
  if (i >= in_use(car)) return nullptr;
  const GUNER_DESC* g = guner_of(car->passengers[i]);
  return g ? &g->weapons[0] : nullptr;
}

// A soldier whose first weapon makes shots and has the ammunition of one in its record.
bool shooter(const JEEP_UNIT* car, int i) {
  // The mask keeps the counter index within the record's two ammunition counters. A soldier short
  // of one shot's ammunition doesn't count as a shooter, though weapon_of still returns his
  // weapon.
  const WEAPON_RECORD* w = weapon_of(car, i);
  return w && w->shot && int32_t(car->passengers[i].ammunition[w->ammo_counter & 1]) >= w->ammo_per_shot;
}

bool any_shooter(const JEEP_UNIT* car) {
  for (int i = 0; i < in_use(car); ++i)
    if (shooter(car, i)) return true;
  return false;
}

int64_t scaled(const DESC_PAIR& pair, const UNIT_SNAPSHOT& s) { return experience_scaled(pair, s.experience); }

int orders_wait(const UNIT* unit) { return unit_orders_waiting(&unit->orders) > 0 ? 1 : 0; }

// Target types outside the preference table rate as neutral instead of indexing past it.
int32_t preference(const UNIT_SNAPSHOT& s, const UNIT* target) {
  const int32_t type = target->description->target_type;
  return type >= 0 && type < TARGET_TYPES_MAX ? s.description->attack_pref[type] : 0;
}

// Only lengthens a wait: a shorter delay leaves the timer alone. The cap comes before the cast,
// since 65536 would otherwise wrap to 0.
void raise_timer(uint16_t* timer, int64_t delay) {
  if (delay > 65535) delay = 65535;
  if (delay > *timer) *timer = uint16_t(delay);
}

// Saturates instead of wrapping, so a long wait can't turn into a negative timer.
int16_t clamp16(int64_t v) { return int16_t(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v); }

// The boarding module keeps a seat per place; the car keeps the same values in its own
// fields, in its record's order.
void to_seats(const JEEP_UNIT* car, CAR_SEAT* seats) {
  // A burst timer can be negative. It passes through the unsigned seat value and back unchanged:
  // -3 becomes 65533 and from_seats casts it to -3 again.
  for (int i = 0; i < JEEP_PASSENGERS; ++i)
    seats[i] = CAR_SEAT{car->place_targets[i], uint16_t(car->fire_timers[i].timer), car->fire_timers[i].shots, 0};
}
void from_seats(JEEP_UNIT* car, const CAR_SEAT* seats) {
  for (int i = 0; i < JEEP_PASSENGERS; ++i) {
    car->place_targets[i] = seats[i].target;
    car->fire_timers[i] = WEAPON_BURST{int16_t(seats[i].fire_timer), seats[i].fire_count};
  }
}

// One shot of the place after its aim allowed it: the passenger's own record spends the
// ammunition and gains the experience; the shot carries the place as its weapon index.
void place_fires(JEEP_UNIT* car, int i, CREW_RECORD* crew) {
  // Not checked for null here: passengers_fire calls this only for a place whose weapon_of gave a
  // weapon, which already proves the description's class.
  const GUNER_DESC* g = guner_of(crew->snapshot);
  if (!weapon_fire_own_ammo(&car->fire_timers[i])) return;
  const int64_t speed = experience_scaled(g->anim_speed[1][0], crew->snapshot.experience);
  // Keeps the place from firing again before its animation has run: with a divisor of 32 the timer
  // is raised to at least 8 ticks. A longer timer set by the weapon stays.
  const int64_t wait = 256 / divisor_of(speed);
  if (car->fire_timers[i].timer < wait) car->fire_timers[i].timer = clamp16(wait);
  const int d = g_current_shot.direction;
  // Directions 12 to 28 leave the window timer and the stored direction as they were; only the
  // others start the 32-tick window.
  if (d < 12 || d > 28) {
    car->window_timers[i] = WINDOW_TICKS;
    car->fire_directions[i] = uint8_t(d);
  }
}

// What the places' aims found: bit i clear in impossible when place i could fire at its
// target at all, clear in out_of_range when it is in reach.
struct FIRE_RESULT {
  // Both masks start full and bits are only cleared, so a place that is empty, unarmed or without
  // a target counts as impossible without special handling.
  int impossible = ALL_PLACES, out_of_range = ALL_PLACES;
  // A place is in range when its bit is clear in both masks. If only place 0 reaches its target
  // both masks are 14, and the inverted union leaves 1.
  bool some_in_range() const { return (~(impossible | out_of_range) & ALL_PLACES) != 0; }
};

// Aims each occupied place at its own target and fires where the timer allows. It neither picks
// targets nor moves the car, so callers run choose_targets first when they want fresh ones and
// read the returned masks to decide on driving.
FIRE_RESULT passengers_fire(JEEP_UNIT* car) {
  FIRE_RESULT r;
  for (int i = 0; i < in_use(car); ++i) {
    const WEAPON_RECORD* w = weapon_of(car, i);
    UNIT* target = car->place_targets[i];
    if (!w || !target) continue;
    // Aiming and firing work on a copy of the passenger's record, which is stored back below once
    // the target proved to be in reach.
    CREW_RECORD crew{car->passengers[i], {0, 0}};
    weapon_aim_own_ammo(i, car->pixel_x(), car->pixel_y(), target, &crew, w, bonus_range(car), bonus_dead_zone(car));
    const uint8_t f = g_current_shot.flags;
    // Too close or out of ammunition keeps the impossible bit set: driving toward the target would
    // not help this place.
    if (f & (SHOT_TOO_CLOSE | SHOT_NO_AMMO)) continue;
    r.impossible &= ~(1 << i);
    // The place could fire if it were nearer: impossible is now clear and out_of_range still set,
    // the combination approach looks for.
    if (f & SHOT_OUT_OF_REACH) continue;
    r.out_of_range &= ~(1 << i);
    // The test is below 1 and not equal to 0 because the timer runs negative during a burst, and
    // the next shot of the burst must still be possible then.
    if (car->fire_timers[i].timer < 1 && (f & SHOT_MAY_FIRE)) place_fires(car, i, &crew);
    // Without this the ammunition spent and the experience gained by the shot would be lost with
    // the copy.
    car->passengers[i] = crew.snapshot;
    g_current_shot.crew = nullptr;
  }
  return r;
}

// The places' target search.
void choose_targets(JEEP_UNIT* car, bool attack_move) {
  // Drops targets that can no longer be attacked on every call, but searches for new ones only
  // when the rescan delay has run out. One walk over the nearby units rates each of them for all
  // armed places at once, and each shooter then takes its own best.
  bool had_target = false, all_timed = true;
  for (int i = 0; i < JEEP_PASSENGERS; ++i) {
    UNIT*& t = car->place_targets[i];
    if (t) had_target = true;
    if (i < in_use(car) && car->fire_timers[i].timer == 0) all_timed = false;
    if (t && !t->is_attackable_by(car->owner)) {
      t = nullptr;
      // Losing a target cancels the wait, so the search below runs in this same call.
      car->rescan_delay = 0;
    }
  }
  const bool quiet = !had_target && all_timed;
  if (car->rescan_delay) return;
  // How far beyond its range a place may look, because the car can drive closer. An immobile car
  // can't, so it considers only what it already reaches.
  const int64_t margin = car->immobile ? 0 : attack_move ? 256 : 128;
  struct PLACE_SCAN {
    bool armed = false;
    int64_t range = 0, radius = 0, dead = 0, best_rating = NO_RATING;
    UNIT* best = nullptr;
  } scans[JEEP_PASSENGERS];
  int64_t largest = 0;
  bool any = false;
  for (int i = 0; i < in_use(car); ++i) {
    if (!shooter(car, i)) continue;
    const UNIT_SNAPSHOT& s = car->passengers[i];
    PLACE_SCAN& p = scans[i];
    p.range = scaled(weapon_of(car, i)->range, s) + bonus_range(car);
    p.radius = p.range + margin;
    p.dead = scaled(weapon_of(car, i)->dead_zone, s) + bonus_dead_zone(car);
    p.armed = p.radius >= 1;   // the rating divides by it
    // Set for each shooter, even one whose radius is too small to be rated, because the choice of
    // the next delay below depends on it.
    any = true;
    if (p.radius > largest) largest = p.radius;
  }
  // With no attackable unit found this stays huge, and the longer delay is chosen.
  int64_t nearest = INT32_MAX;
  if (any) {
    // The search must cover the place with the longest radius; a radius of 640 gives a size of 41.
    // Shorter places are filtered by their own radius in the loop.
    int64_t size = largest / 16 + 1;
    if (size > SEARCH_SIZE_MAX) size = SEARCH_SIZE_MAX;
    const int32_t px = car->pixel_x(), py = car->pixel_y();
    for (UNIT* u = units_near_cell(car->cell_x, car->cell_y, int(size)); u; u = u->collection_link) {
      if (!u->is_attackable_by(car->owner)) continue;
      int32_t tx = 0, ty = 0;
      const int64_t d = u->distance_to(px, py, &tx, &ty);
      // Taken before the dead zone and radius tests, so a unit that no place can use still counts
      // as an enemy nearby.
      if (d < nearest) nearest = d;
      for (int i = 0; i < in_use(car); ++i) {
        PLACE_SCAN& p = scans[i];
        if (!p.armed || d < p.dead || d > p.radius) continue;
        // Preference times closeness, in 64 bits because the product can outgrow 32. With
        // preference 0, radius 640 and distance 160 the closeness is 49152 and the rating 24576.
        const int64_t product = (int64_t(preference(car->passengers[i], u)) + 256) * ((p.radius - d) * 65536 / p.radius);
        int64_t rating = product >> 9;
        // An eighth more for the target the place already has, 3072 in the example above, so that
        // it doesn't switch back and forth between near equals.
        if (u == car->place_targets[i]) rating += product >> 12;
        if (d > p.range) rating -= BEYOND_RANGE_PENALTY;
        // Strictly greater, so on a tie the unit met first in the collection is kept.
        if (rating > p.best_rating) {
          p.best_rating = rating;
          p.best = u;
        }
      }
    }
  }
  bool found = false;
  for (int i = 0; i < in_use(car); ++i) {
    // A place that can't shoot keeps the target it had; a shooter for whom nothing was found is
    // set to null.
    if (!shooter(car, i)) continue;
    car->place_targets[i] = scans[i].best;
    found = found || scans[i].best;
  }
  if (quiet && found) car->say_default(0);
  const int64_t base = car->description->scan_delay;
  // Enemies within twice the largest radius mean a short wait, otherwise a long one: a base of 20
  // gives 20 to 35 ticks or 40 to 71. Either branch takes exactly one draw from the synchronised
  // generator.
  if (any && nearest <= 2 * largest) {
    car->flags &= uint16_t(~UF_NO_ENEMY_NEAR);
    raise_timer(&car->rescan_delay, int64_t((random_sync_step() >> 16) & 15) + base);
  } else {
    car->flags |= UF_NO_ENEMY_NEAR;
    raise_timer(&car->rescan_delay, int64_t((random_sync_step() >> 16) & 31) + 2 * base);
  }
}

// Fire, then drive toward the first place that is out of range: 0 fighting, 1 still
// approaching, 2 nothing can be done.
int approach(JEEP_UNIT* car) {
  // Firing comes first, so the masks describe this tick's aim and a place already in range shoots
  // even while the car drives for another.
  const FIRE_RESULT r = passengers_fire(car);
  if (r.impossible == ALL_PLACES) return 2;
  int blocked = 0, chosen = -1;
  // Null unless the car is heading for a unit, so any place's target then counts as a new
  // destination.
  UNIT* heading_for = car->destination_kind >= DESTINATION_UNIT ? car->destination.unit() : nullptr;
  for (int i = 0; i < JEEP_PASSENGERS && chosen < 0; ++i) {
    if ((r.impossible >> i & 1) || !(r.out_of_range >> i & 1)) continue;
    // A failed move says nothing about a target the car was not heading for, so a new one is tried
    // before g_move_result is looked at.
    if (car->place_targets[i] != heading_for) {
      car->say_default(1);
      chosen = i;
    } else if (g_move_result == MOVE_FAILED) {
      // The way to this place's target failed; the loop goes on to see whether a later place wants
      // a different one.
      blocked |= 1 << i;
    } else {
      chosen = i;
    }
  }
  // Each place is either unable to fire or cut off from its target, so the caller should give up.
  if ((r.impossible | blocked) == ALL_PLACES) return 2;
  // No place needs the car to come closer, so it stops where it is.
  if (chosen < 0) unit_clear_destination(car);
  else unit_set_destination_unit(car, DESTINATION_UNIT, car->place_targets[chosen]);
  // With place 0 in range, place 1 out of reach and two empty places the masks are 12 and 14;
  // their union 14 is not 15, so the answer is 0 although the car drives for place 1.
  return (r.impossible | r.out_of_range | blocked) == ALL_PLACES ? 1 : 0;
}

bool may_fire(const JEEP_UNIT* car) { return !(car->flags & UF_HOLD_FIRE) && car->passenger_count > 0; }

int larger_cell_difference(const UNIT* a, const UNIT* b) {
  const int dx = std::abs(a->cell_x - b->cell_x), dy = std::abs(a->cell_y - b->cell_y);
  return dx > dy ? dx : dy;
}

// Walks the ring from head to tail with wrap-around; equal head and tail mean no orders.
bool fetch_order_waits(const ORDER_RING& ring) {
  for (uint8_t i = ring.head; i != ring.tail; i = uint8_t((i + 1) % ORDER_RING_SIZE))
    if (ring.entries[i].code == ORDER_TOW) return true;
  return false;
}

// The soldier's timer: during a burst down to minus the shot delay, then a shot of the
// burst is forgotten; otherwise a positive timer runs down.
void soldier_timer_tick(WEAPON_BURST* b, int32_t delay) {
  // With a delay of 10, two shots and a timer of 3, thirteen ticks bring the timer to -10; it
  // returns to 0 with one shot left. Ten more ticks clear the burst.
  if (b->shots) {
    b->timer = clamp16(int32_t(b->timer) - 1);
    if (b->timer <= -delay) {
      b->timer = 0;
      --b->shots;
    }
  } else if (b->timer > 0) {
    --b->timer;
  }
}

// Disabled with passengers: the first of up to 12 drawn cells two away inside the border,
// else its own cell.
void unload_on_its_own(JEEP_UNIT* car) {
  // Its own cell is the fallback if all twelve draws land outside the border.
  int x = car->cell_x, y = car->cell_y;
  for (int n = 0; n < 12; ++n) {
    const int d = int((random_sync_step() >> 16) & 7);
    const int cx = car->cell_x + 2 * MOVE_DX[d], cy = car->cell_y + 2 * MOVE_DY[d];
    if (truck_cell_inside_border(cx, cy)) {
      x = cx, y = cy;
      break;
    }
  }
  // Clearing first makes the unload the only order, so nothing queued earlier can delay it.
  car->clear_orders();
  unit_push_order_xy(&car->orders, ORDER_UNLOAD, int16_t(x), int16_t(y));
}

// For a maximum of 100 this is 25 to 74. Healing one point at a time therefore ends at 75, and a
// soldier below a quarter is not healed.
bool in_slow_band(int32_t health, int32_t maximum) { return health >= maximum / 4 && health < maximum - maximum / 4; }
}  // namespace

// Hands out the car's own array and the address of its count, so whoever changes them changes the
// car directly.
UNIT_SNAPSHOT* JEEP_UNIT::passenger_places(int* capacity, uint8_t** count) {
  *capacity = JEEP_PASSENGERS;
  *count = &passenger_count;
  return passengers;
}

// ---- commands and answers ----

uint32_t JEEP_UNIT::command_set() {
  // The armed values 276 and 316 already contain 0x100; the next line matters for a car whose
  // passengers can't shoot.
  uint32_t set = any_shooter(this) ? (immobile ? 276 : 316) : (immobile ? 4 : 12);
  if (passenger_count > 0) set |= 0x100;
  return set;
}

// The unit under the pointer first: attacked with a shooter, else fetched; else a move.
uint32_t JEEP_UNIT::target_actions(const void* query) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  if (UNIT* t = q->target) {
    // An attackable unit without a shooter aboard falls through to the fetch test, and a unit that
    // fits neither leaves the plain move.
    if (t->is_attackable_by(owner) && any_shooter(this)) return TARGET_ACTION_ATTACK_UNIT;
    if (accepts_unit(t) && t->can_enter(this)) return TARGET_ACTION_TOW_UNIT;
  }
  return !immobile && truck_inside_border(q->x, q->y) ? uint32_t(TARGET_ACTION_MOVE) : 0u;
}

// For an attack the answer is 2 as soon as one shooter's range with the bonus covers the distance,
// 1 when some shooter is merely too far away, and 0 without a shooter.
int JEEP_UNIT::target_reach(const void* query, uint32_t action) {
  const TARGET_QUERY* q = static_cast<const TARGET_QUERY*>(query);
  if (action == TARGET_ACTION_MOVE) return !immobile && truck_inside_border(q->x, q->y) ? 2 : 0;
  UNIT* t = q->target;
  if (!t) return 0;
  if (action == TARGET_ACTION_TOW_UNIT) return !immobile && accepts_unit(t) && t->can_enter(this) ? 2 : 0;
  if (action != TARGET_ACTION_ATTACK_UNIT) return 0;
  int32_t tx = 0, ty = 0;
  const int64_t d = t->distance_to(pixel_x(), pixel_y(), &tx, &ty);
  bool beyond_dead_zone = false;
  for (int i = 0; i < in_use(this); ++i) {
    if (!shooter(this, i)) continue;
    const UNIT_SNAPSHOT& s = passengers[i];
    if (d <= scaled(weapon_of(this, i)->range, s) + bonus_range(this)) return 2;
    if (d >= scaled(weapon_of(this, i)->dead_zone, s) + bonus_dead_zone(this)) beyond_dead_zone = true;
  }
  return beyond_dead_zone ? 1 : 0;
}

int JEEP_UNIT::can_attack_move_to(int x, int y) { return any_shooter(this) ? can_move_to(x, y) : 0; }

// Without the car's bonuses.
int JEEP_UNIT::can_attack_unit(UNIT* other) {
  if (!other || !other->is_seen_by(owner)) return 0;
  // A mobile car can drive into range, so one shooter is enough; an immobile one needs a place
  // whose range and dead zone fit the present distance.
  if (!immobile) return any_shooter(this) ? 2 : 0;
  int32_t tx = 0, ty = 0;
  const int64_t d = other->distance_to(pixel_x(), pixel_y(), &tx, &ty);
  for (int i = 0; i < in_use(this); ++i)
    if (shooter(this, i) && d <= scaled(weapon_of(this, i)->range, passengers[i]) &&
        d >= scaled(weapon_of(this, i)->dead_zone, passengers[i]))
      return 2;
  return 0;
}

int JEEP_UNIT::can_take_passenger(int x, int y) {
  if (immobile) return 0;
  // An empty car takes someone only while it is fetching or has a fetch order queued.
  if (passenger_count == 0 && action != ACTION_TOW && !fetch_order_waits(orders)) return 0;
  if (!map_cell_on_map(x, y)) return 0;
  return cell_has_free_quarter(x, y) ? 2 : 1;
}

int32_t JEEP_UNIT::tow_cost(UNIT* other, int busy) {
  // A full car costs as much as the ceiling, the same as having no unit to fetch.
  if (!other || in_use(this) >= receiver_capacity(this)) return FULL_COST;
  int64_t cost = 0;
  if (busy) cost += unit_busy_cost(action, &orders);
  const int64_t d = math_octagonal(int64_t(other->pixel_x()) - pixel_x(), int64_t(other->pixel_y()) - pixel_y());
  // Travel time from the octagonal distance and the car's speed: distance 640 with a divisor of 64
  // adds 2560.
  cost += d * 256 / divisor_of(move_speed());
  // Limited while still 64 bits wide, so the narrowing can't overflow.
  return int32_t(cost > FULL_COST ? FULL_COST : cost);
}

// ---- actions ----

int JEEP_UNIT::act_stand() {
  // Shooting comes before answering an attacker, and self-repair runs only on ticks when neither
  // happens.
  if (may_fire(this)) {
    choose_targets(this, false);
    if (passengers_fire(this).some_in_range()) return 1;
  }
  // An empty car has no one whose alarm range it could read: it does not answer.
  UNIT* attacker = retaliation_target;
  if (!(flags & UF_HOLD_POSITION) && attacker && retaliation_age < 64 && passenger_count > 0 &&
      passengers[0].description) {
    int32_t x = 0, y = 0;
    attacker->cell_position(&x, &y);
    // The first passenger's alarm range is compared with a distance in cells, not pixels.
    const int64_t alarm = scaled(passengers[0].description->alarm_range, passengers[0]);
    if (math_octagonal(int64_t(x) - cell_x, int64_t(y) - cell_y) < alarm) {
      action = ACTION_RETALIATE;
      target = attacker;
      // Remembers where the car stood: act_retaliate measures how far it has strayed from this
      // cell and afterwards returns to it.
      action_arg.set_xy(cell_x, cell_y);
      return 0;
    }
  }
  truck_self_repair(this);
  return 1;
}

int JEEP_UNIT::act_move() {
  if (may_fire(this)) {
    choose_targets(this, false);
    // The result is ignored on purpose of the action: passengers shoot in passing and the move
    // goes on.
    passengers_fire(this);
  }
  return unit_move_finished(this);
}

int JEEP_UNIT::act_attack_unit() {
  if (passenger_count == 0) return 1;
  // No target search here, so the places keep the unit that order_attack_unit gave them.
  if (approach(this) != 2) return 0;
  unit_clear_destination(this);
  return 1;
}

int JEEP_UNIT::act_attack_move() {
  if (may_fire(this)) {
    choose_targets(this, true);
    // While approach finds something to do it may replace the destination with a unit or clear it,
    // so the cell has to be set again afterwards.
    if (approach(this) != 2) return 0;
  }
  // Any destination other than a cell means the fight changed it or the action has just begun; the
  // journey is then started again toward the ordered cell.
  if (destination_kind == DESTINATION_CELL) return unit_move_finished(this);
  unit_set_destination_point(this, DESTINATION_CELL, action_arg.x(), action_arg.y());
  return 0;
}

int JEEP_UNIT::act_advance() {
  if (may_fire(this)) {
    choose_targets(this, false);
    // Unlike the attack-move, the car doesn't chase: it halts while a place has a target in range
    // and drives on to its cell once none has.
    if (passengers_fire(this).some_in_range()) {
      unit_clear_destination(this);
      return 0;
    }
  }
  if (destination_kind != DESTINATION_CELL) {
    unit_set_destination_point(this, DESTINATION_CELL, action_arg.x(), action_arg.y());
    return 0;
  }
  if (g_move_result == MOVE_ARRIVED || g_move_result == MOVE_FAILED) {
    unit_clear_destination(this);
    return 1;
  }
  return 0;
}

int JEEP_UNIT::act_retaliate() {
  if (!(flags & (UF_HOLD_FIRE | UF_HOLD_POSITION)) && passenger_count > 0 && target) {
    choose_targets(this, false);
    // Places for which the search found nothing turn on the attacker; those with a better choice
    // keep it.
    for (int i = 0; i < in_use(this); ++i)
      if (!place_targets[i]) place_targets[i] = target;
    const int r = approach(this);
    const int64_t alarm = experience_scaled(description->alarm_range, experience);
    // A car already fighting stays at it at any distance, but one still approaching gives up
    // beyond its own alarm range from the starting cell.
    if (r == 0 || (r == 1 && math_octagonal(int64_t(action_arg.x()) - cell_x, int64_t(action_arg.y()) - cell_y) <= alarm))
      return orders_wait(this);
  }
  unit_clear_destination(this);
  // action_arg still holds the starting cell, so advancing brings the car back to it, shooting on
  // the way.
  action = ACTION_ADVANCE;
  target = nullptr;
  return orders_wait(this);
}

int JEEP_UNIT::act_tow() {
  UNIT* soldier = target;
  // Checked each tick, because the soldier may vanish or stop being acceptable while the car is on
  // its way.
  if (!soldier || !accepts_unit(soldier) || !soldier->can_enter(this)) {
    unit_clear_destination(this);
    return 1;
  }
  if (may_fire(this)) {
    choose_targets(this, false);
    passengers_fire(this);
  }
  if (larger_cell_difference(this, soldier) <= 2) {
    // Within two cells the car first comes to a halt; the orders are exchanged only on a later
    // tick, when it no longer moves.
    if (flags & UF_MOVING) {
      unit_clear_destination(this);
      return 0;
    }
    // The soldier's other orders are dropped so that he boards next. The car's pick-up goes to the
    // front of its ring, ahead of anything queued behind the fetch.
    soldier->clear_orders();
    unit_push_order_unit(&soldier->orders, ORDER_ENTER, this);
    unit_push_order_front(&orders, ORDER_PICK_UP, soldier);
    return 1;
  }
  if (destination_kind < DESTINATION_UNIT) {
    unit_set_destination_unit(this, 4, soldier);
    return 0;
  }
  if (g_move_result == MOVE_FAILED) {
    unit_clear_destination(this);
    return 1;
  }
  return 0;
}

int JEEP_UNIT::act_pick_up() {
  // The soldier's own target shows whether he is still coming; once it is no longer this car, the
  // wait ends.
  if (!target || target->target != this) return 1;
  if (may_fire(this)) {
    choose_targets(this, false);
    passengers_fire(this);
  }
  return 0;
}

int JEEP_UNIT::act_unload() {
  if (passenger_count == 0) return 1;
  if (may_fire(this)) {
    choose_targets(this, false);
    passengers_fire(this);
  }
  // car_unload works on seats, so targets and timers are copied out and then back whatever it
  // returns.
  CAR_SEAT seats[JEEP_PASSENGERS];
  to_seats(this, seats);
  const int done = car_unload(this, seats);
  from_seats(this, seats);
  return done;
}

// ---- acceptors ----

int JEEP_UNIT::order_attack_unit(const ORDER_ENTRY* entry) {
  UNIT* other = entry->arg.unit();
  if (!other || other == this) return 0;
  action = ACTION_ATTACK_UNIT;
  target = other;
  // Empty places are set too; passengers_fire skips them as long as nobody sits there.
  for (UNIT*& t : place_targets) t = other;
  return 1;
}

int JEEP_UNIT::order_unload(const ORDER_ENTRY* entry) { return receiver_order_unload(this, entry); }

int JEEP_UNIT::order_pick_up(const ORDER_ENTRY* entry) { return receiver_order_pick_up(this, entry); }
int JEEP_UNIT::order_tow(const ORDER_ENTRY* entry) { return receiver_order_tow(this, entry); }

int JEEP_UNIT::order_advance(const ORDER_ENTRY* entry) {
  action = ACTION_ADVANCE;
  action_arg.set_xy(entry->arg.x(), entry->arg.y());
  return 1;
}

// ---- life cycle ----

void JEEP_UNIT::report_census() {
  // Passengers are counted in the car's zone in addition to the car itself; a negative zone is
  // counted as 0.
  const int zone = unit_cell_zone(this);
  for (int i = 0; i < in_use(this); ++i) census_count_unit(owner, passengers[i].state[0], zone < 0 ? 0 : zone);
  UNIT::report_census();
}

int JEEP_UNIT::place(const PLACEMENT_RECORD* record) {
  MOVING_UNIT::place(record);
  passenger_count = 0;
  for (int i = 0; i < JEEP_PASSENGERS; ++i) {
    snapshot_clear(&passengers[i]);
    window_timers[i] = fire_directions[i] = 0;
    fire_timers[i] = WEAPON_BURST{0, 0};
    place_targets[i] = nullptr;
  }
  // A random first delay of 0 to 31 ticks keeps cars placed together from all searching on the
  // same tick.
  rescan_delay = uint16_t((random_sync_step() >> 16) & 31);
  ai.ai_state = 0;
  jeep_ai_place(&ai);
  reset_screen_record(&screen);
  return 1;
}

// Timers run down before the action, so a place whose timer reaches 0 can fire in the same tick.
// The action may leave the car dead, which is why the flag is tested before the slow work at the
// end.
void JEEP_UNIT::tick_alive() {
  vehicle_tick_common(this, true);
  if (rescan_delay) --rescan_delay;
  for (int i = 0; i < JEEP_PASSENGERS; ++i) {
    if (window_timers[i]) --window_timers[i];
    if (const WEAPON_RECORD* w = weapon_of(this, i))
      soldier_timer_tick(&fire_timers[i], experience_scaled(w->reload_time, passengers[i].experience));
  }
  // Skipped once the unload is under way; otherwise each tick would clear that order and draw a
  // new cell.
  if (immobile && passenger_count > 0 && action != ACTION_UNLOAD) unload_on_its_own(this);
  move_tick();
  unit_run_action(this);
  if ((flags & UF_DEAD) || !unit_slow_phase(this)) return;
  for (int i = 0; i < in_use(this); ++i) {
    UNIT_SNAPSHOT& s = passengers[i];
    if (s.description && in_slow_band(s.health, s.description->health)) s.health = uint16_t(s.health + 1);
  }
  truck_burn(this);
}

void JEEP_UNIT::on_killed(int death_flags, int killer) {
  for (int i = 0; i < JEEP_PASSENGERS; ++i) {
    // The loss is reported while the record still holds the soldier, before the clear below.
    if (i < in_use(this) && passengers[i].description && g_game.game_mode)
      g_game.game_mode->unit_lost(this, &passengers[i]);
    snapshot_clear(&passengers[i]);
    place_targets[i] = nullptr;
  }
  // Only after the loop, because in_use reads this count to tell which records were occupied.
  passenger_count = 0;
  // Recorded only for a real player's number, not for nobody or a negative killer.
  if (killer >= 0 && killer < UNIT_OWNER_NOBODY) last_damage = uint8_t(killer);
  MOVING_UNIT::on_killed(death_flags, killer);
}

void JEEP_UNIT::on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) {
  // Several places may share the target, so all are cleared; the zero delay lets the next
  // choose_targets search at once.
  for (UNIT*& t : place_targets)
    if (t == other) t = nullptr, rescan_delay = 0;
  UNIT::on_unit_transferred(other, player, new_id);
}

void JEEP_UNIT::on_unit_removed(UNIT* other) {
  for (UNIT*& t : place_targets)
    if (t == other) t = nullptr, rescan_delay = 0;
  LARGE_UNIT::on_unit_removed(other);
}

int JEEP_UNIT::accepts_unit(UNIT* other) { return car_accepts_unit(this, other); }
int JEEP_UNIT::ready_to_board(UNIT* other, int) { return other ? car_ready_to_board(this, other) : 0; }
void JEEP_UNIT::prepare_boarding(UNIT* other) {
  if (other) car_prepare_boarding(this, other);
}

// Uses the same copy out and back as act_unload; a null unit takes no place and returns 0.
int JEEP_UNIT::take_aboard(UNIT* other) {
  CAR_SEAT seats[JEEP_PASSENGERS];
  to_seats(this, seats);
  const int taken = other ? car_take_aboard(this, seats, other) : 0;
  from_seats(this, seats);
  return taken;
}

// A passenger's shot leaves with its weapon's speed, accuracy and range at its record's
// experience; the shot's weapon index is the place.
int JEEP_UNIT::weapon_for_target(SHOT_RECORD* shot) {
  for (int i = 0; i < in_use(this); ++i) {
    const WEAPON_RECORD* w = weapon_of(this, i);
    if (!w || w->shot != shot->description) continue;
    const int32_t e = passengers[i].experience;
    // If the target still exists the shot is aimed at where it is now; otherwise it keeps the
    // coordinates it already carries.
    if (UNIT* t = unit_by_id(shot->target)) {
      int32_t x = 0, y = 0;
      t->distance_to(pixel_x(), pixel_y(), &x, &y);
      shot->target_x = uint16_t(x);
      shot->target_y = uint16_t(y);
    }
    shot->description->scatter_shot(shot, experience_scaled(w->speed, e), experience_scaled(w->accuracy, e),
                                    experience_scaled(w->range, e), 0);
    return 1;
  }
  return 0;
}

void JEEP_UNIT::ai_think(int phase) { jeep_ai_think(this, &ai, place_targets, JEEP_PASSENGERS, phase); }

const JEEP_AI* jeep_ai_state(const UNIT* unit) {
  // Gives null for a null unit as well as for any unit that isn't a command car.
  const auto* car = dynamic_cast<const JEEP_UNIT*>(unit);
  return car ? &car->ai : nullptr;
}
