// Stand-ins for the game session's operations that the network code calls, with hooks
// that tests set; the session replaces this file whole (the command stream is in
// controls/commands/ and honours the encode and execute hooks; the chat in controls/panel/
// takes the private messages and honours their hook).
#include "engine/net/net_driver.h"
#include "engine/net/net_packets.h"
#include "engine/net/net_session_calls.h"
#include "engine/net/net_session_hooks.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "world/players/players.h"

NET_SESSION_HOOKS g_net_session_hooks = {};
STANDIN_DROP_PANEL g_standin_drop_panel = {};

namespace {
constexpr uint32_t kDropPanelCountdownMs = 60000;
}

// The game mode's side_left; without a mode (the transport's tests), a player still in the
// game is removed as its base body does (the local one ends the session here).
void cgame_side_left(int slot, uint32_t reason) {
  if (g_net_session_hooks.side_left) {
    g_net_session_hooks.side_left(slot, reason);
    return;
  }
  if (g_game.game_mode) {
    g_game.game_mode->side_left(slot, reason);
    return;
  }
  if (slot < 0 || slot >= PLAYER_RECORDS) return;
  if (g_players[slot].state != PLAYER_EMPTY && g_players[slot].state != PLAYER_REMOVED) remove_player(slot);
}

void open_player_drop() {
  STANDIN_DROP_PANEL& panel = g_standin_drop_panel;
  if (panel.open) return;
  panel.open = 1;
  panel.votes = 0;
  panel.opened_at = net_clock();
  ++panel.opens;
}

void close_player_drop() {
  STANDIN_DROP_PANEL& panel = g_standin_drop_panel;
  if (!panel.open) return;
  panel.open = 0;
  panel.votes = 0;
  ++panel.closes;
}

uint32_t player_drop_vote_mask() {
  if (g_net_session_hooks.vote_mask) return g_net_session_hooks.vote_mask();
  const STANDIN_DROP_PANEL& panel = g_standin_drop_panel;
  // Once the panel's countdown has run out every lagging player counts as voted for.
  if (panel.open && (int32_t)(net_clock() - panel.opened_at) >= (int32_t)kDropPanelCountdownMs)
    return net_lagging_mask() & net_active_mask();
  return panel.votes;
}

int player_record_state(int slot) {
  if (g_net_session_hooks.player_state) return g_net_session_hooks.player_state(slot);
  return slot >= 0 && slot < PLAYER_RECORDS ? g_players[slot].state : 0;
}
