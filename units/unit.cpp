// The shared bodies of the unit operations: the empty answers of the slots a class does
// not use, the small tests and queries, and the base notifications and common tick.
#include "units/unit.h"

#include <cstdlib>

#include "engine/maths/math.h"
#include "game/census.h"
#include "game/game_state.h"
#include "interface/windows/window.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/unit_desc.h"
#include "world/players/sides.h"

namespace {
// The side bits of a player; none for a player outside the table.
uint32_t side_bits_of(int player) { return player >= 0 && player <= 12 ? g_side_bits[player] : 0; }
uint32_t local_player() { return g_game.local_player; }
// A player above 12 gets an empty mask, and a negative one wraps to a large unsigned value and
// lands there too. Tests of the form mask >> owner & 1 then find neither ally nor enemy.
uint16_t mask_of(const uint16_t* masks, uint32_t player) { return player <= 12 ? masks[player] : 0; }
}  // namespace

// Answers 0 for a unit without a description, so a class test on it fails instead of reading
// through null.
uint32_t UNIT::class_bits() const { return description ? description->flags : 0; }

int UNIT::is_selected() { return (flags & UF_SELECTED) != 0; }
void UNIT::weapon_origin(int, int* screen_x, int* screen_y) {
  *screen_x = 0;
  *screen_y = 0;
}
// The moving sound needs both motion and a scheme of its own. A moving unit whose description has
// none keeps the idle sound, so the answer is never null.
const SOUND_REF* UNIT::ambient_sound() {
  if ((flags & (UF_MOVING | UF_TURNING)) && description->moving_sound.scheme) return &description->moving_sound;
  return &description->idle_sound;
}
uint32_t UNIT::command_set() { return 0; }
uint32_t UNIT::target_actions(const void*) { return 0; }
int UNIT::target_reach(const void*, uint32_t) { return 0; }
int UNIT::can_move_to(int, int) { return 2; }
int UNIT::can_attack_move_to(int, int) { return 0; }
int UNIT::can_attack_unit(UNIT*) { return 0; }
int UNIT::can_attack_point(int, int) { return 0; }
int UNIT::can_shell_point(int, int) { return 0; }
int UNIT::can_salvo_point(int, int) { return 0; }
int UNIT::can_take_passenger(int, int) { return 0; }
int UNIT::can_release_crew(int, int) { return 0; }
int UNIT::has_occupants() { return 0; }
int UNIT::can_take_in_tow(int, int) { return 0; }
int UNIT::can_serve_unit(UNIT*) { return 0; }
int UNIT::can_lay_mine(int, int) { return 0; }
int UNIT::can_collect_mines(int, int) { return 0; }
int UNIT::can_repair_bridge(int, int) { return 0; }
int UNIT::can_build_at(int, int, int) { return 0; }
int UNIT::can_turn_to(int, int) { return 0; }
int UNIT::can_take_cover() { return 0; }
int UNIT::can_scatter() { return 0; }

// A local player above 12 has no side bits, so nothing is shown to it.
int UNIT::is_shown() { return !(flags & UF_DEAD) && (team_sight & side_bits_of(int(local_player()))) != 0; }
int UNIT::is_owned_by(int player) { return owner == player && !(flags & UF_DEAD); }
int UNIT::is_alive() { return !(flags & UF_DEAD); }
int UNIT::is_pickable() { return !(flags & UF_DEAD); }
int UNIT::is_visible_to(int player) { return !(flags & UF_DEAD) && (team_sight & side_bits_of(player)) != 0; }
// The range test must come before g_enemy_masks is indexed. The shift binds tighter than the &, so
// with owner 3 and mask 0x0008 the result is 1. Being an enemy is not enough: the player's side
// must also see the unit now.
int UNIT::is_attackable_by(int player) {
  if (!is_pickable() || player < 0 || player > 12) return 0;
  return (g_enemy_masks[player] >> owner & 1) && (team_sight & side_bits_of(player)) != 0;
}
// Unlike is_visible_to, this goes through the virtual is_pickable, so a class that narrows picking
// narrows this answer too.
int UNIT::is_seen_by(int player) { return is_pickable() && (team_sight & side_bits_of(player)) != 0; }

int32_t UNIT::distance_to(int32_t px, int32_t py, int32_t* own_x, int32_t* own_y) {
  *own_x = pixel_x();
  *own_y = pixel_y();
  return math_octagonal(*own_x - px, *own_y - py);
}
void UNIT::cell_position(int32_t* x, int32_t* y) {
  *x = cell_x;
  *y = cell_y;
}
int UNIT::pixel_position(int32_t* x, int32_t* y) {
  *x = pixel_x();
  *y = pixel_y();
  return 1;
}
// The base call is qualified to fill in the point without calling this override again; only the
// height level differs.
int LARGE_UNIT::pixel_position(int32_t* x, int32_t* y) {
  UNIT::pixel_position(x, y);
  return 2;
}

// record[1] becomes 3 for an enemy of the local player, 1 for the player's own unit and 2 for the
// rest, allied players' units included. The enemy bit is tested first and wins. An own unit gets 1
// only if the player's ally mask holds the player's own bit.
void UNIT::relation_to_local(int32_t record[3]) {
  const uint32_t local = local_player();
  const uint16_t allies = mask_of(g_ally_masks, local), enemies = mask_of(g_enemy_masks, local);
  int32_t relation = 2;
  if (enemies >> owner & 1) relation = 3;
  else if ((allies >> owner & 1) && owner == local) relation = 1;
  record[0] = 3;
  record[1] = relation;
  record[2] = 0;
}

void UNIT::status_info(HINT_RECORD* record) {
  *record = HINT_RECORD{};
  record->kind = 1;
  record->text = description->name;
  // Held at 1 or more because it divides the health below.
  const int32_t max_health = description->health < 1 ? 1 : description->health;
  // Scales 0 .. 32768 to 0 .. 1000: experience 16384 gives 500, and the bar below shows 50.
  const int32_t rank = int32_t(experience) * 1000 >> 15;
  record->words[0] = health;
  // A unit with health left never shows an empty bar: 3 of 400 divides down to 0 and is raised to
  // 1.
  record->bars[0] = uint8_t(health >= 1 && health * 100 / max_health < 1 ? 1 : health * 100 / max_health);
  record->words[1] = rank;
  record->bars[1] = uint8_t(rank / 10);
  const bool ally = mask_of(g_ally_masks, local_player()) >> owner & 1;
  const int32_t maxima[2] = {description->ammo1, description->ammo2};
  for (int w = 0; w < 2; ++w) {
    // Ammunition is told only for units in the local player's ally mask, and only for a weapon
    // whose description gives it a store. Otherwise the word is -1 and the bar 255, which lies
    // outside the percentages: 15 of 40 would give 37.
    if (!ally || maxima[w] <= 0) {
      record->words[2 + w] = -1;
      record->bars[2 + w] = 255;
    } else {
      record->words[2 + w] = ammunition[w];
      record->bars[2 + w] = uint8_t(ammunition[w] * 100 / maxima[w]);
    }
  }
}

int32_t UNIT::select_type() { return description->selection_type; }
int32_t UNIT::tow_cost(UNIT*, int) { return 0; }
int32_t UNIT::service_cost(UNIT*, int) { return 0; }

// These answer 1, not 0, because 0 would keep the unit in an action its class cannot carry out.
int UNIT::act_stand() { return 1; }
int UNIT::act_move() { return 1; }
int UNIT::act_attack_unit() { return 1; }
int UNIT::act_attack_point() { return 1; }
int UNIT::act_unload() { return 1; }
int UNIT::act_enter() { return 1; }
int UNIT::act_pick_up() { return 1; }
int UNIT::act_tow() { return 1; }
int UNIT::act_serve() { return 1; }
int UNIT::act_attack_move() { return 1; }
int UNIT::act_retaliate() { return 1; }
int UNIT::act_advance() { return 1; }
int UNIT::act_serve_unit() { return 1; }
int UNIT::act_lay_mine() { return 1; }
int UNIT::act_collect_mines() { return 1; }
int UNIT::act_repair_bridge() { return 1; }
int UNIT::act_build() { return 1; }
int UNIT::act_turn_to() { return 1; }
int UNIT::act_take_cover() { return 1; }
int UNIT::act_scatter() { return 1; }

int UNIT::order_attack_unit(const ORDER_ENTRY*) { return 0; }
int UNIT::order_attack_point(const ORDER_ENTRY*) { return 0; }
int UNIT::order_unload(const ORDER_ENTRY*) { return 0; }
int UNIT::order_enter(const ORDER_ENTRY*) { return 0; }
int UNIT::order_pick_up(const ORDER_ENTRY*) { return 0; }
int UNIT::order_tow(const ORDER_ENTRY*) { return 0; }
int UNIT::order_serve(const ORDER_ENTRY*) { return 0; }
// Goes through the virtual order_move, so a class with its own move acceptor handles this order
// there. The entry is passed on with its code unchanged.
int UNIT::order_attack_move(const ORDER_ENTRY* entry) { return order_move(entry); }
int UNIT::order_advance(const ORDER_ENTRY* entry) { return order_move(entry); }
int UNIT::order_serve_unit(const ORDER_ENTRY*) { return 0; }
int UNIT::order_lay_mine(const ORDER_ENTRY*) { return 0; }
int UNIT::order_collect_mines(const ORDER_ENTRY*) { return 0; }
int UNIT::order_repair_bridge(const ORDER_ENTRY*) { return 0; }
int UNIT::order_build(const ORDER_ENTRY*) { return 0; }
int UNIT::order_turn_to(const ORDER_ENTRY*) { return 0; }
int UNIT::order_take_cover(const ORDER_ENTRY*) { return 0; }
int UNIT::order_scatter(const ORDER_ENTRY*) { return 0; }

// Answers 1 only when the bit really changed; setting it twice gives 1, then 0.
int UNIT::set_hold_fire(int on) {
  const uint16_t before = flags;
  flags = on ? uint16_t(flags | UF_HOLD_FIRE) : uint16_t(flags & ~UF_HOLD_FIRE);
  return before != flags;
}
int UNIT::set_hold_position(int on) {
  const uint16_t before = flags;
  flags = on ? uint16_t(flags | UF_HOLD_POSITION) : uint16_t(flags & ~UF_HOLD_POSITION);
  return before != flags;
}
UNIT* UNIT::controlling_unit() { return this; }
// Counted with its owner and group in the zone of its cell (no zone off the map).
void UNIT::report_census() {
  const int zone = unit_cell_zone(this);
  // A negative zone is counted as zone 0, so the unit is still in the census.
  census_count_unit(owner, mis_group, zone < 0 ? 0 : zone);
}

void UNIT::tick_common() {
  // The age goes up once a tick, so a target set at age 0 is dropped on the 201st tick. The limit
  // stays below 255, so the byte cannot wrap.
  if (retaliation_target && ++retaliation_age > 200) {
    retaliation_target = nullptr;
    retaliation_age = 0;
    retaliation_damage = 0;
  }
  // Stops at 65535; wrapping to 0 would make a unit left alone for long look freshly hit.
  if (ticks_since_hit != 65535) ++ticks_since_hit;
  if ((g_game.game_tick & 1) == 0) flags &= uint16_t(~UF_RESUPPLIED);
}
void UNIT::tick_alive() {
  // Runs before the action, so a handler never sees a retaliation target that has just expired.
  tick_common();
  unit_run_action(this);
}

// The selection and command marks belong to the former owner and go first. Sight is updated last,
// when the new owner is in place.
void UNIT::set_owner(int player) {
  flags &= uint16_t(~(UF_COMMAND_MARK | UF_SELECTED));
  owner = uint8_t(player);
  update_sight();
}

// Dies as nobody's unit, leaving no wreck and crediting nobody.
void UNIT::destroy_if_owned_by(int player) {
  if (owner != player) return;
  transfer_unit(this, UNIT_OWNER_NOBODY);
  last_damage = UNIT_OWNER_NOBODY;
  // Marks this unit across the call below. If g_damaged_unit still names it afterwards, it is
  // deleted here; if not, the deletion is skipped and the object is not touched again.
  g_damaged_unit = this;
  // The loss is larger than any int16_t health can absorb.
  change_health(-99999, 11, UNIT_OWNER_NOBODY);   // death flags: no crew, no death sound
  if (g_damaged_unit == this) {
    // Cleared before the deletion so that the global does not keep a dangling pointer.
    g_damaged_unit = nullptr;
    delete_unit(this);
  }
}


// Acts only when the transfer changes whether the other unit is an enemy of this unit's owner.
// With enemies 1 and 2 (mask 0x0006), a move from 1 to 2 keeps targets and orders, while one from
// 1 to 5 drops them. The test works both ways, so a unit turning enemy is forgotten too.
void UNIT::on_unit_transferred(UNIT* other, int player, UNIT_ID) {
  const uint16_t enemies = mask_of(g_enemy_masks, owner);
  // The & 15 keeps the shift within the 16-bit mask.
  if ((enemies >> other->owner & 1) == (enemies >> (player & 15) & 1)) return;
  if (target == other) target = nullptr;
  unit_forget_orders_for(&orders, other);
  if (retaliation_target == other) {
    retaliation_target = nullptr;
    retaliation_age = 0;
    retaliation_damage = 0;
  }
}

// Raw pointers to the departing unit must go here, or later ticks would follow them into a deleted
// object. Unlike a transfer, this also drops ai_target and asks nothing about sides.
void UNIT::on_unit_removed(UNIT* other) {
  if (retaliation_target == other) {
    retaliation_target = nullptr;
    retaliation_age = 0;
    retaliation_damage = 0;
  }
  if (target == other) target = nullptr;
  if (ai_target == other) ai_target = nullptr;
  unit_forget_orders_for(&orders, other);
}
void UNIT::on_plane_removed(void*) {}

int UNIT::can_enter(UNIT*) { return 0; }
int UNIT::at_entry(UNIT*) { return 0; }
void UNIT::approach_entry(UNIT*) {}
int UNIT::accepts_unit(UNIT*) { return 0; }
int UNIT::ready_to_board(UNIT*, int) { return 0; }
void UNIT::prepare_boarding(UNIT*) {}
int UNIT::take_aboard(UNIT*) { return 0; }
int UNIT::can_hook_gun(UNIT*) { return 0; }
int UNIT::hook_place(UNIT*) { return 0; }
int UNIT::hook_gun(UNIT*) { return 0; }
int UNIT::is_towing(UNIT*) { return 0; }
int UNIT::unhook_gun(UNIT*) { return 0; }

// A class that makes no shots of its own: the pool drops a waiting shot it is asked about.
int UNIT::weapon_for_target(SHOT_RECORD*) { return 0; }

void UNIT::refresh_screen_area() {}
void UNIT::queue_draw() {}
// A class overrides just the layers it draws on: guns 0, 1, 2 and 4, soldiers 0, 2 and 4. The
// other layers end in these empty bodies.
void UNIT::draw_layer_0(const DRAW_RECORD*) {}
void UNIT::draw_layer_1(const DRAW_RECORD*) {}
void UNIT::draw_layer_2(const DRAW_RECORD*) {}
void UNIT::draw_layer_3(const DRAW_RECORD*) {}
void UNIT::draw_layer_4(const DRAW_RECORD*) {}
void UNIT::draw_layer_5(const DRAW_RECORD*) {}
void UNIT::draw_minimap_dot(int, int, int) {}

// The mission start units fill these in; until then a class takes nothing.
int UNIT::place_from_record(const uint8_t*) { return 0; }
int UNIT::init_from_record(const PERCENT_RECORD*, int32_t, int32_t, int32_t) { return 0; }
int UNIT::add_contained_record(const uint8_t*) { return 0; }
int UNIT::add_contained(const PERCENT_RECORD*, UNIT_DESC*) { return 0; }
int UNIT::in_ai_group(int group) { return mis_group == group; }
void UNIT::ai_think(int) {}
int UNIT::plan_priority() { return 0; }
int UNIT::plan_wait_priority() { return 0; }
void UNIT::mark_plan_cells() {}
void UNIT::clear_plan_cells() {}
// No destination: both coordinates and the answer are -1, as 0, 0 would be a real cell.
int UNIT::destination_point(int32_t* x, int32_t* y) {
  *x = -1;
  *y = -1;
  return -1;
}
int UNIT::plan_path(int32_t, int32_t) { return 0; }
PATH_STATE* UNIT::path_record() { return nullptr; }

// The zero count lets a loop over the places end at once without testing the null pointer.
CREW_RECORD* UNIT::crew_places(int* count) {
  *count = 0;
  return nullptr;
}
// The count pointer itself becomes null here, so a caller must check the capacity or the result
// before reading through it.
UNIT_SNAPSHOT* UNIT::passenger_places(int* capacity, uint8_t** count) {
  *capacity = 0;
  *count = nullptr;
  return nullptr;
}
FOOTPRINT* UNIT::occupancy_footprint() { return nullptr; }
SPOT* UNIT::occupancy_spot() { return nullptr; }
