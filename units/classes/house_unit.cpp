// The house unit: the unit side of a map house. Its site, placement, per-tick update, the
// answers drawn from its kind (positions, status, sight), its garrison's boarding and
// unloading.
#include "units/classes/house_unit.h"

#include <cassert>

#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "game/census.h"
#include "game/game_state.h"
#include "interface/windows/window.h"
#include "units/boarding.h"
#include "units/classes/soldiers/guner_unit.h"
#include "units/combat/combat.h"
#include "units/unit_occupancy.h"
#include "units/unit_orders.h"
#include "units/unit_records.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/land/buildings/building_sites.h"
#include "world/map/map_state.h"
#include "world/map/zones.h"
#include "world/players/players.h"
#include "world/players/sides.h"
#include "world/players/sight.h"

namespace {

// True on one tick in 64, at a point set by the unit's id: id 70 matches ticks 6, 70 and 134.
// Houses with different low bits thus heal on different ticks.
bool in_phase(const UNIT* u) { return (u->id & 63) == (g_game.game_tick & 63); }
// Healing covers the middle half. With a maximum of 100 it works from 25 to 74, so it stops at 75,
// and an occupant below 25 stays as he is.
bool heals(int32_t health, int32_t maximum) { return health >= maximum / 4 && health < maximum - maximum / 4; }
bool is_guner(const UNIT_DESC* d) { return d && (d->flags & GUNER_DESC_CLASS_BIT); }
// A player outside 0..12 gets no bit, so tests against known_garrison fail for him instead of
// reading past the table.
uint8_t side_bit(int player) { return player >= 0 && player <= 12 ? g_side_bits[player] : 0; }

// The first weapon's shot delay at the record's experience.
int32_t record_reload(const UNIT_SNAPSHOT& r) {
  const GUNER_DESC* d = is_guner(r.description) ? dynamic_cast<const GUNER_DESC*>(r.description) : nullptr;
  return d ? experience_scaled(d->weapons[0].reload_time, r.experience) : 0;
}

// As the soldier's weapon timer: during a burst down to minus the shot delay.
void run_fire_timer(WEAPON_BURST& t, int32_t delay) {
  // While shots are left the timer runs downwards from zero. With a delay of 20 it reaches -20,
  // goes back to 0 and takes one shot off, so two shots last 40 ticks. Outside a burst it counts a
  // positive wait down to 0.
  if (t.shots) {
    if (t.timer > INT16_MIN) --t.timer;
    if (t.timer <= -delay) {
      t.timer = 0;
      --t.shots;
    }
  } else if (t.timer > 0) {
    --t.timer;
  }
}

// Occupants of places i and j change places, with their fire timers.
void maybe_swap_places(HOUSE_UNIT* h, int count) {
  if (count < 1 || !sync_chance(64)) return;
  const int i = sync_span(count), j = sync_span(count);
  // Targets and window countdowns stay with their places and are not exchanged. So both places
  // must have a target or both lack one, and neither window may still be counting. An empty place
  // can take part, which moves an occupant to another window.
  if ((h->place_targets[i] != nullptr) != (h->place_targets[j] != nullptr)) return;
  if (h->window_countdowns[i] || h->window_countdowns[j]) return;
  const UNIT_SNAPSHOT r = h->places[i];
  h->places[i] = h->places[j];
  h->places[j] = r;
  const WEAPON_BURST t = h->fire_timers[i];
  h->fire_timers[i] = h->fire_timers[j];
  h->fire_timers[j] = t;
}

// The sub-position of the entry cell an occupant can step out on, -1 none.
int free_entry_quarter(int x, int y) {
  if (!map_cell_on_map(x, y)) return -1;
  const uint32_t idx = map_cell_index(x, y);
  // A quarter is free when neither its map flag nor its occupancy nibble is set; the lowest free
  // one is taken.
  for (int q = 0; q < 4; ++q)
    if (!(g_map.flags[idx] & (1u << q)) && !(g_map.occupancy[idx] & occupancy_quarter_nibbles(1u << q))) return q;
  return -1;
}

// Too damaged to hold: the garrison is sent out four cells away from the house.
void send_garrison_out(HOUSE_UNIT* h, const HOUSE_KIND_INFO& info) {
  // act_stand comes here again as long as the house is too damaged, so an order already waiting
  // must stop another from being queued.
  if (!house_occupants(h) || unit_orders_waiting(&h->orders) > 0) return;
  int32_t dx = h->cell_x * 32 + 16 - info.site_x, dy = h->cell_y * 32 + 16 - info.site_y;
  // A zero offset becomes 32, which keeps the length from being zero in the divisions below.
  if (dx == 0) dx = 32;
  if (dy == 0) dy = 32;
  const int32_t length = math_octagonal(dx, dy);
  const int32_t sx = dx * 32 / length, sy = dy * 32 / length;
  // The direction is scaled so that 32 is a full step, and adding 16 rounds to the nearest cell:
  // 32 gives (128 + 16) >> 5 = 4 cells, 8 gives 48 >> 5 = 1.
  int x = h->cell_x + ((4 * sx + 16) >> 5), y = h->cell_y + ((4 * sy + 16) >> 5);
  // Within four cells of the map's edge the computed goal is given up for one picked near the
  // house.
  if (x < 4 || y < 4 || x >= g_map.width - 4 || y >= g_map.height - 4)
    pick_cell_near(h->cell_x, h->cell_y, 4, 0, &x, &y);
  unit_push_order_xy(&h->orders, ORDER_UNLOAD, int16_t(x), int16_t(y));
}

}  // namespace

int HOUSE_UNIT::site() const {
  const int s = site_index;
  // The link must hold both ways: a site that names another unit counts as no site, and the
  // functions that ask for the kind then take their fallback.
  return house_site_used(s) && house_site_unit(s) == this ? s : -1;
}

bool house_info(const HOUSE_UNIT* house, HOUSE_KIND_INFO* info) {
  const int s = house->site();
  if (s < 0 || !house_kind_info(s, info)) return false;
  assert(info->destroyed_state >= 1 && info->destroyed_state <= 4);   // the kind loader refuses any other
  return true;
}

int house_level(const HOUSE_UNIT* house, int32_t health) {
  const int s = house->site();
  return s < 0 ? 0 : get_house_damage_level(s, health);
}

bool house_too_damaged(const HOUSE_UNIT* house, const HOUSE_KIND_INFO& info) {
  // Asks what the level would be with unload_hp fewer hit points, so the garrison leaves before
  // the house is actually destroyed.
  return house_level(house, int32_t(house->health) - info.unload_hp) >= info.destroyed_state;
}

int house_occupants(const HOUSE_UNIT* house) {
  int n = 0;
  for (const UNIT_SNAPSHOT& p : house->places) n += p.description != nullptr;
  return n;
}

// Resets the parallel arrays along with the record, so the next occupant does not take over an old
// target, reload wait or window countdown.
void house_clear_place(HOUSE_UNIT* house, int p) {
  snapshot_clear(&house->places[p]);
  house->place_targets[p] = nullptr;
  house->fire_timers[p] = WEAPON_BURST{};
  house->window_countdowns[p] = 0;
}

void house_release_if_empty(HOUSE_UNIT* house) {
  if (house_occupants(house)) return;
  transfer_unit(house, UNIT_OWNER_NOBODY);
  // The owner is looked at again after the transfer, so the hold-fire order is dropped only if the
  // house really became neutral.
  if (house->owner == UNIT_OWNER_NOBODY) house->flags &= uint16_t(~UF_HOLD_FIRE);
}

uint8_t house_watchers(const HOUSE_UNIT* house) {
  const int s = house->site();
  return uint8_t(s < 0 ? 0 : collect_house_fog_bits(s) & 0xF);
}

int HOUSE_UNIT::place(const PLACEMENT_RECORD* record) {
  // For a house the record's direction carries the site number. It is zeroed in the copy so that
  // the base class does not take it for a direction.
  site_index = uint8_t(record->direction & 0xFF);
  PLACEMENT_RECORD copy = *record;
  copy.direction = 0;
  copy.return_count = 0;
  UNIT::place(&copy);
  for (int p = 0; p < HOUSE_PLACES; ++p) house_clear_place(this, p);
  rescan_delay = uint16_t(sync_span(32));
  known_garrison = spotted_by = unload_countdown = 0;
  ai_pressure = ai_pick_delay = 0;
  return 1;
}

// A house without a site of its own, or already destroyed, is dead from the start.
void HOUSE_UNIT::put_on_map() {
  HOUSE_KIND_INFO info;
  if (!house_info(this, &info) || house_level(this, health) >= info.destroyed_state) flags |= UF_DEAD;
  UNIT::put_on_map();
}

void HOUSE_UNIT::tick_alive() {
  tick_common();
  HOUSE_KIND_INFO info;
  if (!house_info(this, &info)) return;
  bool occupied = false;
  for (int p = 0; p < HOUSE_PLACES; ++p) {
    // Counted before the check for an occupant, so a window that has just fired runs out even when
    // its place is empty.
    if (window_countdowns[p]) --window_countdowns[p];
    UNIT_SNAPSHOT& r = places[p];
    if (!r.description) continue;
    occupied = true;
    if (in_phase(this) && heals(r.health, r.description->health)) ++r.health;
    if (is_guner(r.description)) run_fire_timer(fire_timers[p], record_reload(r));
  }
  if (occupied) {
    if (rescan_delay) --rescan_delay;
    maybe_swap_places(this, house_place_count(info));
  }
  // Runs after the timers, so an occupant whose wait ends on this tick can fire on it.
  unit_run_action(this);
}

void HOUSE_UNIT::tick_dead() {}

int HOUSE_UNIT::act_stand() {
  HOUSE_KIND_INFO info;
  if (owner == UNIT_OWNER_NOBODY || !house_info(this, &info)) return 1;
  // Comes before the hold-fire test: a garrison under orders to hold fire still leaves a house
  // about to fall.
  if (house_too_damaged(this, info)) {
    send_garrison_out(this, info);
    return 1;
  }
  if (flags & UF_HOLD_FIRE) return 1;
  house_choose_targets(this, info);
  // Firing gives the garrison away to the sides that can see the house at that moment.
  if (house_fire_places(this, info)) known_garrison |= house_watchers(this);
  return 1;
}

int HOUSE_UNIT::order_move(const ORDER_ENTRY*) { return 0; }
int HOUSE_UNIT::order_unload(const ORDER_ENTRY* entry) { return receiver_order_unload(this, entry); }

// One occupant at a time onto a free sub-position of the entry cell.
int HOUSE_UNIT::act_unload() {
  HOUSE_KIND_INFO info;
  if (!house_info(this, &info)) return 1;
  if (unload_countdown) {
    --unload_countdown;
    return 0;
  }
  // Set before the exit is checked, so a blocked entry cell is tried again only after another full
  // delay. The clamp fits it into the 8-bit counter.
  unload_countdown = uint8_t(info.unload_delay < 0 ? 0 : info.unload_delay > 255 ? 255 : info.unload_delay);
  int p = 0;
  while (p < HOUSE_PLACES && !places[p].description) ++p;
  if (p == HOUSE_PLACES) return 1;
  const int ex = cell_x + info.entry_dx, ey = cell_y + info.entry_dy;
  const int q = free_entry_quarter(ex, ey);
  // With no room outside, the rest of the garrison fights on from the windows and the unload stays
  // in progress.
  if (q < 0) {
    act_stand();
    return 0;
  }
  if (UNIT* u = create_unit(places[p].description, owner)) {
    unit_place_from_snapshot(&places[p], ex * 32 + quarter_point_x(q), ey * 32 + quarter_point_y(q), 4, u);
    u->last_damage = last_damage;
    u->last_hit_tick = last_hit_tick;
    // The reload wait goes along with the soldier, so stepping out does not let him fire sooner.
    if (u->class_bits() & GUNER_DESC_CLASS_BIT) static_cast<GUNER_UNIT*>(u)->work_timer = fire_timers[p].timer;
    u->ai_target = ai_target;
    u->put_on_map();
    unit_push_order_xy(&u->orders, ORDER_ADVANCE, action_arg.x(), action_arg.y());
  }
  house_clear_place(this, p);
  // Zero keeps the action going for the next occupant. The last one out hands the house back and
  // ends it.
  if (house_occupants(this)) return 0;
  house_release_if_empty(this);
  return 1;
}

void HOUSE_UNIT::halt() {
  for (UNIT*& t : place_targets) t = nullptr;
  UNIT::halt();
}

uint32_t HOUSE_UNIT::command_set() { return house_occupants(this) ? 0x800002u : 0u; }
int HOUSE_UNIT::has_occupants() { return house_occupants(this) ? 2 : 0; }

int HOUSE_UNIT::is_shown() { return UNIT::is_shown() && (spotted_by & g_game.local_side_bit); }
int HOUSE_UNIT::is_attackable_by(int player) {
  // A side that does not know of the garrison cannot pick the house as a target, which also holds
  // for the search in house_choose_targets.
  return UNIT::is_attackable_by(player) && (known_garrison & side_bit(player));
}

// To the nearest firing position; an empty place counts 30 pixels farther.
int32_t HOUSE_UNIT::distance_to(int32_t px, int32_t py, int32_t* own_x, int32_t* own_y) {
  HOUSE_KIND_INFO info;
  const int n = house_info(this, &info) ? house_place_count(info) : 0;
  if (n == 0) return UNIT::distance_to(px, py, own_x, own_y);
  int32_t best = INT32_MAX, best_true = 0;
  for (int p = 0; p < n; ++p) {
    const int32_t fx = house_fire_x(info, p), fy = house_fire_y(info, p);
    const int32_t d = math_octagonal(fx - px, fy - py);
    // The extra 30 affects the choice but not the answer. An empty place at 100 rates 130 and
    // loses to an occupied one at 120, and 120 is returned.
    const int32_t rated = places[p].description ? d : d + 30;
    if (rated >= best) continue;
    best = rated;
    best_true = d;
    *own_x = fx;
    *own_y = fy;
  }
  return best_true;
}

// The entry cell: where soldiers get in and out.
void HOUSE_UNIT::cell_position(int32_t* x, int32_t* y) {
  HOUSE_KIND_INFO info;
  const bool known = house_info(this, &info);
  *x = cell_x + (known ? info.entry_dx : 0);
  *y = cell_y + (known ? info.entry_dy : 0);
}

int HOUSE_UNIT::pixel_position(int32_t* x, int32_t* y) {
  cell_position(x, y);
  *x = *x * 32 + 16;
  *y = *y * 32 + 16;
  return 1;
}

// Neutral until the local side knows of the garrison.
void HOUSE_UNIT::relation_to_local(int32_t record[3]) {
  if (known_garrison & g_game.local_side_bit) {
    UNIT::relation_to_local(record);
    return;
  }
  record[0] = 3;
  record[1] = 2;
  record[2] = 0;
}

void HOUSE_UNIT::status_info(HINT_RECORD* record) {
  *record = HINT_RECORD{};
  HOUSE_KIND_INFO info;
  const bool known = house_info(this, &info);
  const char* name = known ? info.name : description->name;
  if (!is_shown()) {
    record->kind = 2;
    record->text = name;
    return;
  }
  record->kind = 1;
  record->text = name;
  int64_t below = 0, held = 0;
  if (known) {
    // Splits the kind's hit points into those of living and of destroyed states, so the bar is
    // empty when the house falls. With 100, 80, 60, 40 and destroyed_state 3, held is 240 and
    // below 40; health 160 then shows 120, or 50 percent.
    for (int s = 0; s < 4; ++s) (s >= info.destroyed_state ? below : held) += info.hp[s];
  }
  const int64_t v = health - below;
  // A kind whose living states hold no hit points shows 1.
  const int64_t percent = held > 0 ? v * 100 / held : 1;
  record->words[0] = int32_t(v);
  record->bars[0] = uint8_t(percent < 1 ? 1 : percent > 255 ? 255 : percent);
  for (int i = 1; i < 4; ++i) {
    record->words[i] = -1;
    record->bars[i] = 255;
  }
}

int32_t HOUSE_UNIT::select_type() {
  HOUSE_KIND_INFO info;
  return house_info(this, &info) ? info.select_type : description->selection_type;
}

int32_t HOUSE_UNIT::sight_range() { return 0; }

void HOUSE_UNIT::update_sight() {
  HOUSE_KIND_INFO info;
  if (!house_info(this, &info)) return;
  if (!(flags & UF_DEAD) && owner < UNIT_OWNER_NOBODY)
    for (int p = 0; p < house_place_count(info); ++p) {
      const UNIT_SNAPSHOT& r = places[p];
      if (!r.description) continue;
      int32_t radius = experience_scaled(r.description->sight, r.experience) + info.bonus_sight;
      // Keeps the radius at 1 or more, so a negative bonus cannot blind an occupant, and within
      // the largest radius the rays are cast for.
      radius = radius < 1 ? 1 : radius > SIGHT_RADIUS_MAX ? SIGHT_RADIUS_MAX : radius;
      cast_sight_rays(house_fire_x(info, p) >> 5, house_fire_y(info, p) >> 5, radius, g_players[owner].side);
    }
  // A side that looks away forgets the garrison.
  known_garrison &= house_watchers(this);
}

void HOUSE_UNIT::update_visibility() {
  // Set for the sides that have players whatever the fog says; what they really see goes into
  // spotted_by, gathered over the cells of the firing positions. One visible window is enough to
  // show the house.
  team_sight = uint8_t(g_sides_with_players & 0xF);
  HOUSE_KIND_INFO info;
  const int n = house_info(this, &info) ? house_place_count(info) : 0;
  uint8_t seen = 0;
  const auto fog_at = [](int32_t px, int32_t py) {
    const int x = px >> 5, y = py >> 5;
    return map_cell_on_map(x, y) ? uint8_t(g_map.fog[map_cell_index(x, y)] & 0xF) : uint8_t(0);
  };
  if (n == 0) seen = fog_at(pixel_x(), pixel_y());
  for (int p = 0; p < n; ++p) seen |= fog_at(house_fire_x(info, p), house_fire_y(info, p));
  spotted_by = seen;
  if (!is_shown()) flags &= uint16_t(~UF_SELECTED);
}

void HOUSE_UNIT::report_census() {
  const int zone = unit_cell_zone(this);
  // Counts the occupants one by one and not the house. state[0] is the same value that in_ai_group
  // compares with a group, and a house outside any zone is counted in zone 0.
  for (const UNIT_SNAPSHOT& r : places)
    if (r.description) census_count_unit(owner, r.state[0], zone < 0 ? 0 : zone);
}

int HOUSE_UNIT::in_ai_group(int group) {
  for (const UNIT_SNAPSHOT& r : places)
    if (r.description && r.state[0] == group) return 1;
  return 0;
}

void HOUSE_UNIT::on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) {
  for (UNIT*& t : place_targets)
    if (t == other) t = nullptr;
  UNIT::on_unit_transferred(other, player, new_id);
}

void HOUSE_UNIT::on_unit_removed(UNIT* other) {
  // The targets are plain pointers kept between ticks, so one to a removed unit must go before the
  // next aim uses it.
  for (UNIT*& t : place_targets)
    if (t == other) t = nullptr;
  UNIT::on_unit_removed(other);
}

int HOUSE_UNIT::place_from_record(const uint8_t*) { return 0; }

// The place's muzzle offset; no such place answers 0x7fffffff.
void HOUSE_UNIT::weapon_origin(int weapon, int* screen_x, int* screen_y) {
  HOUSE_KIND_INFO info;
  if (!house_info(this, &info) || weapon < 0 || weapon >= house_place_count(info)) {
    *screen_x = *screen_y = 0x7fffffff;
    return;
  }
  *screen_x = info.place[weapon].muzzle_x;
  *screen_y = info.place[weapon].muzzle_y;
}

// Soldiers garrison it (guner only), one record per place of the kind.
int HOUSE_UNIT::accepts_unit(UNIT* u) {
  HOUSE_KIND_INFO info;
  if (!u || (flags & UF_DEAD) || !house_info(this, &info) || house_place_count(info) == 0) return 0;
  if (!description->may_take(u->description) || house_too_damaged(this, info)) return 0;
  // A house held by another player still accepts a soldier whose side does not know that, so
  // refusing does not betray the garrison. He is turned away in ready_to_board.
  if (owner != UNIT_OWNER_NOBODY && owner != u->owner) return !(known_garrison & side_bit(u->owner));
  for (int p = 0; p < house_place_count(info); ++p)
    if (!places[p].description) return 1;
  return 0;
}

// A soldier of another player that reaches the entry learns that the house is held.
int HOUSE_UNIT::ready_to_board(UNIT* u, int at_entry) {
  if (owner == UNIT_OWNER_NOBODY || owner == u->owner) return 1;
  if (at_entry) known_garrison |= house_watchers(this);
  return 0;
}

int HOUSE_UNIT::take_aboard(UNIT* u) {
  HOUSE_KIND_INFO info;
  if (!house_info(this, &info)) return 0;
  for (int p = 0; p < house_place_count(info); ++p) {
    if (places[p].description) continue;
    known_garrison |= house_watchers(this);
    snapshot_from_unit(&places[p], u);
    // The product of two draws favours short waits: 512 and 16 give 8192 >> 10 = 8, and the
    // largest result is 30. Soldiers entering together are therefore not ready at the same moment.
    const int a = sync_span(1024), b = sync_span(32);
    fire_timers[p] = WEAPON_BURST{int16_t((a * b) >> 10), 0};
    place_targets[p] = nullptr;
    window_countdowns[p] = 0;
    // Must come before transfer_unit, which changes the owner. The first soldier into a neutral
    // house brings his hold-fire order and target along; later ones leave the house's own as they
    // are.
    if (owner == UNIT_OWNER_NOBODY) {
      flags = uint16_t((flags & ~UF_HOLD_FIRE) | (u->flags & UF_HOLD_FIRE));
      ai_target = u->ai_target;
    }
    transfer_unit(this, u->owner);
    return 1;
  }
  return 0;
}
