// The dispatch table of the unit commands.
#include "controls/commands/command_dispatch.h"

#include "controls/commands/order_executors.h"
#include "units/unit_table.h"
#include "world/players/sides.h"

namespace {

// Links the player's marked units, in unit-list order, that the test accepts.
template <typename TEST>
SELECTION_GROUP* marked(int player, uint8_t modifiers, TEST test) {
  SELECTION_GROUP* g = &g_selection_group;
  // Every call hands back the one global group, so a caller must be done with a result before it
  // asks for the next. The modifiers go in with the reset, before any unit is linked.
  group_reset(g, modifiers);
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->owner == player && (u->flags & UF_COMMAND_MARK) && test(u)) group_link(g, u);
  return g;
}

// The test for commands that put no condition on a unit beyond being the player's and marked: 15,
// 84, 85 and 156.
bool every(UNIT*) { return true; }

// A refused target returns before marked() runs, so the shared group stays as it was. The shift
// binds before the &: for a target owned by player 3, bit 3 of the player's mask is read, and a
// set bit refuses the command.
void serve_command(int player, UNIT* t, uint8_t modifiers) {
  // Only a target the player sees and that is not its enemy.
  if (!t || !t->is_visible_to(player) || (g_enemy_masks[player] >> t->owner & 1)) return;
  SELECTION_GROUP* g = marked(player, modifiers, [t](UNIT* u) { return u->can_serve_unit(t) != 0; });
  order_cheapest_on_unit(g, 1, t, engineer_serve_cost_of, ORDER_SERVE_UNIT);
}

// A target the player sees is attacked as a unit. A null or unseen one falls back to the point the
// command carries, in map pixels, with its own test and order.
void attack_command(int player, int32_t x, int32_t y, UNIT* t, uint8_t modifiers) {
  if (t && t->is_seen_by(player)) {
    SELECTION_GROUP* g = marked(player, modifiers, [t](UNIT* u) { return u->can_attack_unit(t) != 0; });
    order_on_unit(g, 1, t, ORDER_ATTACK_UNIT);
    return;
  }
  SELECTION_GROUP* g = marked(player, modifiers, [x, y](UNIT* u) { return u->can_attack_point(x, y) != 0; });
  order_to_point(g, 1, ORDER_ATTACK_POINT, x, y, MARKER_ATTACK, 0);
}

// One path for codes 69 to 72: the code only chooses which units qualify, and all of them get the
// same ORDER_UNLOAD to the cell.
void unload_command(int player, uint8_t code, int32_t cx, int32_t cy, uint8_t modifiers) {
  SELECTION_GROUP* g = marked(player, modifiers, [code, cx, cy](UNIT* u) {
    switch (code) {
      case 69: return u->can_take_passenger(cx, cy) != 0;
      case 70: return u->can_take_in_tow(cx, cy) != 0;
      case 71: return u->can_release_crew(cx, cy) != 0;
      // Reached by 72 only, since the dispatcher passes no other code here.
      default: return u->has_occupants() != 0;
    }
  });
  order_group_move(g, 1, ORDER_UNLOAD, cx, cy, MARKER_MOVE, 1);
}

}  // namespace

void dispatch_unit_command(int player, uint8_t code, uint16_t x16, uint16_t y16, uint16_t param, uint8_t modifiers) {
  // Must come before the switch, because the player number indexes g_enemy_masks.
  if (player < 0 || player >= 12) return;
  // The coordinates widen from unsigned 16 bits, so they are never negative, and the shift divides
  // by the 32 pixels of a cell: x 100 gives cell 3.
  const int32_t x = x16, y = y16, cx = x >> 5, cy = y >> 5;
  SELECTION_GROUP* g = nullptr;
  switch (code) {
    case 15:
      order_clear_each(marked(player, modifiers, every), 1);
      break;
    // Codes 16 to 18 have bit 0x40 clear, so the stream carries no point for them; each unit is
    // tested at its own cell instead.
    case 16:
      g = marked(player, modifiers, [](UNIT* u) { return u->can_lay_mine(u->cell_x, u->cell_y) != 0; });
      order_each(g, 1, ORDER_LAY_MINE, 1);
      break;
    case 17:
      g = marked(player, modifiers, [](UNIT* u) { return u->can_collect_mines(u->cell_x, u->cell_y) != 0; });
      order_each(g, 1, ORDER_COLLECT_MINES, 0);
      break;
    case 18:
      g = marked(player, modifiers, [](UNIT* u) { return u->can_repair_bridge(u->cell_x, u->cell_y) != 0; });
      order_each(g, 1, ORDER_REPAIR_BRIDGE, 0);
      break;
    case 26:
      order_each(marked(player, modifiers, [](UNIT* u) { return u->can_take_cover() != 0; }), 1, ORDER_TAKE_COVER, 0);
      break;
    case 27:
      order_each(marked(player, modifiers, [](UNIT* u) { return u->can_scatter() != 0; }), 1, ORDER_SCATTER, 0);
      break;
    case 29:
      hook_up_guns(player, modifiers);
      break;
    case 69:
    case 70:
    case 71:
    case 72:
      unload_command(player, code, cx, cy, modifiers);
      break;
    case 73:
      g = marked(player, modifiers, [cx, cy](UNIT* u) { return u->can_move_to(cx, cy) != 0; });
      order_group_move(g, 1, ORDER_MOVE, cx, cy, MARKER_MOVE, 0);
      break;
    case 75:
      g = marked(player, modifiers, [cx, cy](UNIT* u) { return u->can_attack_move_to(cx, cy) != 0; });
      order_group_move(g, 1, ORDER_ATTACK_MOVE, cx, cy, MARKER_MOVE, 0);
      break;
    // 76 and 77 end in the same ORDER_ATTACK_POINT; the unit test and the cost are what set them
    // apart.
    case 76:
      g = marked(player, modifiers, [x, y](UNIT* u) { return u->can_salvo_point(x, y) != 0; });
      order_cheapest_at_point(g, 1, x, y, SALVO_COST, ORDER_ATTACK_POINT);
      break;
    case 77:
      g = marked(player, modifiers, [x, y](UNIT* u) { return u->can_shell_point(x, y) != 0; });
      order_cheapest_at_point(g, 1, x, y, HOWITZER_FIRE_COST, ORDER_ATTACK_POINT);
      break;
    case 83:
      g = marked(player, modifiers, [x, y](UNIT* u) { return u->can_turn_to(x, y) != 0; });
      order_to_point(g, 1, ORDER_TURN_TO, x, y, MARKER_MOVE, 0);
      break;
    // Here and in 85, x is not a coordinate: it is the raw value handed to each unit's setter.
    case 84:
      for (UNIT* u = marked(player, modifiers, every)->first; u; u = u->collection_link) u->set_hold_fire(x);
      break;
    case 85:
      for (UNIT* u = marked(player, modifiers, every)->first; u; u = u->collection_link) u->set_hold_position(x);
      break;
    case 86:
    case 87:
    case 88:
    case 89: {
      // Gives kind 0 to 3, so 87 builds kind 1 with order ORDER_BUILD + 1. The build orders must
      // stay consecutive and in the order of these codes.
      const int kind = code - 86;
      g = marked(player, modifiers, [x, y, kind](UNIT* u) { return u->can_build_at(x, y, kind) != 0; });
      order_cheapest_at_point(g, 1, x, y, build_cost(kind), uint8_t(ORDER_BUILD + kind));
      break;
    }
    case 142:
      serve_command(player, unit_by_id(param), modifiers);
      break;
    case 156:
      // The result is dropped on purpose: give_units works on the global group filled here.
      marked(player, modifiers, every);
      give_units(player, unit_by_id(param));
      break;
    case 196:
      smart_order(player, x, y, unit_by_id(param), modifiers);
      break;
    case 202:
      attack_command(player, x, y, unit_by_id(param), modifiers);
      break;
    // Codes that pass the stream's checks but have no case end here without effect.
    default:
      break;
  }
}
