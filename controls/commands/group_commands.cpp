// The unit commands with algorithms of their own: the smart order of a right click, the
// hook-up of towed guns and the giving of units to another player.
#include "controls/commands/command_dispatch.h"
#include "controls/commands/order_executors.h"
#include "engine/input/interface_texts.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "interface/text/message_log.h"
#include "units/unit_orders.h"
#include "units/unit_table.h"
#include "world/descriptions/unit_desc.h"

namespace {

// Three player commands pick out the player's marked units in a walk over the unit table. The
// smart order and the hook-up link them into the shared g_selection_group, which has to be reset
// first because linking prepends to whatever chain is there, and then give the orders. Giving
// units builds no group: it averages the units' cells for the messages and then transfers
// ownership.
constexpr int32_t TEXT_GAVE = 57, TEXT_RECEIVED = 58;

bool marked_by(const UNIT* u, int player) { return u->owner == player && (u->flags & UF_COMMAND_MARK); }

// Walks the address of each link rather than the units, so removing the head updates the caller's
// pointer with no special case. A unit that is not in the chain changes nothing.
void unlink_from(UNIT** chain, UNIT* unit) {
  for (UNIT** link = chain; *link; link = &(*link)->collection_link)
    if (*link == unit) {
      *link = unit->collection_link;
      unit->collection_link = nullptr;
      return;
    }
}

// The vehicle of the chain that may hook the gun at the strictly smallest service cost.
UNIT* cheapest_tractor(UNIT* vehicles, UNIT* gun, int busy) {
  int32_t best = 0x7FFFFFFF;
  UNIT* found = nullptr;
  for (UNIT* v = vehicles; v; v = v->collection_link) {
    if (!v->can_hook_gun(gun)) continue;
    const int32_t c = v->service_cost(gun, busy);
    // Equal costs keep the earlier vehicle of the chain, which is the later one in the unit table
    // because linking prepends.
    if (c < best) {
      best = c;
      found = v;
    }
  }
  return found;
}

bool towed(UNIT* gun) { return gun->controlling_unit() != gun; }

void show_message_at(int32_t text, int32_t cell_x, int32_t cell_y) {
  const char* format = interface_text(text);
  show_game_message(&g_message_log, cell_x, cell_y, "%s", format ? format : "");
}

}  // namespace

void smart_order(int player, int32_t x, int32_t y, UNIT* target, uint8_t modifiers) {
  SELECTION_GROUP* g = &g_selection_group;
  group_reset(g, modifiers);
  const TARGET_QUERY query{int16_t(x), int16_t(y), target, modifiers};
  uint32_t actions = 0;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (marked_by(u, player)) {
      group_link(g, u);
      actions |= u->target_actions(&query);
    }
  if (!(actions & 0xFF)) return;
  // Isolates the lowest set bit of the low eight, so a lower bit wins for the whole group. If one
  // unit offers 0x04 and another 0x10, the union is 0x14 and the result 0x04.
  const uint32_t bit = actions & (~actions + 1) & 0xFF;
  // Keep the units that can reach the target for the winning action; relinking turns
  // the chain back into unit-list order.
  UNIT* all = g->first;
  g->first = nullptr;
  for (UNIT* u = all; u;) {
    // Read ahead, since group_link overwrites collection_link.
    UNIT* next = u->collection_link;
    if (u->target_reach(&query, bit)) group_link(g, u);
    u = next;
  }
  if (!g->first) return;
  switch (bit) {
    case TARGET_ACTION_SHELL_POINT: order_cheapest_at_point(g, 1, x, y, HOWITZER_FIRE_COST, ORDER_ATTACK_POINT); break;
    case TARGET_ACTION_SALVO_POINT: order_cheapest_at_point(g, 1, x, y, SALVO_COST, ORDER_ATTACK_POINT); break;
    case TARGET_ACTION_ATTACK_UNIT: order_on_unit(g, 1, target, ORDER_ATTACK_UNIT); break;
    case TARGET_ACTION_TOW_UNIT: order_cheapest_on_unit(g, 1, target, tow_cost_of, ORDER_TOW); break;
    case TARGET_ACTION_SERVE_GUN: order_cheapest_on_unit(g, 1, target, service_cost_of, ORDER_SERVE); break;
    case TARGET_ACTION_ENTER_UNIT: order_on_unit(g, 1, target, ORDER_ENTER); break;
    case TARGET_ACTION_SERVE_UNIT: order_cheapest_on_unit(g, 1, target, engineer_serve_cost_of, ORDER_SERVE_UNIT); break;
    default: order_group_move_soldiers(g, 1, ORDER_MOVE, ORDER_ADVANCE, x >> 5, y >> 5, MARKER_MOVE, 0); break;
  }
}

void hook_up_guns(int player, uint8_t modifiers) {
  SELECTION_GROUP* g = &g_selection_group;
  group_reset(g, modifiers);
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if (!marked_by(u, player)) continue;
    if (u->can_hook_gun(nullptr)) group_link(g, u);
    else if ((u->class_bits() & TOWGUN_DESC_CLASS_BIT) && !towed(u)) group_link_second(g, u);
  }
  if (!g->first || !g->second) return;
  const bool append = (modifiers & MOD_SHIFT) != 0;
  // The draw for the speaker is synchronised, so it must not depend on who is local.
  UNIT* speaker = nullptr;
  for (UNIT* gun = g->second; gun; gun = gun->collection_link) {
    // Guns choose one after another from the vehicles still free, so an early gun can take what a
    // later one needs. With A costing 5 and 4 for two guns and B costing 6 and 50, the first takes
    // A and the second is left with B at 50.
    UNIT* vehicle = cheapest_tractor(g->first, gun, modifiers & MOD_SHIFT);
    if (!vehicle) continue;
    if (!append) vehicle->clear_orders();
    unit_push_order_unit(&vehicle->orders, ORDER_SERVE, gun);
    gun->clear_orders();
    if (gun->owner == g_game.local_player) {
      highlight_unit(gun);
      highlight_unit(vehicle);
    }
    unlink_from(&g->first, vehicle);
    // Every machine draws alike until the speaker is found; later pairings speak.
    if (speaker || (random_sync_step() & 0x30000u)) speaker = vehicle;
  }
  // Without Shift the vehicles left without a gun are stopped too. This has to come before the
  // speaker replaces the chain, or its new order would be cleared.
  if (!append)
    for (UNIT* v = g->first; v; v = v->collection_link) v->clear_orders();
  if (speaker) {
    g->first = speaker;
    speaker->collection_link = nullptr;
  }
  g->second = nullptr;
  order_play_reply(g, ORDER_SERVE);
}

void give_units(int player, UNIT* target) {
  if (!target || target->owner == player) return;
  int32_t sum_x = 0, sum_y = 0, count = 0;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (marked_by(u, player)) {
      int32_t x = 0, y = 0;
      u->cell_position(&x, &y);
      sum_x += x;
      sum_y += y;
      ++count;
    }
  if (!count) return;
  const int receiver = target->owner;
  // Count is above zero here. Integer division drops the fraction: cells (3, 4) and (6, 9) give
  // (4, 6).
  const int32_t x = sum_x / count, y = sum_y / count;
  message_log_set_int(&g_message_log, 0, player);
  message_log_set_int(&g_message_log, 1, receiver);
  if (uint32_t(player) == g_game.local_player) show_message_at(TEXT_GAVE, x, y);
  if (uint32_t(receiver) == g_game.local_player) show_message_at(TEXT_RECEIVED, x, y);
  transfer_marked_units(player, receiver);
}
