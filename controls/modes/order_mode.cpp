// The unit-order mode: panel buttons and map clicks as unit commands of the selection,
// and the cursor of a pending order.
#include "controls/modes/order_mode.h"

#include "controls/commands/command_queue.h"
#include "controls/field/field_view.h"
#include "controls/panel/bottom_panel.h"
#include "controls/selection.h"
#include "engine/input/input.h"
#include "engine/input/keymap.h"
#include "game/game_state.h"
#include "interface/cursor/cursor.h"
#include "platform/display/virtual_keys.h"
#include "units/unit_table.h"
#include "world/view/picking.h"

// Turns panel presses and map clicks into queued unit commands. Push buttons and hold toggles
// queue at once, while an order button sets pending_order and waits for a point. right_click() and
// order_at() both end in order_mode_order(), which looks the order up in pending_of(), asks the
// selection whether it applies, queues it and decides whether it stays pending. cursor_at() puts
// similar questions to the selection to choose the cursor, without queuing anything.
ORDER_MODE g_order_mode;

namespace {

constexpr uint32_t PANEL_TAG = make_tag("PANL");

// Command codes of the panel's push buttons and the pending orders.
enum : uint8_t {
  // CMD_BUILD_0 begins a run of three codes: pending_of() adds 1 and 2 for the other build orders,
  // giving 86, 87 and 88.
  CMD_STOP = 15, CMD_LAY_MINES = 16, CMD_COLLECT_MINES = 17, CMD_REPAIR_BRIDGE = 18, CMD_TAKE_COVER = 26,
  CMD_SCATTER = 27, CMD_HOOK_UP = 29, CMD_UNLOAD_PASSENGERS = 69, CMD_UNHITCH = 70, CMD_UNLOAD_CREW = 71,
  CMD_UNLOAD_HOUSE = 72, CMD_MOVE = 73, CMD_ATTACK_MOVE = 75, CMD_SALVO = 76, CMD_SHELL = 77, CMD_TURN = 83,
  CMD_HOLD_FIRE = 84, CMD_HOLD_POSITION = 85, CMD_BUILD_0 = 86, CMD_SERVE = 142, CMD_GIVE = 156, CMD_SMART = 196,
  CMD_ATTACK = 202,
};

// How a pending order asks, picks and ends.
enum KEEP : uint8_t { RELEASED, KEPT_WITH_SHIFT, KEPT_UNLESS_ONE };
// One row describes a whole order, so order_mode_order() and right_click() need no cases of their
// own. RELEASED ends after one command, KEPT_WITH_SHIFT stays while modifier bit 1 is down, and
// KEPT_UNLESS_ONE stays unless exactly one unit is selected.
struct PENDING {
  uint8_t code;
  int8_t query;      // SELECTION_QUERY; -1 none
  int8_t pick;       // pick_view_object filter of the object; -1 none
  KEEP keep;
};
PENDING pending_of(int32_t p) {
  switch (p) {
    case BUTTON_MOVE: return {CMD_MOVE, QUERY_MOVE, -1, RELEASED};
    case BUTTON_ATTACK: return {CMD_ATTACK, QUERY_ATTACK, 0, RELEASED};
    case BUTTON_ATTACK_MOVE: return {CMD_ATTACK_MOVE, QUERY_ATTACK_MOVE, -1, RELEASED};
    case BUTTON_SHELL: return {CMD_SHELL, QUERY_SHELL, -1, KEPT_WITH_SHIFT};
    case BUTTON_SALVO: return {CMD_SALVO, QUERY_SALVO, -1, KEPT_UNLESS_ONE};
    case BUTTON_UNLOAD_PASSENGERS: return {CMD_UNLOAD_PASSENGERS, QUERY_UNLOAD_PASSENGERS, -1, KEPT_WITH_SHIFT};
    case BUTTON_UNHITCH: return {CMD_UNHITCH, QUERY_UNLOAD_TOW, -1, RELEASED};
    case BUTTON_UNLOAD_CREW: return {CMD_UNLOAD_CREW, QUERY_UNLOAD_CREW, -1, RELEASED};
    case BUTTON_UNLOAD_HOUSE: return {CMD_UNLOAD_HOUSE, QUERY_UNLOAD_HOUSE, -1, RELEASED};
    case BUTTON_SERVE: return {CMD_SERVE, QUERY_SERVE, 1, KEPT_WITH_SHIFT};
    case BUTTON_TURN: return {CMD_TURN, QUERY_TURN, -1, RELEASED};
    case BUTTON_BUILD_0: return {CMD_BUILD_0, QUERY_BUILD_0, -1, KEPT_WITH_SHIFT};
    case BUTTON_BUILD_1: return {CMD_BUILD_0 + 1, QUERY_BUILD_1, -1, KEPT_WITH_SHIFT};
    case BUTTON_BUILD_2: return {CMD_BUILD_0 + 2, QUERY_BUILD_2, -1, KEPT_WITH_SHIFT};
    case BUTTON_GIVE: return {CMD_GIVE, QUERY_GIVE, 2, RELEASED};
    // Reached with no order pending: a plain click becomes CMD_SMART, with no query beforehand and
    // with the object under the pointer picked.
    default: return {CMD_SMART, -1, 2, RELEASED};
  }
}

// The target commands carry the unit; the point commands only the point.
int queue(uint8_t code, int32_t x, int32_t y, int32_t object) {
  if (code == CMD_SERVE || code == CMD_GIVE) return cmd_queue_add_param(code, uint16_t(object));
  // Without an object the same code goes out in its point form, so an attack on empty ground
  // carries just the coordinates.
  if (object && (code == CMD_SMART || code == CMD_ATTACK))
    return cmd_queue_add_xy_param(code, uint16_t(x), uint16_t(y), uint16_t(object));
  return cmd_queue_add_xy(code, uint16_t(x), uint16_t(y));
}

// Answers 0 for anything that is not a push button; command() can use that as a test because none
// of these codes is 0.
uint8_t push_code(int32_t id) {
  switch (id) {
    case PANEL_STOP: return CMD_STOP;
    case PANEL_REPAIR_BRIDGE: return CMD_REPAIR_BRIDGE;
    case PANEL_LAY_MINES: return CMD_LAY_MINES;
    case PANEL_COLLECT_MINES: return CMD_COLLECT_MINES;
    case PANEL_TAKE_COVER: return CMD_TAKE_COVER;
    case PANEL_SCATTER: return CMD_SCATTER;
    case PANEL_HOOK_UP: return CMD_HOOK_UP;
    default: return 0;
  }
}

}  // namespace

int ORDER_MODE::enter() {
  // Set directly, without order_mode_set_pending(): the mode before has already removed its
  // buttons, so there is no pressed one to release.
  pending_order = 0;
  order_mode_build_grid(this);
  return 1;
}

void ORDER_MODE::leave() {
  // Clearing the order also switches the crossing display off, which deleting the buttons alone
  // would not do.
  order_mode_set_pending(this, 0);
  bottom_panel_delete_group(PANEL_GROUP_MODE);
}

void ORDER_MODE::selection_changed() { order_mode_build_grid(this); }

int ORDER_MODE::key(const INPUT_EVENT* event) {
  // Key-down codes run from INPUT_KEY_DOWN up to INPUT_KEY_UP, with the virtual key as the offset.
  if (!g_game.network_play || event->code < INPUT_KEY_DOWN || event->code >= INPUT_KEY_UP) return 0;
  const uint8_t give = g_key_bindings[KEYMAP_GIVE].key;
  // Bindings hold scan codes, so the virtual key is converted before comparing. An unbound action
  // has key 0 and is turned away first.
  if (!give || plat_scan_from_vk(int(event->code - INPUT_KEY_DOWN)) != give) return 0;
  order_mode_set_pending(this, BUTTON_GIVE);
  return 1;
}

int ORDER_MODE::command(uint32_t panel_tag, int32_t id, int32_t notification, int32_t value) {
  // Only the bottom panel's controls: another panel's answer must not reach the buttons.
  if (panel_tag != PANEL_TAG) return 0;
  // The comma drops the queue's answer: the press counts as handled whatever the queue returned.
  if (const uint8_t code = push_code(id)) return cmd_queue_add(code), 1;
  // Sends the wanted state, not a flip per unit: if all hold it sends 0, if some or none do it
  // sends 1. A mixed selection therefore first comes to hold as a whole.
  if (id == PANEL_HOLD_POSITION)
    return cmd_queue_add_xy(CMD_HOLD_POSITION, uint16_t(1 - g_selection.hold_position_all), 0), 1;
  if (id == PANEL_HOLD_FIRE) return cmd_queue_add_xy(CMD_HOLD_FIRE, uint16_t(1 - g_selection.hold_fire_all), 0), 1;
  if (id >= BUTTON_MOVE && id <= BUTTON_GIVE) {
    // Pressing the waiting order's button again releases it.
    order_mode_set_pending(this, pending_order == id ? 0 : id);
    return 1;
  }
  return COMMAND_MODE::command(panel_tag, id, notification, value);
}

// Returns 1 once the command was handed to the queue and 0 when the order was refused.
int order_mode_order(ORDER_MODE* mode, int32_t x, int32_t y, int32_t object) {
  const int32_t p = mode->pending_order;
  if (p != 0 && (p < BUTTON_MOVE || p > BUTTON_GIVE)) return 0;
  const PENDING order = pending_of(p);
  UNIT* target = unit_by_id(UNIT_ID(object));
  // A refused order stays pending, so the player can click another place without pressing the
  // button again.
  if (order.query >= 0 && selection_query(SELECTION_QUERY(order.query), x, y, target) == 0) return 0;
  queue(order.code, x, y, object);
  if (p == 0) return 1;
  const bool shift = g_game.modifier_keys & 1;
  bool keep = false;
  if (order.keep == KEPT_WITH_SHIFT) keep = shift;
  // With three units selected a salvo order stays for further targets; with a single unit it ends
  // after the first.
  if (order.keep == KEPT_UNLESS_ONE) keep = g_selection.count != 1;
  if (!keep) order_mode_set_pending(mode, 0);
  return 1;
}

int ORDER_MODE::right_click(int32_t sx, int32_t sy) {
  int32_t x, y;
  field_screen_to_map(sx, sy, &x, &y);
  const int8_t pick = pending_of(pending_order).pick;
  // Picking works on the screen position and the command on the map position, so both are kept.
  // Orders with a pick of -1 pass object 0.
  const int32_t object = pick >= 0 ? pick_view_object(sx, sy, pick, PICK_FAR_LIMIT, PICK_NEAR_LIMIT) : 0;
  return order_mode_order(this, x, y, object);
}

// A minimap point names no object, so BUTTON_ATTACK from there is queued as a point attack.
int ORDER_MODE::order_at(int32_t map_x, int32_t map_y) { return order_mode_order(this, map_x, map_y, 0); }

int ORDER_MODE::cursor_at(int32_t x, int32_t y, int32_t object, CURSOR_REQUEST* request) {
  const int32_t p = pending_order;
  // Answers 0 and leaves the request unwritten when the selection is not the player's own or no
  // order waits.
  if (g_selection.kind != SELECTION_OWN || p < BUTTON_MOVE || p > BUTTON_GIVE) return 0;
  UNIT* target = unit_by_id(UNIT_ID(object));
  const auto ask = [&](SELECTION_QUERY q) { return selection_query(q, x, y, target); };
  int32_t kind = CURSOR_FIELD, variant = 0;
  switch (p) {
    case BUTTON_MOVE: kind = CURSOR_MOVE, variant = ask(QUERY_MOVE); break;
    case BUTTON_ATTACK:
      // The unit is asked about first; only when that gives 0 does the cursor turn to attacking
      // the point.
      variant = ask(QUERY_ATTACK_UNIT);
      kind = variant ? CURSOR_ATTACKUNIT : CURSOR_ATTACKPOINT;
      if (!variant) variant = ask(QUERY_ATTACK_POINT);
      break;
    case BUTTON_ATTACK_MOVE: kind = CURSOR_AMOVE, variant = ask(QUERY_ATTACK_MOVE); break;
    case BUTTON_SHELL: kind = CURSOR_GAUBFIRE, variant = ask(QUERY_SHELL); break;
    case BUTTON_SALVO: kind = CURSOR_KATYAFIRE, variant = ask(QUERY_SALVO); break;
    case BUTTON_UNLOAD_PASSENGERS: kind = CURSOR_UNLOAD, variant = ask(QUERY_UNLOAD_PASSENGERS); break;
    case BUTTON_UNHITCH: kind = CURSOR_UNLOAD, variant = ask(QUERY_UNLOAD_TOW); break;
    case BUTTON_UNLOAD_CREW: kind = CURSOR_UNLOAD, variant = ask(QUERY_UNLOAD_CREW); break;
    case BUTTON_UNLOAD_HOUSE: kind = CURSOR_UNLOAD, variant = ask(QUERY_UNLOAD_HOUSE); break;
    case BUTTON_SERVE: kind = CURSOR_RELOAD, variant = ask(QUERY_SERVE); break;
    case BUTTON_TURN: kind = CURSOR_ROTATE, variant = ask(QUERY_TURN); break;
    case BUTTON_BUILD_0:
    case BUTTON_BUILD_1:
    case BUTTON_BUILD_2: {
      const int k = p - BUTTON_BUILD_0;
      kind = CURSOR_BUILD;
      // Two variants per build order, refused and allowed: BUTTON_BUILD_1 gives 2 or 3. This needs
      // the three buttons and their three queries numbered in the same order.
      variant = 2 * k + (ask(SELECTION_QUERY(QUERY_BUILD_0 + k)) ? 1 : 0);
      break;
    }
    // Only BUTTON_GIVE arrives here, as the range test above admits no other value without a case.
    default: kind = CURSOR_GIVEUNITS, variant = ask(QUERY_GIVE); break;
  }
  *request = CURSOR_REQUEST{kind, variant, 0};
  return 1;
}
