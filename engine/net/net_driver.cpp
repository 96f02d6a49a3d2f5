// The network transport: opening, receiving and delivering packets, own blocks and
// their acknowledgements, private messages, the resend timers and packet building.
#include "engine/net/net_driver.h"

#include <cstring>

#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/module/module_globals.h"
#include "engine/net/net_mplay_info.h"
#include "engine/net/net_session_calls.h"
#include "game/game_state.h"
#include "platform/system/clock.h"
#include "platform/net/net_session.h"

namespace {

constexpr uint32_t kOpenGraceMs = 10000;        // silence allowed right after open
constexpr uint32_t kBlockResendMs = 1000;
constexpr uint32_t kPrivateResendMs = 1500;
constexpr uint32_t kSnapshotMs = 500;
constexpr uint32_t kKeepAliveMs = 2000;
constexpr uint32_t kSnapshotBackdateMs = 100000;
// After its leave a machine answers the players that still lack its last block: a peer
// that sent nothing for a keep-alive interval and a resend has gone, and nobody is waited
// for longer than the bound.
constexpr uint32_t kLeaveGoneMs = kKeepAliveMs + kBlockResendMs;
constexpr uint32_t kLeaveLingerMs = 10000;

NET_MACHINE g_own_machine = {{}, {}, &g_game, 0, {}};
NET_MACHINE* g_machine = &g_own_machine;
uint32_t (*g_clock)() = plat_time_ms;

inline uint32_t bit(uint32_t n) { return 1u << n; }
inline int32_t since(uint32_t now, uint32_t then) { return (int32_t)(now - then); }

NET_DRV& drv() { return g_machine->drv; }

}  // namespace

NET_MACHINE& net_machine() { return *g_machine; }

void net_use(NET_MACHINE* machine) { g_machine = machine ? machine : &g_own_machine; }

uint32_t net_clock() { return g_clock(); }

void net_set_clock(uint32_t (*clock)()) { g_clock = clock ? clock : plat_time_ms; }

// ---- small owned buffers ----

void net_block_free(NET_BLOCK* block) {
  mem_free(block->bytes);
  block->bytes = nullptr;
  block->length = 0;
}

void net_block_copy(NET_BLOCK* block, const uint8_t* bytes, uint32_t length, const char* tag) {
  net_block_free(block);
  block->bytes = (uint8_t*)mem_alloc(length, "%s", tag);
  if (!block->bytes) return;
  memcpy(block->bytes, bytes, length);
  block->length = length;
}

namespace {

void list_free(NET_U16_LIST* list) {
  mem_free(list->values);
  *list = {};
}

// The duplicate mark is indexed by value & 255: the values a list holds at once (turns
// within the acknowledged span, private sequences within the window) must never meet
// there modulo 256.
static_assert(NET_ACK_TURN_SPAN * 2 + 1 < 256, "acknowledged turns would share duplicate marks");
static_assert(NET_PRIVATE_WINDOW * 2 < 256, "private sequences would share duplicate marks");

// Adds a value once; a full list takes no more, so the peer's next copy is acknowledged later.
void list_add_unique(NET_U16_LIST* list, uint16_t value) {
  uint32_t& word = list->queued[(value & 255) >> 5];
  uint32_t mark = 1u << (value & 31);
  if ((word & mark) || list->count >= NET_ACK_LIST_MAX) return;
  if (list->count == list->capacity) {
    uint32_t capacity = list->capacity ? list->capacity * 2 : 8;
    if (capacity > NET_ACK_LIST_MAX) capacity = NET_ACK_LIST_MAX;
    void* grown = list->values ? mem_realloc(list->values, capacity * sizeof(uint16_t))
                               : mem_alloc(capacity * sizeof(uint16_t), "netacklist");
    if (!grown) return;
    list->values = (uint16_t*)grown;
    list->capacity = capacity;
  }
  list->values[list->count++] = value;
  word |= mark;
}

void list_clear(NET_U16_LIST* list) {
  list->count = 0;
  memset(list->queued, 0, sizeof list->queued);
}

void private_out_free(NET_PRIVATE_OUT* message) {
  mem_free(message->data);
  mem_free(message);
}

// Unlinks and frees every queued private message that no active player still has to take.
void free_finished_private_out() {
  NET_DRV& d = drv();
  for (NET_PRIVATE_OUT** link = &d.private_out; *link;) {
    NET_PRIVATE_OUT* message = *link;
    if (message->pending & d.active) {
      link = &message->next;
      continue;
    }
    *link = message->next;
    private_out_free(message);
  }
}

}  // namespace

// ---- open and close ----

int net_open_with(const MPLAY_INFO* info, NET_SESSION* session) {
  net_close();
  NET_MACHINE& m = net_machine();
  NET_DRV& d = m.drv;
  if (info && (info->local_slot >= (uint32_t)MPLAY_SLOTS || info->entries[info->local_slot].net_id == MPLAY_EMPTY_ID)) {
    report_error("NET_DRV", "Bad local player slot %u\n", info->local_slot);
    return 0;
  }
  if (info && !session) {
    report_error("NET_DRV", "no DPlay");
    return 0;
  }
  // Packets are addressed by these ids: a session speaking for another player would drop
  // everything as sent to someone else and stall without a word.
  if (info && net_session_local_id(session) != info->entries[info->local_slot].net_id) {
    report_error("NET_DRV", "The network session is player %u, but mplay_info gives the local slot %u the id %u\n",
                 net_session_local_id(session), info->local_slot, info->entries[info->local_slot].net_id);
    return 0;
  }
  uint32_t now = net_clock();
  for (int32_t& slot : m.session.net_to_slot) slot = -1;
  for (int32_t& index : m.session.slot_to_net) index = -1;
  for (NET_PLAYER& player : d.players) player = {NET_NO_PLAYER, 0, 0, 0, -1, 0};
  if (info) {
    uint32_t next = 0;
    for (int slot = 0; slot < MPLAY_SLOTS; ++slot) {
      if (info->entries[slot].net_id == MPLAY_EMPTY_ID) continue;
      d.players[next] = {info->entries[slot].net_id, 0, now + kOpenGraceMs, 0, -1, 0};
      d.active |= bit(next);
      if ((uint32_t)slot == info->local_slot) d.local = next;
      m.session.net_to_slot[next] = slot;
      m.session.slot_to_net[slot] = (int32_t)next;
      ++next;
    }
    m.session.local_slot = info->local_slot;
  } else {
    d.players[0] = {0, 0, now + kOpenGraceMs, 0, -1, 0};
    d.active = 1;
    d.local = 0;
    m.session.local_slot = 0;
    m.session.net_to_slot[0] = 0;
    m.session.slot_to_net[0] = 0;
  }
  d.session = info ? session : nullptr;
  d.receive_buffer = (uint8_t*)mem_alloc(NET_BUFFER_START, "recebuf");
  if (!d.receive_buffer || !net_collector_open(&d.collector, NET_BUFFER_START)) {
    report_error("NET_DRV", "Not enough memory for the network buffers\n");
    net_close();
    return 0;
  }
  d.receive_capacity = NET_BUFFER_START;
  d.acked_previous = NET_ALL;
  d.acked_current = NET_ALL;
  for (NET_PEER_OUT& peer : d.peers) {
    peer.last_send = now + kOpenGraceMs;
    peer.progress_to_send = -2;
  }
  d.last_snapshot = now - kSnapshotBackdateMs;
  net_store_reset();
  m.session.tick_counter = 0;
  m.block_encoded = 0;
  net_turn_log_open(&m.turn_log);
  return 1;
}

int net_open() {
  NET_MACHINE& m = net_machine();
  if (!m.game->network_play) return net_open_with(nullptr, nullptr);
  MPLAY_INFO info;
  if (!mplay_info_read(MPLAY_INFO_PATH, &info)) return 0;
  MODULE_CONTEXT* context = module_context();
  NET_SESSION* session = context && context->multiplayer ? context->net_session : nullptr;
  return net_open_with(&info, session);
}

void net_close() {
  NET_MACHINE& m = net_machine();
  NET_DRV& d = m.drv;
  mem_free(d.receive_buffer);
  net_block_free(&d.own_previous);
  net_block_free(&d.own_current);
  while (d.private_out) {
    NET_PRIVATE_OUT* next = d.private_out->next;
    private_out_free(d.private_out);
    d.private_out = next;
  }
  for (NET_PEER_OUT& peer : d.peers) {
    list_free(&peer.block_acks);
    list_free(&peer.private_acks);
  }
  net_collector_free(&d.collector);
  net_turn_log_close(&m.turn_log);
  net_store_free();
  d = NET_DRV{};
  for (NET_PLAYER& player : d.players) player = {NET_NO_PLAYER, 0, 0, 0, -1, 0};
  m.block_encoded = 0;
}

// ---- receiving ----

void net_receive_all() {
  NET_DRV& d = drv();
  for (int taken = 0; d.session && d.receive_buffer && taken < NET_RECEIVE_PER_CALL; ++taken) {
    uint32_t from = 0, to = 0, size = (uint32_t)d.receive_capacity;
    uint32_t result = net_session_receive(d.session, &from, &to, d.receive_buffer, &size);
    if (result == NET_SESSION_NO_MESSAGES) break;
    if (result == NET_SESSION_BUFFER_TOO_SMALL) {
      // Grow to exactly what the datagram needs, never past what a session can deliver.
      if (size <= (uint32_t)d.receive_capacity || size > NET_SESSION_MAX_DATAGRAM) break;
      void* grown = mem_realloc(d.receive_buffer, size);
      if (!grown) break;
      d.receive_buffer = (uint8_t*)grown;
      d.receive_capacity = (int32_t)size;
      --taken;   // the same datagram again
      continue;
    }
    if (result != NET_SESSION_OK) break;
    net_deliver(from, to, size);
  }
}

namespace {

int find_active_sender(const NET_DRV& d, uint32_t id) {
  for (uint32_t n = 0; n < NET_PLAYERS; ++n)
    if ((d.active & bit(n)) && d.players[n].net_id == id) return (int)n;
  return -1;
}

void receive_private(uint32_t sender, uint16_t sequence, const uint8_t* data, uint32_t length) {
  NET_DRV& d = drv();
  int16_t ahead = (int16_t)(uint16_t)(sequence - d.store.last_private[sender]);
  if (ahead > NET_PRIVATE_WINDOW || ahead <= -NET_PRIVATE_WINDOW) {
    // Too far ahead to hold: left unacknowledged so that the sender offers it again later.
    // Far behind: no sender still waits for it.
    ++d.dropped.messages;
    return;
  }
  list_add_unique(&d.peers[sender].private_acks, sequence);
  if (ahead <= 0) return;
  for (const NET_PRIVATE_IN* in = d.store.private_in; in; in = in->next)
    if (in->sender == sender && in->sequence == sequence) return;
  NET_PRIVATE_IN* in = (NET_PRIVATE_IN*)mem_alloc(sizeof(NET_PRIVATE_IN), "net_r_priv");
  if (!in) return;
  *in = {nullptr, (uint8_t)sender, sequence, 0, nullptr};
  if (length > 0) {
    in->data = (uint8_t*)mem_alloc(length, "net_r_priv");
    if (!in->data) {
      mem_free(in);
      return;
    }
    memcpy(in->data, data, length);
    in->length = length;
  }
  NET_PRIVATE_IN** tail = &d.store.private_in;
  while (*tail) tail = &(*tail)->next;
  *tail = in;
}

void receive_private_acks(uint32_t sender, const NET_MESSAGE& message) {
  NET_DRV& d = drv();
  for (uint32_t i = 0; i + 1 < message.length; i += 2) {
    uint16_t sequence = get_u16_le(message.payload + i);
    for (NET_PRIVATE_OUT* out = d.private_out; out; out = out->next)
      if (out->sequence[sender] == sequence) out->pending &= ~bit(sender);
  }
  free_finished_private_out();
}

void receive_relay(uint32_t sender, const NET_MESSAGE& message) {
  NET_DRV& d = drv();
  uint32_t author = message.payload[0];
  // Only a block of a third player still in the game: never one of ours or the relayer's own.
  if (author >= NET_PLAYERS || !(d.active & bit(author)) || author == d.local || author == sender) {
    ++d.dropped.messages;
    return;
  }
  // Only what this machine asked for: the store turn of a player it waits for, from a peer
  // it sent its turn state to. Anything else would let one peer speak for another.
  uint16_t turn = get_u16_le(message.payload + 1);
  if (turn != d.store.turn || !(d.lagging & bit(author)) || !(d.store.asked & bit(sender))) {
    ++d.relays.refused;
    return;
  }
  net_store_block(author, sender, turn, message.payload + 3, message.length - 3, true);
}

void dispatch(uint32_t sender, const NET_MESSAGE& message) {
  NET_DRV& d = drv();
  const uint8_t* p = message.payload;
  switch (message.kind) {
    case NET_MSG_TURN_BLOCK:
      net_store_block(sender, sender, get_u16_le(p), p + 2, message.length - 2, false);
      break;
    case NET_MSG_RELAY_BLOCK: receive_relay(sender, message); break;
    case NET_MSG_BLOCK_ACK:
      // Whole values only: an odd spare byte would pair with the next message's kind.
      for (uint32_t i = 0; i + 1 < message.length; i += 2) net_note_block_ack(sender, get_u16_le(p + i));
      break;
    case NET_MSG_PRIVATE: receive_private(sender, get_u16_le(p), p + 2, message.length - 2); break;
    case NET_MSG_PRIVATE_ACK: receive_private_acks(sender, message); break;
    case NET_MSG_PROGRESS:
      if (p[0] > d.players[sender].progress) d.players[sender].progress = p[0];
      break;
    case NET_MSG_TURN_STATE:
      net_on_turn_state(sender, get_u16_le(p), get_u32_le(p + 2), get_u32_le(p + 6), true);
      break;
    case NET_MSG_MISSING: {
      uint32_t mask = get_u32_le(p + 2);
      net_on_turn_state(sender, get_u16_le(p), mask, mask, false);
      break;
    }
    default: break;
  }
}

}  // namespace

void net_deliver(uint32_t from_id, uint32_t to_id, uint32_t length) {
  NET_DRV& d = drv();
  if (!d.receive_buffer || length > (uint32_t)d.receive_capacity) return;
  int sender = find_active_sender(d, from_id);
  if (to_id != d.players[d.local].net_id || sender < 0 || length == 0 ||
      d.receive_buffer[0] != net_packet_checksum(d.receive_buffer, length)) {
    ++d.dropped.packets;
    return;
  }
  uint32_t s = (uint32_t)sender;
  d.players[s].last_receive = net_clock();
  d.silent &= ~bit(s);
  NET_MESSAGE_WALK walk(d.receive_buffer, length);
  NET_MESSAGE message;
  // A sender dropped by one of its own messages gets nothing more stored or acknowledged.
  while ((d.active & bit(s)) && walk.next(&message)) {
    if (message.length < net_message_min_payload(message.kind)) {
      ++d.dropped.messages;
      continue;
    }
    // Any game message means the sender has finished loading.
    if (message.kind >= NET_MSG_TURN_BLOCK && message.kind != NET_MSG_PROGRESS && message.kind != NET_MSG_KEEPALIVE)
      d.players[s].progress = 255;
    dispatch(s, message);
  }
  if (walk.truncated) ++d.dropped.truncated;
}

// ---- own blocks and acknowledgements ----

void net_send_command_stream(const uint8_t* bytes, uint32_t length) {
  NET_DRV& d = drv();
  ++d.out_turn;
  net_block_free(&d.own_previous);
  d.own_previous = d.own_current;
  d.own_current = {};
  d.acked_previous = d.acked_current;
  d.acked_current = 0;
  memcpy(d.previous_sent, d.current_sent, sizeof d.previous_sent);
  memset(d.current_sent, 0, sizeof d.current_sent);
  d.send_previous = d.send_current;
  d.send_current = d.active;
  // While the local player is on its way out its blocks carry only the check value.
  if (d.players[d.local].drop_countdown >= 0 && length > 2) length = 2;
  // A block no packet could carry would stall every machine: its commands are lost, but
  // every machine (this one through its loopback) runs the same check value.
  if (length > NET_BLOCK_MAX) {
    report_error("NET_DRV", "The command block of %u bytes is too long to send; its commands are dropped\n", length);
    length = 2;
  }
  if (bytes && length > 0) net_block_copy(&d.own_current, bytes, length, "sendcomdata");
}

void net_queue_block_ack(uint32_t sender, uint16_t turn) {
  NET_DRV& d = drv();
  // A sender waits only for turns around this machine's: others cost nothing and go unanswered.
  int16_t off = (int16_t)(uint16_t)(turn - d.store.turn);
  if (off < -NET_ACK_TURN_SPAN || off > NET_ACK_TURN_SPAN) return;
  list_add_unique(&d.peers[sender].block_acks, turn);
}

void net_note_block_ack(uint32_t net_index, uint16_t turn) {
  NET_DRV& d = drv();
  if (turn == d.out_turn) d.acked_current |= bit(net_index);
  else if (turn == (uint16_t)(d.out_turn - 1)) d.acked_previous |= bit(net_index);
}

// ---- private messages ----

void net_send_private(uint32_t slot_mask, uint8_t kind, const uint8_t* bytes1, uint32_t length1,
                      const uint8_t* bytes2, uint32_t length2) {
  NET_MACHINE& m = net_machine();
  NET_DRV& d = m.drv;
  uint32_t mask = 0;
  for (int slot = 0; slot < NET_PLAYER_SLOTS; ++slot) {
    if (!(slot_mask & bit(slot)) || m.session.slot_to_net[slot] < 0) continue;
    int state = player_record_state(slot);
    if (state == 1 || state == 3) mask |= bit((uint32_t)m.session.slot_to_net[slot]);
  }
  mask &= d.active;
  uint64_t total = 1 + (uint64_t)length1 + length2;
  if (!mask || total == 1 || total > NET_PRIVATE_HANDOUT) return;
  NET_PRIVATE_OUT* message = (NET_PRIVATE_OUT*)mem_alloc(sizeof(NET_PRIVATE_OUT), "privsendmsg");
  uint8_t* data = (uint8_t*)mem_alloc((size_t)total, "privsenddata");
  if (!message || !data) {
    mem_free(message);
    mem_free(data);
    return;
  }
  data[0] = kind;
  if (length1) memcpy(data + 1, bytes1, length1);
  if (length2) memcpy(data + 1 + length1, bytes2, length2);
  *message = {};
  message->pending = mask;
  message->send_now = mask;
  message->number = ++d.private_count;
  // The resend timer counts from now: a zero time would not look old on a clock past 2^31.
  message->last_send = net_clock();
  message->length = (uint32_t)total;
  message->data = data;
  for (uint32_t n = 0; n < NET_PLAYERS; ++n)
    if (mask & bit(n)) message->sequence[n] = ++d.private_sequence[n];
  NET_PRIVATE_OUT** tail = &d.private_out;
  while (*tail) tail = &(*tail)->next;
  *tail = message;
}

int net_take_private(uint8_t* buffer, uint32_t capacity, uint32_t* sender, uint32_t* length) {
  NET_DRV& d = drv();
  NET_PRIVATE_IN** link = &d.store.private_in;
  while (*link) {
    NET_PRIVATE_IN* in = *link;
    if (in->sequence != (uint16_t)(d.store.last_private[in->sender] + 1)) {
      link = &in->next;
      continue;
    }
    d.store.last_private[in->sender] = in->sequence;
    *link = in->next;
    if (in->length > 0 && in->data[0] < 0x80) {
      uint32_t n = in->length;
      if (n > capacity) n = capacity;
      if (n > NET_PRIVATE_HANDOUT) n = NET_PRIVATE_HANDOUT;
      memcpy(buffer, in->data, n);
      *sender = in->sender;
      *length = n;
      mem_free(in->data);
      mem_free(in);
      return 1;
    }
    // Kinds of 0x80 and up are the transport's own: consumed, never handed to the game.
    // The walk starts over, as a message passed earlier may follow this one.
    mem_free(in->data);
    mem_free(in);
    link = &d.store.private_in;
  }
  return 0;
}

void net_forget_peer(uint32_t net_index) {
  NET_DRV& d = drv();
  for (NET_PRIVATE_OUT* out = d.private_out; out; out = out->next) out->pending &= ~bit(net_index);
  uint32_t active = d.active;
  d.active &= ~bit(net_index);
  free_finished_private_out();
  d.active = active;
  list_free(&d.peers[net_index].block_acks);
  list_free(&d.peers[net_index].private_acks);
}

// ---- progress and masks ----

void net_send_progress(uint8_t progress) {
  NET_DRV& d = drv();
  for (uint32_t n = 0; n < NET_PLAYERS; ++n)
    if (d.active & bit(n)) d.peers[n].progress_to_send = progress;
}

uint32_t net_active_mask() { return drv().active; }

uint32_t net_lagging_mask() { return drv().lagging; }

int net_leave_settled() {
  NET_DRV& d = drv();
  if (d.active & bit(d.local)) return 1;
  uint32_t now = net_clock();
  if (since(now, d.left_at) > (int32_t)kLeaveLingerMs) return 1;
  // The block of the leave is the previous one: the others fill in the later ones themselves.
  for (uint32_t n = 0; n < NET_PLAYERS; ++n) {
    if (!(d.active & bit(n)) || (d.acked_previous & bit(n))) continue;
    if (since(now, d.players[n].last_receive) <= (int32_t)kLeaveGoneMs) return 0;
  }
  return 1;
}

uint32_t net_player_reported_lagging(uint32_t net_index) {
  NET_DRV& d = drv();
  if (net_index >= NET_PLAYERS) return 0;
  return (d.silent & bit(net_index)) ? NET_ALL : d.players[net_index].reported_mask;
}

// ---- sending ----

void net_send_all() {
  NET_DRV& d = drv();
  uint32_t now = net_clock();
  for (uint32_t n = 0; n < NET_PLAYERS; ++n) {
    if (!(d.active & bit(n))) continue;
    if (!(d.acked_previous & bit(n)) && since(now, d.previous_sent[n]) > (int32_t)kBlockResendMs) {
      d.send_previous |= bit(n);
      d.previous_sent[n] = now;
    }
    if (!(d.acked_current & bit(n)) && since(now, d.current_sent[n]) > (int32_t)kBlockResendMs) {
      d.send_current |= bit(n);
      d.current_sent[n] = now;
    }
  }
  for (NET_PRIVATE_OUT* out = d.private_out; out; out = out->next) {
    if (since(now, out->last_send) >= (int32_t)kPrivateResendMs) {
      out->send_now = out->pending;
      out->last_send = now;
    }
  }
  if (since(now, d.last_snapshot) > (int32_t)kSnapshotMs) {
    for (uint32_t n = 0; n < NET_PLAYERS; ++n) {
      if (!(d.active & bit(n))) continue;
      d.peers[n].lagging_snapshot = d.lagging;
      d.peers[n].vote_snapshot = d.vote;
    }
    d.last_snapshot = now;
  }
  for (uint32_t n = 0; n < NET_PLAYERS; ++n)
    if (d.active & bit(n)) net_build_packets(n);
}

namespace {

void append_list(NET_COLLECTOR* collector, uint8_t kind, NET_U16_LIST* list) {
  if (list->count == 0) return;
  uint8_t* at = net_collector_add(collector, kind, list->count * 2);
  if (!at) return;
  for (uint32_t i = 0; i < list->count; ++i) net_put_u16(at + 2 * i, list->values[i]);
  list_clear(list);
}

// A message of that payload still fits the packet being built.
bool fits(const NET_COLLECTOR& collector, uint32_t payload_length) {
  return (uint64_t)collector.length + NET_MESSAGE_HEADER + payload_length <= NET_PACKET_MAX;
}

bool append_block(NET_COLLECTOR* collector, uint16_t turn, const NET_BLOCK& block) {
  if (!fits(*collector, 2 + block.length)) return false;
  uint8_t* at = net_collector_add(collector, NET_MSG_TURN_BLOCK, 2 + block.length);
  if (!at) return false;
  net_put_u16(at, turn);
  memcpy(at + 2, block.bytes, block.length);
  return true;
}

void append_mask_message(NET_COLLECTOR* collector, uint16_t turn, uint32_t mask) {
  uint8_t* at = net_collector_add(collector, NET_MSG_MISSING, 6);
  if (!at) return;
  net_put_u16(at, turn);
  net_put_u32(at + 2, mask);
}

uint32_t held_previous_mask(const NET_DRV& d) {
  uint32_t mask = 0;
  for (uint32_t n = 0; n < NET_PLAYERS; ++n)
    if (d.store.previous[n].bytes) mask |= bit(n);
  return mask;
}

// Sends the finished packet: remote players through the session, the local player
// through its own receive path.
void send_packet(uint32_t net_index) {
  NET_DRV& d = drv();
  NET_COLLECTOR& c = d.collector;
  uint32_t local_id = d.players[d.local].net_id;
  if (net_index != d.local) {
    if (d.session) net_session_send(d.session, local_id, d.players[net_index].net_id, c.data, (uint32_t)c.length);
    return;
  }
  if (c.length > d.receive_capacity) {
    void* grown = mem_realloc(d.receive_buffer, (size_t)c.length);
    if (!grown) return;
    d.receive_buffer = (uint8_t*)grown;
    d.receive_capacity = c.length;
  }
  memcpy(d.receive_buffer, c.data, (size_t)c.length);
  net_deliver(local_id, local_id, (uint32_t)c.length);
}

}  // namespace

void net_build_packets(uint32_t p) {
  NET_DRV& d = drv();
  NET_COLLECTOR& c = d.collector;
  NET_PEER_OUT& peer = d.peers[p];
  uint32_t now = net_clock();
  uint32_t b = bit(p);
  net_collector_begin(&c);
  append_list(&c, NET_MSG_BLOCK_ACK, &peer.block_acks);
  append_list(&c, NET_MSG_PRIVATE_ACK, &peer.private_acks);
  if (peer.lagging_snapshot || peer.vote_snapshot) {
    uint32_t others = ~bit(d.local);
    uint8_t* at = net_collector_add(&c, NET_MSG_TURN_STATE, 10);
    if (at) {
      if (p != d.local) d.store.asked |= b;
      net_put_u16(at, d.store.turn);
      net_put_u32(at + 2, peer.lagging_snapshot & others);
      net_put_u32(at + 6, (peer.vote_snapshot & peer.lagging_snapshot & others) | ~d.active);
    }
    peer.lagging_snapshot = 0;
    peer.vote_snapshot = 0;
  }
  // The time a block actually went out starts its resend timer.
  if ((d.send_previous & b) && d.own_previous.bytes && append_block(&c, (uint16_t)(d.out_turn - 1), d.own_previous)) {
    d.send_previous &= ~b;
    d.previous_sent[p] = now;
  }
  if ((d.send_current & b) && d.own_current.bytes && append_block(&c, d.out_turn, d.own_current)) {
    d.send_current &= ~b;
    d.current_sent[p] = now;
  }
  for (NET_PRIVATE_OUT* out = d.private_out; out; out = out->next) {
    if (!(out->send_now & b) || !fits(c, 2 + out->length)) continue;
    uint8_t* at = net_collector_add(&c, NET_MSG_PRIVATE, 2 + out->length);
    if (!at) continue;
    net_put_u16(at, out->sequence[p]);
    memcpy(at + 2, out->data, out->length);
    out->send_now &= ~b;
  }
  if ((d.send_missing & b) && fits(c, 6)) {
    append_mask_message(&c, (uint16_t)(d.store.turn - 1), ~held_previous_mask(d));
    d.send_missing &= ~b;
  }
  if ((d.send_inactive & b) && fits(c, 6)) {
    append_mask_message(&c, d.store.turn, ~d.active);
    d.send_inactive &= ~b;
  }
  uint32_t relays_left = 0;
  for (uint32_t j = 0; j < NET_PLAYERS; ++j) {
    const NET_BLOCK& block = d.store.previous[j];
    if (!(d.store.relay_mask[p] & bit(j)) || !block.bytes) continue;
    uint8_t* at = fits(c, 3 + block.length) ? net_collector_add(&c, NET_MSG_RELAY_BLOCK, 3 + block.length) : nullptr;
    if (!at) {
      relays_left |= bit(j);
      continue;
    }
    at[0] = (uint8_t)j;
    net_put_u16(at + 1, (uint16_t)(d.store.turn - 1));
    memcpy(at + 3, block.bytes, block.length);
  }
  d.store.relay_mask[p] = relays_left;
  if (peer.progress_to_send != -2 && fits(c, 1)) {
    uint8_t* at = net_collector_add(&c, NET_MSG_PROGRESS, 1);
    if (at) at[0] = (uint8_t)peer.progress_to_send;
    peer.progress_to_send = -2;
  }
  if (c.length == 1 && since(now, peer.last_send) > (int32_t)kKeepAliveMs)
    net_collector_add(&c, NET_MSG_KEEPALIVE, 0);
  if (c.length > 1) {
    peer.last_send = now;
    net_collector_seal(&c);
    send_packet(p);
  }
  c.length = 0;
}
