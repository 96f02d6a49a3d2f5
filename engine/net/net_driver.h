// The lockstep network transport's records and operations: player numbering, the driver
// with its own blocks, acknowledgements, private messages and packet building, and the
// block store of the turn logic (net_turns.cpp).
#pragma once
#include <cstdint>

#include "engine/net/net_packets.h"
#include "engine/net/net_turn_log.h"

struct NET_SESSION;
struct GAME_STATE;
struct MPLAY_INFO;

constexpr int NET_PLAYERS = 16;           // net indices 0..15
constexpr int NET_PLAYER_SLOTS = 12;      // player slots 0..11
constexpr uint32_t NET_NO_PLAYER = 0xFFFFFFFF;
constexpr uint32_t NET_ALL = 0xFFFFFFFF;
constexpr int32_t NET_BUFFER_START = 4096;
constexpr uint32_t NET_PRIVATE_HANDOUT = 4096;   // the hand-out buffer of private messages
constexpr uint32_t NET_PACKET_MAX = 65507;        // a built packet fits one UDP datagram over IPv4
// The longest block that still goes out whole, with its relay header and the
// acknowledgements beside it; a longer one keeps only its check value.
constexpr uint32_t NET_BLOCK_MAX = NET_PACKET_MAX - 2048;
constexpr int NET_RECEIVE_PER_CALL = 128;        // datagrams one receive call takes; the rest wait a frame
constexpr int NET_PRIVATE_WINDOW = 64;           // private messages held out of order per sender
// Acknowledgements are queued only for values the other side can still use: turns within
// NET_ACK_TURN_SPAN of the store turn, private sequences within the 64-message window.
constexpr int NET_ACK_TURN_SPAN = 2;
constexpr uint32_t NET_ACK_LIST_MAX = 256;

// Drop reasons.
enum : uint32_t { NET_DROP_MISMATCH = 0, NET_DROP_SILENT = 1, NET_DROP_LEFT = 2 };

// The session's player numbering and tick counter.
struct NET_SESSION_STATE {
  uint32_t local_slot;          // 0 in single play
  int32_t net_to_slot[NET_PLAYERS];
  int32_t slot_to_net[13];      // only the first 12 are filled
  uint32_t tick_counter;        // every tick that runs, paused or not
};

// A held block: null bytes when absent.
struct NET_BLOCK {
  uint32_t length;
  uint8_t* bytes;
};

// A growing list of u16 values without duplicates (acknowledgements still to send). The
// bit of a value's low byte marks it queued: the values queued at once span less than 256,
// so the duplicate test is one bit.
struct NET_U16_LIST {
  uint32_t count;
  uint32_t capacity;
  uint16_t* values;
  uint32_t queued[8];
};

struct NET_PLAYER {
  uint32_t net_id;              // NET_NO_PLAYER none; 0 for the single-play player
  uint32_t reported_mask;       // players this one reported silent in the store turn; all ones while its drop runs
  uint32_t last_receive;        // ms of the last valid packet
  uint8_t progress;             // loading progress; 255 once a game message arrived
  int32_t drop_countdown;       // turns until dropped, -1 none
  uint32_t drop_reason;
};

// What goes to one destination player.
struct NET_PEER_OUT {
  NET_U16_LIST block_acks;      // turns of blocks received directly from this player
  NET_U16_LIST private_acks;    // sequences of private messages received from it
  uint32_t lagging_snapshot;
  uint32_t vote_snapshot;
  uint32_t last_send;           // ms of the last packet to it
  int32_t progress_to_send;     // -2 none
};

// A queued outgoing private message.
struct NET_PRIVATE_OUT {
  NET_PRIVATE_OUT* next;
  uint32_t pending;             // players that still have to acknowledge it
  uint32_t number;
  uint16_t sequence[NET_PLAYERS];
  uint32_t last_send;
  uint32_t length;
  uint8_t* data;
  uint32_t send_now;            // players it goes to with the next packet
};

// A received private message not yet handed out.
struct NET_PRIVATE_IN {
  NET_PRIVATE_IN* next;
  uint8_t sender;
  uint16_t sequence;
  uint32_t length;
  uint8_t* data;
};

struct NET_BLOCK_STORE {
  uint16_t turn;                // the turn waited for and executed next; 1 at open
  NET_BLOCK previous[NET_PLAYERS];
  NET_BLOCK current[NET_PLAYERS];
  NET_BLOCK next[NET_PLAYERS];
  uint32_t relay_mask[NET_PLAYERS];
  uint32_t asked;               // players sent a turn state (0x86) for the store turn: relays are taken only from them
  uint32_t relayed_current;     // players whose current block came relayed, not yet met by their own copy
  uint32_t relayed_previous;    // the same for the previous block
  uint16_t last_private[NET_PLAYERS];   // last delivered private sequence per sender
  NET_PRIVATE_IN* private_in;
};

// What was refused from peers: packets dropped whole and messages dropped one by one.
struct NET_DROP_COUNTS {
  uint32_t packets;             // wrong addressee or sender, bad checksum, empty
  uint32_t truncated;           // a header or payload ran past the packet's end
  uint32_t messages;            // too short for their kind, or refused
};

// Relays of other players' blocks that were refused or contradicted.
struct NET_RELAY_COUNTS {
  uint32_t refused;             // nobody asked: not for a lagging player, not for the store turn, or from a peer not asked
  uint32_t mismatches;          // a player's own block differed from the one relayed for it
};

struct NET_DRV {
  uint16_t out_turn;
  NET_BLOCK own_previous;
  NET_BLOCK own_current;
  uint32_t acked_previous;
  uint32_t acked_current;
  uint32_t previous_sent[NET_PLAYERS];
  uint32_t current_sent[NET_PLAYERS];
  uint32_t send_previous;
  uint32_t send_current;
  uint16_t private_sequence[NET_PLAYERS];
  uint32_t private_count;
  NET_PRIVATE_OUT* private_out;
  NET_PEER_OUT peers[NET_PLAYERS];
  uint32_t last_snapshot;
  uint32_t send_missing;
  uint32_t send_inactive;
  NET_BLOCK_STORE store;
  uint32_t active;
  uint32_t local;
  NET_PLAYER players[NET_PLAYERS];
  uint32_t vote;
  uint32_t silent;
  uint32_t lagging;
  NET_SESSION* session;          // null in single play
  uint8_t* receive_buffer;
  int32_t receive_capacity;
  NET_COLLECTOR collector;
  NET_DROP_COUNTS dropped;
  NET_RELAY_COUNTS relays;
  uint32_t left_at;              // ms; when the local player's own drop ran (its leave)
};

// Everything one machine keeps for the network: the session numbering, the driver and the
// game state the turn logic paces. The module has one; tests run several side by side.
struct NET_MACHINE {
  NET_SESSION_STATE session;
  NET_DRV drv;
  GAME_STATE* game;              // the module's g_game unless a test gives its own
  uint32_t block_encoded;        // 1 once this tick's turn block is encoded (a one-tick turn may wait)
  NET_TURN_LOG turn_log;
};

// The machine every operation below works on (the module's own unless a test chose one).
NET_MACHINE& net_machine();
// Chooses the machine; null goes back to the module's own.
void net_use(NET_MACHINE* machine);
// The multimedia clock as the network sees it; tests and the process tests replace it.
uint32_t net_clock();
void net_set_clock(uint32_t (*clock)());

// Opens the session for a new mission or a loaded game, from scratch: network play (the
// game's multiplayer flag) reads "XCHNG\TOGAME\mplay_info" and takes the context's
// session object. 1 on success; 0 after a report under "NET_DRV".
int net_open();
// The same with the players given (null: single play) and the session object to use.
int net_open_with(const MPLAY_INFO* info, NET_SESSION* session);
// Frees every buffer, list and block; the machine can be opened again.
void net_close();
// Receives and delivers what is waiting, at most NET_RECEIVE_PER_CALL datagrams, so that a
// flood cannot hold the frame.
void net_receive_all();
// Runs the resend and snapshot timers and sends at most one packet to every active player.
void net_send_all();
// Makes the encoded stream the local player's block of the next turn (length >= 2).
void net_send_command_stream(const uint8_t* bytes, uint32_t length);
// Queues a private message: the kind byte, then both ranges, for the players of the slot
// mask whose player record state is 1 or 3. Nothing when none remains, when there are no
// bytes besides the kind, or when it would not fit the receivers' hand-out buffer.
void net_send_private(uint32_t slot_mask, uint8_t kind, const uint8_t* bytes1, uint32_t length1,
                      const uint8_t* bytes2, uint32_t length2);
// The progress byte that goes to every active player with its next packet.
void net_send_progress(uint8_t progress);
uint32_t net_active_mask();
uint32_t net_lagging_mask();
// 0 while the local player has left through its leave command and a player still in the
// game may lack its last block (the one with the leave): not acknowledged by a peer heard
// from lately, for at most a bounded time after the drop. 1 otherwise, and always when the
// local player is still in the transport's game.
int net_leave_settled();
// All ones when that player is silent here, else what it reported silent.
uint32_t net_player_reported_lagging(uint32_t net_index);

// Handles the packet of length bytes in the receive buffer.
void net_deliver(uint32_t from_id, uint32_t to_id, uint32_t length);
// Builds and sends the packet for one player: at most NET_PACKET_MAX bytes; what does not
// fit stays due and goes with a later packet.
void net_build_packets(uint32_t net_index);
// Hands out the next deliverable private message: copies at most capacity bytes into
// buffer; 1 with the sender's net index and the length copied, 0 when none is due.
int net_take_private(uint8_t* buffer, uint32_t capacity, uint32_t* sender, uint32_t* length);
// Frees a held block; copies length bytes into one (absent when memory runs out).
void net_block_free(NET_BLOCK* block);
void net_block_copy(NET_BLOCK* block, const uint8_t* bytes, uint32_t length, const char* tag);
// Puts the turn of a block received directly from sender on its acknowledgement list.
void net_queue_block_ack(uint32_t sender, uint16_t turn);
// Counts a turn value from a player as its acknowledgement of an own block.
void net_note_block_ack(uint32_t net_index, uint16_t turn);
// Removes a player from every queued private message, frees those nobody active still
// needs, and frees its acknowledgement lists.
void net_forget_peer(uint32_t net_index);

// Turn logic (net_turns.cpp).
// Runs the tick schedule once per frame; 1 when a tick ran.
int net_tick();
// The player of that slot announced leaving: its drop starts.
void net_player_left(int slot);
// Stores a block of a turn for a player (direct from it, or relayed).
void net_store_block(uint32_t player, uint32_t sender, uint16_t turn, const uint8_t* bytes, uint32_t length,
                     bool relayed);
// A turn-state message (0x86 with follow-ups, 0x88 without) from a sender.
void net_on_turn_state(uint32_t sender, uint16_t turn, uint32_t mask_a, uint32_t mask_b, bool follow_ups);
// Recomputes the silent and lagging masks and takes the votes from vote_source.
void net_check_lag(uint32_t vote_source);
// Starts a drop with a countdown in turns (0: now), never shortening a longer one.
void net_drop_player(uint32_t player, uint32_t reason, int32_t countdown);
// Drops a player now.
void net_drop_now(uint32_t player, uint32_t reason);
// Opens and empties the block store.
void net_store_reset();
// Frees every block of the store and every waiting private message.
void net_store_free();
