// The network session object over UDP: a local player id, a fixed table of peers
// (player id and address), datagrams sent to one player and received with the sender
// known only from the source address.
#pragma once
#include <cstdint>

// One peer of the table: its player id and its address (numeric IPv4 or IPv6, or a
// host name) and UDP port.
struct net_peer {
  uint32_t player_id;
  const char* address;
  int port;
};

struct NET_SESSION;

constexpr int NET_SESSION_MAX_PEERS = 16;
// The largest datagram a session sends or delivers (what UDP over IPv4 carries): every
// receive buffer up to this is enough. Longer ones that arrive are discarded.
constexpr uint32_t NET_SESSION_MAX_DATAGRAM = 65507;
// Datagrams from strangers (or too long) that one receive call discards before it answers
// NET_SESSION_NO_MESSAGES, so that a flood cannot hold the caller.
constexpr int NET_SESSION_DISCARDS_PER_CALL = 128;

// Results of send and receive; the two special answers keep the numbers the game's
// transport expects.
enum : uint32_t {
  NET_SESSION_OK = 0,
  NET_SESSION_NO_MESSAGES = 0x887700BE,
  NET_SESSION_BUFFER_TOO_SMALL = 0x8877001E,
  NET_SESSION_FAILED = 0x80004005,
};

// Opens a non-blocking UDP socket bound to bind_address (numeric; null: every IPv6 and
// IPv4 address) and port (0: any free port), with the given peers (count may be 0). Null
// when the socket cannot be bound or the peer table is refused.
NET_SESSION* net_session_create(uint32_t local_id, const net_peer* peers, int count, const char* bind_address,
                                int port);
// Replaces the peer table. Refused (0, the old table kept) for more than
// NET_SESSION_MAX_PEERS peers, an address that does not resolve for the socket's
// family, or a player id or address given twice. 1 on success.
int net_session_set_peers(NET_SESSION* session, const net_peer* peers, int count);
// The local player id and the bound UDP port.
uint32_t net_session_local_id(const NET_SESSION* session);
int net_session_port(const NET_SESSION* session);

// Sends one datagram of size bytes from the local player (from_id must be the local id)
// to the peer with player id to_id. NET_SESSION_OK or NET_SESSION_FAILED (unknown
// player, wrong sender, datagram too large, socket error); nothing is queued or retried.
uint32_t net_session_send(NET_SESSION* session, uint32_t from_id, uint32_t to_id, const void* data, uint32_t size);

// Takes the next datagram from a known peer. *size holds the buffer's capacity on entry.
// NET_SESSION_OK: the datagram is in buffer, *size its length, *from_id the sending
// peer's id (from the source address only), *to_id the local id.
// NET_SESSION_NO_MESSAGES: nothing is waiting. NET_SESSION_BUFFER_TOO_SMALL: *size
// receives the length needed and the datagram stays queued. NET_SESSION_FAILED on a
// socket error. Datagrams from addresses outside the table, and longer ones than
// NET_SESSION_MAX_DATAGRAM, are discarded on the way (at most NET_SESSION_DISCARDS_PER_CALL).
uint32_t net_session_receive(NET_SESSION* session, uint32_t* from_id, uint32_t* to_id, void* buffer, uint32_t* size);

// Closes the socket and frees the session; null is ignored.
void net_session_release(NET_SESSION* session);
