// The players' plane slots (planes at base, limits) and their air support orders.
#include <cstring>

#include "engine/module/memory.h"
#include "game/game_state.h"
#include "world/players/players.h"
#include "world/players/players_services.h"

namespace {

// A command mode shows the planes: it hears of every change while it is current.
void tell_interface() {
  // Does nothing while no command mode is current.
  if (g_game.command_mode) command_mode_planes_changed(g_game.command_mode);
}

void free_plane_list(PLANE_SLOT* slot) {
  while (PLANE_NODE* node = slot->planes) {
    // The head moves on before the node is freed, as the link is inside the node.
    slot->planes = node->next;
    mem_free(node);
  }
}

}  // namespace

void add_planes(PLANE_SLOT* slot, int n) {
  for (int i = 0; i < n; ++i) {
    PLANE_NODE* node = (PLANE_NODE*)mem_alloc(sizeof(PLANE_NODE), "playerplane");
    // When memory runs out, the planes already linked stay in the slot and the rest are left out
    // without a report.
    if (!node) break;
    node->next = slot->planes;
    node->slot_index = (uint8_t)slot->index;
    node->countdown = 0;
    slot->planes = node;
  }
  // One notice covers the whole batch, and it is sent even if nothing was added.
  tell_interface();
}

// Stops early when the list runs out and does not tell the interface; clear_player_planes gets its
// notice from lower_plane_limit.
void drop_planes(PLANE_SLOT* slot, int n) {
  for (int i = 0; i < n && slot->planes; ++i) {
    PLANE_NODE* node = slot->planes;
    slot->planes = node->next;
    mem_free(node);
  }
}

void raise_plane_limit(PLANE_SLOT* slot, int n) {
  // The sum is taken in 64 bits, so INT32_MAX plus 1 is held at INT32_MAX instead of overflowing.
  int64_t limit = (int64_t)slot->limit + n;
  slot->limit = limit > INT32_MAX ? INT32_MAX : (int32_t)limit;
  tell_interface();
}

void lower_plane_limit(PLANE_SLOT* slot, int n) {
  int64_t limit = (int64_t)slot->limit - n;
  slot->limit = limit < 0 ? 0 : (int32_t)limit;
  tell_interface();
}

int count_ready_planes(const PLANE_SLOT* slot) {
  int ready = 0;
  for (const PLANE_NODE* node = slot->planes; node; node = node->next)
    if (node->countdown == 0) ++ready;
  // Five ready planes under a limit of 3 count as 3. The limit comes signed from the file, so a
  // negative one ends as 0 below.
  if (ready > slot->limit) ready = slot->limit;
  return ready > 0 ? ready : 0;
}

int count_slot_planes(const PLANE_SLOT* slot) {
  int planes = 0;
  for (const PLANE_NODE* node = slot->planes; node; node = node->next) ++planes;
  return planes;
}

int get_plane_limit(const PLANE_SLOT* slot) { return slot->limit; }

void free_player_planes() {
  for (PLAYER_RECORD& p : g_players)
    for (PLANE_SLOT& slot : p.planes) free_plane_list(&slot);
}

void clear_player_planes(int player) {
  if (player < 0 || player >= PLAYER_RECORDS) return;
  for (PLANE_SLOT& slot : g_players[player].planes) {
    drop_planes(&slot, 9999);
    lower_plane_limit(&slot, 9999);
  }
}

void apply_support_command(int player, int code, uint8_t byte, uint16_t a, uint16_t b) {
  if (player < 0 || player >= PLAYER_RECORDS) return;
  SUPPORT_ORDER& order = g_support_orders[player];
  switch (code) {
    case SUPPORT_CMD_BEGIN:
      // The kind indexes the player's plane slots: a peer's stream may hold anything.
      if (byte >= PLANE_KINDS) return;
      // Wipes the points and the wanted count of the previous order, so this command has to come
      // before those that fill the new one.
      memset(&order, 0, sizeof order);
      order.plane_kind = byte;
      return;
    case SUPPORT_CMD_WANTED: order.wanted = byte; return;
    case SUPPORT_CMD_ADD_POINT:
      // For a point the byte is its type, and a and b are its x and y.
      if (order.point_count < SUPPORT_POINTS) order.points[order.point_count++] = {byte, a, b};
      return;
    case SUPPORT_CMD_DROP_POINT:
      if (order.point_count > 0) --order.point_count;
      return;
    case SUPPORT_CMD_LAUNCH:
      // The order is not cleared by the launch: it stays until the next begin command, and the
      // points are passed as a pointer into it.
      air_wing_launch(player, order.plane_kind, order.wanted, order.point_count, order.points);
      return;
    case SUPPORT_CMD_NOTIFY: air_wings_notify_side(player); return;
    default: return;
  }
}
