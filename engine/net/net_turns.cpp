// The lockstep turn logic: the tick schedule, the block store, executing turns, silent
// players, the agreement on drops and the drops themselves.
#include <cstring>

#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/net/net_driver.h"
#include "engine/net/net_session_calls.h"
#include "game/game_state.h"

namespace {

constexpr int32_t kLagMs = 5000;

inline uint32_t bit(uint32_t n) { return 1u << n; }

NET_DRV& drv() { return net_machine().drv; }

bool turn_complete(const NET_DRV& d) {
  for (uint32_t n = 0; n < NET_PLAYERS; ++n)
    if ((d.active & bit(n)) && !d.store.current[n].bytes) return false;
  return true;
}

uint32_t held_previous_mask(const NET_DRV& d) {
  uint32_t mask = 0;
  for (uint32_t n = 0; n < NET_PLAYERS; ++n)
    if (d.store.previous[n].bytes) mask |= bit(n);
  return mask;
}

// A lagging player leaves once every other responsive player reports it.
void apply_silence_rule() {
  NET_DRV& d = drv();
  for (uint32_t j = 0; j < NET_PLAYERS; ++j) {
    if (!(d.active & d.lagging & bit(j))) continue;
    bool everyone = true;
    for (uint32_t k = 0; k < NET_PLAYERS && everyone; ++k) {
      if (k == j || !(d.active & bit(k)) || ((d.lagging | d.silent) & bit(k))) continue;
      if (!(d.players[k].reported_mask & bit(j))) everyone = false;
    }
    if (!everyone || d.players[j].drop_countdown > 0) continue;
    d.players[j].drop_countdown = 0;
    d.players[j].drop_reason = NET_DROP_SILENT;
    d.players[j].reported_mask = NET_ALL;
    net_drop_now(j, NET_DROP_SILENT);
  }
}

void advance_store() {
  NET_DRV& d = drv();
  NET_BLOCK_STORE& store = d.store;
  ++store.turn;
  for (uint32_t n = 0; n < NET_PLAYERS; ++n) {
    net_block_free(&store.previous[n]);
    store.previous[n] = store.current[n];
    store.current[n] = store.next[n];
    store.next[n] = {};
    store.relay_mask[n] = 0;
    d.players[n].reported_mask = 0;
  }
  store.asked = 0;
  store.relayed_previous = store.relayed_current;
  store.relayed_current = 0;
  d.send_missing = d.send_inactive;
  d.send_inactive = 0;
}

void execute_turn() {
  NET_MACHINE& m = net_machine();
  NET_DRV& d = m.drv;
  d.vote = d.silent = d.lagging = 0;
  close_player_drop();
  const NET_BLOCK& own = d.store.current[d.local];
  if ((d.active & bit(d.local)) && own.bytes) {
    uint16_t check = get_u16_le(own.bytes);
    for (uint32_t n = 0; n < NET_PLAYERS; ++n) {
      if (n == d.local || !(d.active & bit(n)) || d.players[n].drop_countdown >= 0) continue;
      if (get_u16_le(d.store.current[n].bytes) != check) net_drop_now(n, NET_DROP_MISMATCH);
    }
  }
  net_turn_log_begin(&m.turn_log);
  for (uint32_t n = 0; n < NET_PLAYERS; ++n) {
    const NET_BLOCK& block = d.store.current[n];
    int32_t slot = m.session.net_to_slot[n];
    if (!(d.active & bit(n)) || !block.bytes || slot < 0) continue;
    net_turn_log_block(&m.turn_log, slot, block.bytes, block.length);
    cmd_stream_execute(slot, block.bytes, block.length);
  }
  net_turn_log_end(&m.turn_log, d.store.turn);
  for (uint32_t n = 0; n < NET_PLAYERS; ++n) {
    NET_PLAYER& player = d.players[n];
    if (player.drop_countdown <= 0) continue;
    if (--player.drop_countdown == 0 && (d.active & bit(n))) net_drop_now(n, player.drop_reason);
  }
  advance_store();
}

// One tick has run: the counters move on.
void tick_done(NET_MACHINE& m) {
  ++m.session.tick_counter;
  m.block_encoded = 0;
  if (!m.game->pause_flags) ++m.game->game_tick;
}

}  // namespace

int net_tick() {
  NET_MACHINE& m = net_machine();
  GAME_STATE& game = *m.game;
  NET_DRV& d = m.drv;
  net_receive_all();
  // The local player has left: no turn runs here any more, only the answers to the players
  // that may still lack its last block.
  if (!(d.active & bit(d.local))) {
    net_send_all();
    return 0;
  }
  // Signed difference: the schedule keeps going when the millisecond clock wraps.
  if ((int32_t)(game.frame_time - game.next_tick_time) < 0) return 0;
  uint32_t per_turn = game.ticks_per_turn > 0 ? (uint32_t)game.ticks_per_turn : 1;
  uint32_t phase = m.session.tick_counter % per_turn;
  // A turn of one tick waits on its first tick: its block is encoded only once.
  if (phase == 0 && !m.block_encoded) {
    m.block_encoded = 1;
    cmd_stream_encode();
  }
  uint8_t data[NET_PRIVATE_HANDOUT];
  uint32_t sender = 0, length = 0;
  while (net_take_private(data, sizeof data, &sender, &length)) {
    int32_t slot = m.session.net_to_slot[sender];
    if (slot >= 0) handle_private_message(slot, data, length);
  }
  if (phase != per_turn - 1) {
    if (game.network_play) {
      game.next_tick_time += (uint32_t)game.tick_ms;
    } else {
      // A late machine slides: half way from the due time to now, plus one tick.
      int32_t late = (int32_t)(net_clock() - game.next_tick_time);
      game.next_tick_time += (uint32_t)(late / 2) + (uint32_t)game.tick_ms;
    }
    tick_done(m);
    net_send_all();
    return 1;
  }
  if (!turn_complete(d)) {
    net_check_lag(player_drop_vote_mask());
    if (d.lagging) open_player_drop();
    else close_player_drop();
    net_send_all();
    return 0;
  }
  execute_turn();
  game.next_tick_time = net_clock() + (uint32_t)game.tick_ms;
  tick_done(m);
  net_send_all();
  return 1;
}

void net_player_left(int slot) {
  NET_MACHINE& m = net_machine();
  NET_DRV& d = m.drv;
  if (slot < 0 || slot >= NET_PLAYER_SLOTS || m.session.slot_to_net[slot] < 0) return;
  uint32_t n = (uint32_t)m.session.slot_to_net[slot];
  if (d.active == bit(d.local)) {
    net_drop_now(n, NET_DROP_LEFT);
    return;
  }
  net_drop_player(n, NET_DROP_LEFT, (uint32_t)slot == m.session.local_slot ? 2 : 3);
}

namespace {

bool same_block(const NET_BLOCK& block, const uint8_t* bytes, uint32_t length) {
  return block.bytes && block.length == length && memcmp(block.bytes, bytes, length) == 0;
}

// A player's own block met the copy relayed for it: a difference means a peer spoke for it.
// Before the turn ran the author's copy takes its place.
void check_relayed(NET_BLOCK* held, uint32_t* relayed_mask, uint32_t player, uint16_t turn, const uint8_t* bytes,
                   uint32_t length, bool replace) {
  NET_DRV& d = drv();
  if (!(*relayed_mask & bit(player))) return;
  *relayed_mask &= ~bit(player);
  if (same_block(*held, bytes, length)) return;
  ++d.relays.mismatches;
  report_error("NET_DRV", "The block of turn %u relayed for player %u differs from its own\n", turn, player);
  if (replace) net_block_copy(held, bytes, length, "r_compack");
}

}  // namespace

void net_store_block(uint32_t player, uint32_t sender, uint16_t turn, const uint8_t* bytes, uint32_t length,
                     bool relayed) {
  NET_DRV& d = drv();
  NET_BLOCK_STORE& store = d.store;
  if (length < 2) {
    // Not even the check value: nothing to hold or acknowledge.
    ++d.dropped.messages;
    return;
  }
  if (!relayed) net_queue_block_ack(sender, turn);
  bool leaving = d.players[player].drop_countdown >= 0;
  if (!relayed && !leaving && turn == (uint16_t)(store.turn - 1))
    check_relayed(&store.previous[player], &store.relayed_previous, player, turn, bytes, length, false);
  if (turn == store.turn) {
    if (!relayed) net_note_block_ack(sender, (uint16_t)(turn - 1));
    if (store.current[player].bytes) {
      // A block held is never replaced, except a relayed copy its author contradicts.
      if (!relayed && !leaving)
        check_relayed(&store.current[player], &store.relayed_current, player, turn, bytes, length, true);
      return;
    }
    net_block_copy(&store.current[player], bytes, leaving ? 2 : length, "r_compack");
    if (relayed && store.current[player].bytes) store.relayed_current |= bit(player);
    if (player != d.local || !store.current[player].bytes) return;
    // A player on its way out never holds up the turn: it gets the local check value.
    for (uint32_t n = 0; n < NET_PLAYERS; ++n) {
      if (n == d.local || !(d.active & bit(n)) || d.players[n].drop_countdown < 0 || store.current[n].bytes) continue;
      net_block_copy(&store.current[n], bytes, 2, "r_compack");
    }
  } else if (turn == (uint16_t)(store.turn + 1)) {
    net_note_block_ack(player, store.turn);
    if (!store.next[player].bytes) net_block_copy(&store.next[player], bytes, length, "r_compack");
  }
}

void net_on_turn_state(uint32_t sender, uint16_t turn, uint32_t mask_a, uint32_t mask_b, bool follow_ups) {
  NET_DRV& d = drv();
  if (turn == (uint16_t)(d.store.turn - 1)) {
    uint32_t held = held_previous_mask(d);
    // Its own block and ours it has by other ways: only third players' blocks are relayed.
    d.store.relay_mask[sender] = mask_a & held & ~bit(sender) & ~bit(d.local);
    if (follow_ups && (mask_a & held) != mask_a) d.send_missing |= bit(sender);
    return;
  }
  if (turn != d.store.turn) return;
  if (follow_ups && d.lagging == 0 && (mask_a & ~d.active)) d.send_inactive |= bit(sender);
  d.players[sender].reported_mask = d.active & mask_a & mask_b;
  apply_silence_rule();
}

void net_check_lag(uint32_t vote_source) {
  NET_DRV& d = drv();
  uint32_t now = net_clock();
  uint32_t lagging = 0;
  for (uint32_t n = 0; n < NET_PLAYERS; ++n) {
    if (n == d.local || !(d.active & bit(n))) continue;
    if ((int32_t)(now - d.players[n].last_receive) > kLagMs) lagging |= bit(n);
  }
  d.silent = lagging;
  d.lagging = lagging;
  d.vote = lagging & vote_source;
}

void net_drop_player(uint32_t player, uint32_t reason, int32_t countdown) {
  NET_DRV& d = drv();
  if (player >= NET_PLAYERS || !(d.active & bit(player))) return;
  if (d.players[player].drop_countdown > countdown) return;
  d.players[player].drop_countdown = countdown;
  d.players[player].drop_reason = reason;
  d.players[player].reported_mask = NET_ALL;
  if (countdown == 0) net_drop_now(player, reason);
}

void net_drop_now(uint32_t player, uint32_t reason) {
  NET_MACHINE& m = net_machine();
  NET_DRV& d = m.drv;
  if (player >= NET_PLAYERS || !(d.active & bit(player))) return;
  net_forget_peer(player);
  net_block_free(&d.store.next[player]);
  NET_PLAYER& p = d.players[player];
  p.drop_countdown = -1;
  p.drop_reason = reason;
  // The local player keeps its id: its packets still go out, and come in, under it.
  if (player == d.local) d.left_at = net_clock();
  else p.net_id = NET_NO_PLAYER;
  p.last_receive = 0;
  d.active &= ~bit(player);
  int32_t slot = m.session.net_to_slot[player];
  if (slot >= 0) cgame_side_left(slot, reason);
}

void net_store_reset() {
  net_store_free();
  NET_BLOCK_STORE& store = drv().store;
  store = NET_BLOCK_STORE{};
  store.turn = 1;
}

void net_store_free() {
  NET_BLOCK_STORE& store = drv().store;
  for (uint32_t n = 0; n < NET_PLAYERS; ++n) {
    net_block_free(&store.previous[n]);
    net_block_free(&store.current[n]);
    net_block_free(&store.next[n]);
  }
  while (store.private_in) {
    NET_PRIVATE_IN* next = store.private_in->next;
    mem_free(store.private_in->data);
    mem_free(store.private_in);
    store.private_in = next;
  }
}
