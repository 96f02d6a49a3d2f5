// The crewed guns' record: placement, putting on the map, the questions whose answer
// depends on towing and crew, sight, census, sounds by the crew, supply and groups.
#include "units/classes/guns/gun_units.h"

#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "game/census.h"
#include "units/combat/combat.h"
#include "units/display/unit_display.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_occupancy.h"
#include "units/unit_orders.h"
#include "units/unit_records.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/descriptions/units/weapon_record.h"

// The checked casts are remembered by the description: the ticks and the display ask
// for them several times per gun.
const TOWGUN_DESC* gun_desc(const GUN_UNIT* gun) {
  // One shared empty description stands in when the unit has none or one of another class. The
  // result is therefore never null, and gun_weapon can hand out the address of its weapon without
  // a check.
  static const ATG_DESC empty("");
  const UNIT_DESC* d = gun->description;
  return d && d->is_class<TOWGUN_DESC>() ? static_cast<const TOWGUN_DESC*>(d) : &empty;
}

const WEAPON_RECORD* gun_weapon(const GUN_UNIT* gun) { return &gun_desc(gun)->weapon; }

const WEAPON_RECORD* gun_air_weapon(const GUN_UNIT* gun) {
  const UNIT_DESC* d = gun->description;
  return d && d->is_class<SZENIT_DESC>() ? &static_cast<const SZENIT_DESC*>(d)->air_weapon : nullptr;
}

// A null weapon answers false, so the result of gun_air_weapon can be passed straight in. The low
// bit of ammo_counter picks one of the gun's two ammunition counters.
bool gun_has_ammo(const GUN_UNIT* gun, const WEAPON_RECORD* weapon) {
  return weapon && int32_t(gun->ammunition[weapon->ammo_counter & 1]) >= weapon->ammo_per_shot;
}

int32_t gun_range(const GUN_UNIT* gun, const WEAPON_RECORD* weapon) {
  return experience_scaled(weapon->range, gun->experience);
}
int32_t gun_dead_zone(const GUN_UNIT* gun, const WEAPON_RECORD* weapon) {
  return experience_scaled(weapon->dead_zone, gun->experience);
}

// The coordinates are widened to 64 bits before the subtraction, so a far point cannot overflow
// the difference.
int64_t gun_distance_to(const GUN_UNIT* gun, int32_t x, int32_t y) {
  return math_octagonal(int64_t(x) - gun->pixel_x(), int64_t(y) - gun->pixel_y());
}

// Comparing the low six bits spreads the units over the ticks: id 70 gives 6, so its turn comes at
// ticks 6, 70, 134 and so on.
bool gun_slow_phase(const UNIT* unit) { return (g_game.game_tick & 63) == (unit->id & 63u); }

CREW_RECORD* GUN_UNIT::crew_places(int* count) {
  *count = GUN_CREW_PLACES;
  return crew;
}

int GUN_UNIT::place(const PLACEMENT_RECORD* record) {
  LARGE_UNIT::place(record);
  tractor = nullptr;
  barrel_facing = uint8_t(record->direction & 31);
  wanted_barrel = BARREL_FOLLOWS_CARRIAGE;
  barrel_delay = 0;
  fire_anim = 0;
  // Guns placed together do not fire in step.
  const int64_t reload = experience_scaled(gun_weapon(this)->reload_time, experience);
  // The 10-bit draw takes a share of the reload time: with a reload of 200, a draw of 512 gives
  // 100 and the top draw of 1023 gives 199. The product is formed in 64 bits and clamped, because
  // work_timer holds only 16.
  const int64_t timer = (int64_t(random_sync_step() >> 16 & 1023) * reload) >> 10;
  work_timer = int16_t(timer > INT16_MAX ? INT16_MAX : timer < INT16_MIN ? INT16_MIN : timer);
  burst_left = 0;
  for (CREW_RECORD& c : crew) crew_record_clear(&c);
  limber = 0;
  step_dir[0] = step_dir[1] = MOVE_NO_STEP;
  tow_x = tow_y = 0.0f;
  ai_tractor_wait = 0;
  ai_pick_delay = uint8_t(random_sync_step() >> 16 & 7);
  reset_screen_record(&screen);
  return 1;
}

int ATG_UNIT::place(const PLACEMENT_RECORD* record) {
  GUN_UNIT::place(record);
  // A first delay of 0 to 31 keeps guns placed together from all starting their target scans on
  // the same tick.
  rescan_delay = uint16_t(random_sync_step() >> 16 & 31);
  fire_target = nullptr;
  return 1;
}

int SZENIT_UNIT::place(const PLACEMENT_RECORD* record) {
  ATG_UNIT::place(record);
  elevation = 0;
  air_target = nullptr;
  air_rescan_delay = uint16_t(random_sync_step() >> 16 & 31);
  return 1;
}

// The crew is counted once at the start, and that count decides both the owner and the mobility. A
// gun nobody serves goes to UNIT_OWNER_NOBODY before the base puts it on the map.
void GUN_UNIT::put_on_map() {
  const int n = gun_crew_count(this);
  if (n == 0 && owner != UNIT_OWNER_NOBODY) transfer_unit(this, UNIT_OWNER_NOBODY);
  UNIT::put_on_map();
  // Two men make the gun movable, so it takes a footprint at its cell with no step under way. With
  // one man or none it becomes immobile, in line with can_move_to, which also asks for two.
  if (n == 2) {
    footprint_move(&footprint, cell_x, cell_y, MOVE_NO_STEP, 0);
  } else {
    become_immobile();
  }
}

void GUN_UNIT::leave_map() {
  // The screen area is refreshed first, while the gun still stands on the map.
  refresh_screen_area();
  LARGE_UNIT::leave_map();
}

int GUN_UNIT::is_selected() {
  if (!is_shown()) return 0;
  // A towed gun has no selection of its own and follows its tractor's; a gun that is not shown is
  // not selected either way.
  if (tractor) return tractor->is_selected();
  return UNIT::is_selected();
}

// These three answers are 2 for yes and 0 for no, and a towed gun refuses them all. Moving takes
// two men, releasing takes at least one, and turning does not ask about the crew.
int GUN_UNIT::can_move_to(int, int) { return !tractor && gun_crew_count(this) == 2 ? 2 : 0; }
int GUN_UNIT::can_release_crew(int, int) { return !tractor && gun_crew_count(this) > 0 ? 2 : 0; }
int GUN_UNIT::can_turn_to(int, int) { return tractor ? 0 : 2; }

int GUN_UNIT::is_shown() {
  if (!UNIT::is_shown()) return 0;
  // A towed gun must pass its own test and the tractor's, so it disappears together with a hidden
  // tractor.
  return !tractor || tractor->is_shown();
}

int32_t GUN_UNIT::select_type() { return tractor ? tractor->select_type() : UNIT::select_type(); }
UNIT* GUN_UNIT::controlling_unit() { return tractor ? tractor : this; }

int32_t GUN_UNIT::sight_range() {
  if (tractor) return 1;
  int32_t best = 0;
  bool crewed = false;
  for (const CREW_RECORD& c : crew) {
    const UNIT_DESC* d = c.snapshot.description;
    if (!d) continue;
    const int32_t s = experience_scaled(d->sight, c.snapshot.experience);
    // The first man's sight is taken whatever its value, and later ones only when larger, so the
    // best-sighted man counts and not the sum.
    if (!crewed || s > best) best = s;
    crewed = true;
  }
  if (!crewed) return 1;
  const int64_t s = int64_t(best) + gun_desc(this)->bonus_sight;
  // The bonus is added in 64 bits and the result held to 1 to 31: a best of 12 with a bonus of 3
  // gives 15, while 30 with 5 gives 31.
  return int32_t(s < 1 ? 1 : s > 31 ? 31 : s);
}

// Each man is counted under his own state[0], which can differ from the gun's group, and the base
// then reports the gun itself. A negative zone is counted as zone 0.
void GUN_UNIT::report_census() {
  const int zone = unit_cell_zone(this);
  for (const CREW_RECORD& c : crew)
    if (c.snapshot.description) census_count_unit(owner, c.snapshot.state[0], zone < 0 ? 0 : zone);
  UNIT::report_census();
}

namespace {
// The first filled place's soldier speaks for the gun; the gun's own description when
// nobody serves it.
const UNIT_DESC* speaking_desc(const GUN_UNIT* gun) {
  for (const CREW_RECORD& c : gun->crew)
    if (c.snapshot.description) return c.snapshot.description;
  return gun->description;
}
int rank_of(int32_t experience) {
  // Each 8192 points make a rank: 20000 gives 2. The cap of 32768 would give 4, which is why the
  // upper clamp to 3 is needed.
  const int r = experience >> 13;
  return r < 0 ? 0 : r > 3 ? 3 : r;
}
}  // namespace

const void* GUN_UNIT::select_sound(int) { return &speaking_desc(this)->sounds.select[rank_of(experience)]; }

const void* GUN_UNIT::ack_sound(int, int order) {
  // The mask drops the sign bit before the remainder is taken; a negative order would otherwise
  // give a negative index.
  return &speaking_desc(this)->sounds.ack[rank_of(experience)][(order & 0x7FFFFFFF) % ORDER_SOUNDS];
}

void GUN_UNIT::say_default(int n) {
  for (const CREW_RECORD& c : crew)
    if (c.snapshot.description) say(n, &c.snapshot.description->sounds.events[0][0]);
}

int32_t GUN_UNIT::add_experience(int32_t amount) {
  if (tractor) return experience;
  int32_t sum = 0, n = 0;
  for (CREW_RECORD& c : crew) {
    if (!c.snapshot.description) continue;
    const int64_t e = int64_t(c.snapshot.experience) + amount;
    // Experience is held to 0 to 32768, which still fits the 16-bit field. The sum is made in 64
    // bits so that a large amount cannot wrap.
    c.snapshot.experience = uint16_t(e < 0 ? 0 : e > 32768 ? 32768 : e);
    sum += c.snapshot.experience;
    ++n;
  }
  // The gun's own value is the truncated mean of its men: 1000 and 3001 with 100 added become 1100
  // and 3101, giving 2100. Without a crew it falls to 0.
  experience = uint16_t(n ? sum / n : 0);
  return experience;
}

int GUN_UNIT::supply_needs(UNIT* supplier, int32_t* need) {
  const int answer = UNIT::supply_needs(supplier, need);
  // An answer of 3 from the base is lowered to 2 while more than one tick of reloading is left;
  // other answers pass unchanged.
  return answer == 3 && work_timer > 1 ? 2 : answer;
}

int GUN_UNIT::in_ai_group(int group) {
  // The gun belongs to a group through either of its men or through its own mis_group.
  for (const CREW_RECORD& c : crew)
    if (c.snapshot.description && c.snapshot.state[0] == group) return 1;
  return mis_group == group;
}

int GUN_UNIT::plan_priority() { return tractor ? tractor->plan_priority() : LARGE_UNIT::plan_priority(); }

void GUN_UNIT::on_unit_removed(UNIT* other) {
  // The van unhooks the gun before it goes; never keep a freed tractor.
  if (tractor == other) tractor = nullptr;
  LARGE_UNIT::on_unit_removed(other);
}
