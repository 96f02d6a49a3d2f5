// The network session object on a POSIX UDP socket (IPv4, IPv6 or both).
#include "platform/net/net_session.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <new>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The address is already in the family of the session's socket, so it can go straight to sendto
// and be compared with the source of a received datagram.
struct SESSION_PEER {
  uint32_t id;
  sockaddr_storage address;
  socklen_t length;
};

}  // namespace

// `socket_fd` is -1 until binding succeeds, and `family` then follows the bound socket. Only the
// first `peer_count` entries of `peers` are valid.
struct NET_SESSION {
  int socket_fd = -1;
  int family = AF_INET;
  uint32_t local_id = 0;
  int port = 0;
  SESSION_PEER peers[NET_SESSION_MAX_PEERS] = {};
  int peer_count = 0;
};

namespace {

// An IPv4 address as the IPv4-mapped IPv6 address a dual-stack socket sees.
void map_to_ipv6(const sockaddr_in& v4, sockaddr_in6* out) {
  // The mapped form needs bytes 0 to 9 as zero, then two bytes of 0xFF, then the four IPv4 bytes.
  // Clearing also zeroes the flow and scope fields.
  memset(out, 0, sizeof *out);
  out->sin6_family = AF_INET6;
  // Copied without conversion, as both fields are in network byte order.
  out->sin6_port = v4.sin_port;
  out->sin6_addr.s6_addr[10] = 0xFF;
  out->sin6_addr.s6_addr[11] = 0xFF;
  memcpy(&out->sin6_addr.s6_addr[12], &v4.sin_addr, 4);
}

// Resolves a peer's address into the socket's family; 0 when it cannot be reached from it.
int resolve_peer(int family, const net_peer& peer, SESSION_PEER* out) {
  // Port 0 is refused here, though bind_session accepts it: a peer needs a real port to send to.
  if (!peer.address || peer.port <= 0 || peer.port > 65535) return 0;
  addrinfo hints{};
  // An IPv4 socket can use only IPv4 results. An IPv6 socket asks for both, because an IPv4 result
  // can still be mapped. Host names are accepted, so this call may wait for a name lookup.
  hints.ai_family = family == AF_INET ? AF_INET : AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICSERV;
  char port_text[8];
  snprintf(port_text, sizeof port_text, "%d", peer.port);
  addrinfo* found = nullptr;
  if (getaddrinfo(peer.address, port_text, &hints, &found) != 0 || !found) return 0;
  // The first result of the socket's own family wins; the very first result is only the fallback,
  // to be mapped if it is IPv4 on an IPv6 socket.
  const addrinfo* pick = found;
  for (const addrinfo* a = found; a; a = a->ai_next)
    if (a->ai_family == family) {
      pick = a;
      break;
    }
  int ok = 1;
  memset(out, 0, sizeof *out);
  out->id = peer.player_id;
  if (pick->ai_family == family) {
    memcpy(&out->address, pick->ai_addr, pick->ai_addrlen);
    out->length = pick->ai_addrlen;
  } else if (family == AF_INET6 && pick->ai_family == AF_INET) {
    map_to_ipv6(*reinterpret_cast<const sockaddr_in*>(pick->ai_addr), reinterpret_cast<sockaddr_in6*>(&out->address));
    out->length = sizeof(sockaddr_in6);
  } else {
    ok = 0;
  }
  freeaddrinfo(found);
  return ok;
}

// Two addresses of the socket's family are the same endpoint (address and port).
bool same_endpoint(const sockaddr_storage& a, const sockaddr_storage& b) {
  // Compares field by field rather than the whole storage, since padding, flow information and
  // scope may differ between a resolved address and a received one.
  if (a.ss_family != b.ss_family) return false;
  if (a.ss_family == AF_INET) {
    const auto& x = reinterpret_cast<const sockaddr_in&>(a);
    const auto& y = reinterpret_cast<const sockaddr_in&>(b);
    return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
  }
  if (a.ss_family == AF_INET6) {
    const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
    const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
    return x.sin6_port == y.sin6_port && memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
  }
  return false;
}

// The pointer leads into the session's own table, so it is good only until the next
// net_session_set_peers or the release.
const SESSION_PEER* peer_by_id(const NET_SESSION* session, uint32_t id) {
  for (int i = 0; i < session->peer_count; ++i)
    if (session->peers[i].id == id) return &session->peers[i];
  return nullptr;
}

// An IPv6 socket reports IPv4 senders in mapped form, which is the form resolve_peer stored, so
// both kinds match here.
const SESSION_PEER* peer_by_address(const NET_SESSION* session, const sockaddr_storage& address) {
  for (int i = 0; i < session->peer_count; ++i)
    if (same_endpoint(session->peers[i].address, address)) return &session->peers[i];
  return nullptr;
}

// Opens and binds a socket for one resolved local address; -1 on failure.
int open_socket(const addrinfo& local) {
  int fd = socket(local.ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (local.ai_family == AF_INET6) {
    // Both families on one socket unless the address asked for is IPv6-only.
    int v6only = 0;
    // Cleared explicitly because the default depends on system settings, and before bind because
    // it cannot be changed afterwards.
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
  }
  if (bind(fd, local.ai_addr, local.ai_addrlen) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Asks the system for the port, since a session bound with port 0 gets one the system picks.
// Returns 0 on failure.
int bound_port(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port);
  return 0;
}

int bind_session(NET_SESSION* session, const char* bind_address, int port) {
  if (port < 0 || port > 65535) return 0;
  char port_text[8];
  snprintf(port_text, sizeof port_text, "%d", port);
  // A given address is the only try. Without one, the IPv6 wildcard comes first, as it can serve
  // both families, and the IPv4 wildcard is the fallback for systems without IPv6.
  const char* tries[2] = {bind_address, nullptr};
  if (!bind_address) {
    tries[0] = "::";
    tries[1] = "0.0.0.0";
  }
  for (const char* address : tries) {
    if (!address) continue;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    // The local address must be numeric; unlike a peer's address, a host name fails here.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(address, port_text, &hints, &found) != 0 || !found) continue;
    // Stops at the first result that opens and binds; a result that fails leaves `socket_fd` at -1
    // and the next one is tried.
    for (const addrinfo* a = found; a && session->socket_fd < 0; a = a->ai_next) {
      if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
      session->socket_fd = open_socket(*a);
      if (session->socket_fd >= 0) session->family = a->ai_family;
    }
    freeaddrinfo(found);
    if (session->socket_fd >= 0) break;
  }
  if (session->socket_fd < 0) return 0;
  session->port = bound_port(session->socket_fd);
  return 1;
}

}  // namespace

NET_SESSION* net_session_create(uint32_t local_id, const net_peer* peers, int count, const char* bind_address,
                                int port) {
  NET_SESSION* session = new (std::nothrow) NET_SESSION;
  if (!session) return nullptr;
  session->local_id = local_id;
  // The order matters: net_session_set_peers resolves into `family`, which bind_session sets. If
  // either fails, the release closes whatever socket was opened.
  if (!bind_session(session, bind_address, port) || !net_session_set_peers(session, peers, count)) {
    net_session_release(session);
    return nullptr;
  }
  return session;
}

// Replaces the whole list or, on any failure, leaves the old one as it was. A count of 0 empties
// the list, and `peers` may then be null.
int net_session_set_peers(NET_SESSION* session, const net_peer* peers, int count) {
  if (!session || count < 0 || count > NET_SESSION_MAX_PEERS || (count > 0 && !peers)) return 0;
  // Resolved into a local table first, so that a bad entry halfway through does not disturb the
  // peers in use.
  SESSION_PEER table[NET_SESSION_MAX_PEERS];
  for (int i = 0; i < count; ++i) {
    if (!resolve_peer(session->family, peers[i], &table[i])) return 0;
    // Each entry is checked against those before it. With ids 1, 2, 1 the third fails at j = 0.
    // Unique ids and endpoints keep both lookups unambiguous.
    for (int j = 0; j < i; ++j)
      if (table[j].id == table[i].id || same_endpoint(table[j].address, table[i].address)) return 0;
  }
  memcpy(session->peers, table, sizeof(SESSION_PEER) * count);
  session->peer_count = count;
  return 1;
}

uint32_t net_session_local_id(const NET_SESSION* session) { return session ? session->local_id : 0; }

int net_session_port(const NET_SESSION* session) { return session ? session->port : 0; }

uint32_t net_session_send(NET_SESSION* session, uint32_t from_id, uint32_t to_id, const void* data, uint32_t size) {
  if (!session || from_id != session->local_id || size > NET_SESSION_MAX_DATAGRAM || (size > 0 && !data))
    return NET_SESSION_FAILED;
  // The local id gets no special treatment: sending to oneself works only if the peer list
  // contains that id.
  const SESSION_PEER* peer = peer_by_id(session, to_id);
  if (!peer) return NET_SESSION_FAILED;
  ssize_t sent;
  do {
    // Does not wait: a full send buffer counts as a failure. Only an interrupted call is repeated.
    sent = sendto(session->socket_fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL,
                  reinterpret_cast<const sockaddr*>(&peer->address), peer->length);
  } while (sent < 0 && errno == EINTR);
  // An empty datagram is valid: 0 bytes sent equals size 0.
  return sent == (ssize_t)size ? NET_SESSION_OK : NET_SESSION_FAILED;
}

// Peeks at the next datagram, decides whether it is wanted and fits, and only then takes it. On
// entry `*size` is the buffer's capacity, on success the datagram's length.
uint32_t net_session_receive(NET_SESSION* session, uint32_t* from_id, uint32_t* to_id, void* buffer, uint32_t* size) {
  if (!session || !size || (*size > 0 && !buffer)) return NET_SESSION_FAILED;
  // Counts dropped datagrams and refused notices, so a flood of them cannot keep the caller in
  // this loop. Interrupted calls are not counted.
  for (int discarded = 0;;) {
    // Look at the waiting datagram without taking it: its true length and source.
    sockaddr_storage source{};
    socklen_t source_length = sizeof source;
    // MSG_TRUNC makes the result the full length even when less fits: 300 for a 300-byte datagram
    // and a 100-byte buffer. The peek writes to `buffer`, so its contents may change even when no
    // message is returned.
    ssize_t length = recvfrom(session->socket_fd, buffer, *size, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT,
                              reinterpret_cast<sockaddr*>(&source), &source_length);
    if (length < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return NET_SESSION_NO_MESSAGES;
      // A stale port-unreachable notice: nothing to take.
      if (errno == ECONNREFUSED) {
        if (++discarded >= NET_SESSION_DISCARDS_PER_CALL) return NET_SESSION_NO_MESSAGES;
        continue;
      }
      return NET_SESSION_FAILED;
    }
    const SESSION_PEER* peer = peer_by_address(session, source);
    if (!peer || (uint64_t)length > NET_SESSION_MAX_DATAGRAM) {
      char discard;
      // Reading zero bytes still removes the whole datagram, because a datagram socket drops what
      // is not read. Left in place, it would block those behind it.
      recv(session->socket_fd, &discard, 0, MSG_DONTWAIT);
      if (++discarded >= NET_SESSION_DISCARDS_PER_CALL) return NET_SESSION_NO_MESSAGES;
      continue;
    }
    if ((uint64_t)length > *size) {
      *size = (uint32_t)length;
      // The datagram stays queued, so the caller can come back with a buffer of the size now in
      // `*size`.
      return NET_SESSION_BUFFER_TOO_SMALL;
    }
    // Takes the datagram just peeked at, which holds only while nobody else reads this socket in
    // between; `peer` comes from the peek.
    ssize_t got = recv(session->socket_fd, buffer, *size, MSG_DONTWAIT);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK ? NET_SESSION_NO_MESSAGES : NET_SESSION_FAILED;
    }
    *size = (uint32_t)got;
    if (from_id) *from_id = peer->id;
    if (to_id) *to_id = session->local_id;
    return NET_SESSION_OK;
  }
}

// Also serves net_session_create for a half-made session, hence the check for a socket that was
// never opened.
void net_session_release(NET_SESSION* session) {
  if (!session) return;
  if (session->socket_fd >= 0) close(session->socket_fd);
  delete session;
}
