// Stand-ins for the game session's operations that the network code calls, with hooks
// that tests set; the session replaces this file whole.
#include "engine/net/net_driver.h"
#include "engine/net/net_packets.h"
#include "engine/net/net_session_calls.h"
#include "engine/net/net_session_hooks.h"
#include "world/players/players.h"
#include "engine/maths/random.h"

NET_SESSION_HOOKS g_net_session_hooks = {};
STANDIN_DROP_PANEL g_standin_drop_panel = {};

namespace {
constexpr uint32_t kDropPanelCountdownMs = 60000;
}

void cmd_stream_encode() {
  if (g_net_session_hooks.encode) {
    g_net_session_hooks.encode();
    return;
  }
  uint8_t block[2];
  net_put_u16(block, (uint16_t)random_sync());
  net_send_command_stream(block, sizeof block);
}

void cmd_stream_execute(int slot, const uint8_t* bytes, uint32_t length) {
  if (g_net_session_hooks.execute) g_net_session_hooks.execute(slot, bytes, length);
}

void handle_private_message(int slot, const uint8_t* data, uint32_t length) {
  if (g_net_session_hooks.private_message) g_net_session_hooks.private_message(slot, data, length);
}

void cgame_side_left(int slot, uint32_t reason) {
  if (g_net_session_hooks.side_left) g_net_session_hooks.side_left(slot, reason);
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
