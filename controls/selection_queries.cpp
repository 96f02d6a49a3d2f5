// What the selected units can do at a point or to a unit: the availability queries the
// command modes and the cursors ask before an order is queued.
#include "controls/commands/command_dispatch.h"
#include "controls/selection.h"
#include "game/game_state.h"
#include "units/unit_table.h"
#include "world/map/map_state.h"
#include "world/players/sides.h"

namespace {

// Answers what the local player's selection can do at a map point or to a unit, as the best single
// answer among its units, from 0 to 2. selection_query first settles the conditions that need no
// unit, such as border, sight or alliance, and over_selection then puts the question to each
// participating unit through ask. The smart pair runs in two steps: selection_smart_bit reduces
// the actions the units offer to one bit, and selection_smart_reach grades a given bit over the
// same units.
constexpr int BORDER = 4;   // cells at every map edge that no point order reaches

// Takes fine coordinates, 32 to a cell. On a map 64 cells wide, cells 4 to 59 pass, which is x
// from 128 to 1919.
bool inside_border(int32_t x, int32_t y) {
  const int32_t cx = x >> 5, cy = y >> 5;
  return cx >= BORDER && cy >= BORDER && cx < g_map.width - BORDER && cy < g_map.height - BORDER;
}

bool takes_part(UNIT* u) { return u->is_selected() && u->is_shown() && u->owner == g_game.local_player; }

// Move and unload questions go to the unit in cells, while point attacks, turning and building
// keep the fine coordinates. A query without a case here counts as impossible.
int ask(UNIT* u, SELECTION_QUERY query, int32_t x, int32_t y, UNIT* target) {
  const int32_t cx = x >> 5, cy = y >> 5;
  switch (query) {
    case QUERY_MOVE: return u->can_move_to(cx, cy);
    case QUERY_ATTACK_MOVE: return u->can_attack_move_to(cx, cy);
    case QUERY_ATTACK_UNIT: return u->can_attack_unit(target);
    case QUERY_ATTACK_POINT: return u->can_attack_point(x, y);
    case QUERY_UNLOAD_PASSENGERS: return u->can_take_passenger(cx, cy);
    case QUERY_UNLOAD_TOW: return u->can_take_in_tow(cx, cy);
    case QUERY_UNLOAD_CREW: return u->can_release_crew(cx, cy);
    case QUERY_UNLOAD_HOUSE: return u->has_occupants();
    case QUERY_SALVO: return u->can_salvo_point(x, y);
    case QUERY_SHELL: return u->can_shell_point(x, y);
    case QUERY_SERVE: return u->can_serve_unit(target);
    case QUERY_TURN: return u->can_turn_to(x, y);
    case QUERY_BUILD_0: return u->can_build_at(x, y, 0);
    case QUERY_BUILD_1: return u->can_build_at(x, y, 1);
    case QUERY_BUILD_2: return u->can_build_at(x, y, 2);
    default: return 0;
  }
}

// The largest answer over the units, stopping at the first 2.
int over_selection(SELECTION_QUERY query, int32_t x, int32_t y, UNIT* target) {
  int best = 0;
  for (UNIT* u = g_unit_table.first; u && best < 2; u = u->next_unit) {
    if (!takes_part(u)) continue;
    const int answer = ask(u, query, x, y, target);
    // Capping at 2 lets the loop condition end the walk, since no later unit could improve the
    // result. A negative answer never replaces the starting 0.
    if (answer > best) best = answer > 2 ? 2 : answer;
  }
  return best;
}

TARGET_QUERY query_at(int32_t x, int32_t y, UNIT* target, uint8_t modifiers) {
  return TARGET_QUERY{int16_t(x), int16_t(y), target, modifiers};
}

}  // namespace

int selection_query(SELECTION_QUERY query, int32_t x, int32_t y, UNIT* target) {
  switch (query) {
    case QUERY_ATTACK_UNIT:
      // A null target is refused before any unit is asked. Attacking and serving use different
      // sight tests, and neither applies the border rule.
      return target && target->is_seen_by(int(g_game.local_player)) ? over_selection(query, x, y, target) : 0;
    case QUERY_SERVE:
      return target && target->is_visible_to(int(g_game.local_player)) ? over_selection(query, x, y, target) : 0;
    case QUERY_TURN: return over_selection(query, x, y, target);
    case QUERY_ATTACK: {
      // Any nonzero answer on the unit wins, so a 1 there hides a possible 2 on the point. Without
      // a target the point alone decides.
      const int on_unit = selection_query(QUERY_ATTACK_UNIT, x, y, target);
      return on_unit ? on_unit : selection_query(QUERY_ATTACK_POINT, x, y, target);
    }
    case QUERY_GIVE:
      // No selected unit is consulted here. The owner is bounded before it becomes the shift count
      // into the local player's ally mask.
      return target && target->is_alive() && target->owner < 13 &&
                     (g_ally_masks[g_game.local_player] >> target->owner & 1)
                 ? 1
                 : 0;
    default: return inside_border(x, y) ? over_selection(query, x, y, target) : 0;
  }
}

uint32_t selection_smart_bit(int32_t x, int32_t y, UNIT* target, uint8_t modifiers) {
  const TARGET_QUERY q = query_at(x, y, target, modifiers);
  uint32_t bits = 0;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (takes_part(u)) bits |= u->target_actions(&q);
  // Keeps the lowest set bit, so lower bits have priority: 10100 in binary gives 00100. With no
  // action on offer the result is 0.
  return bits & (~bits + 1);
}

int selection_smart_reach(int32_t x, int32_t y, UNIT* target, uint8_t modifiers, uint32_t bit) {
  const TARGET_QUERY q = query_at(x, y, target, modifiers);
  int best = 0;
  for (UNIT* u = g_unit_table.first; u && best < 2; u = u->next_unit) {
    if (!takes_part(u)) continue;
    const int answer = u->target_reach(&q, bit);
    if (answer > best) best = answer > 2 ? 2 : answer;
  }
  return best;
}
